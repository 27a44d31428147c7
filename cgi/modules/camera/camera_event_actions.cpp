// The actions of the camera-side event sources that share the analytics
// event record: point-of-sale terminals and face capture.
#include "camera/camera.h"
#include "json_owner.h"
#include "kxdb.h"
#include "page/event_action.h"

#include <cstring>

// The keys that live in the event record itself, used for printing and for taking alike. Keys such
// as "ptzParams" and "whiteInfo" are missing here because they come from the source's tables.
static constexpr record_field<smart_event> source_triggers[] = {
    RECORD_INT(smart_event, "interval", interval),
    RECORD_INT(smart_event, "audioId", audioId),
    RECORD_INT(smart_event, "email_interval", email_interval),
    RECORD_INT(smart_event, "email_pic_enable", email_pic_enable),
    RECORD_TEXT(smart_event, "tri_channels_pic", tri_channels_pic),
    RECORD_INT(smart_event, "ptz_interval", ptz_interval),
    RECORD_INT(smart_event, "white_interval", white_interval),
    RECORD_INT(smart_event, "http_notification_interval", http_notification_interval),
    RECORD_INT(smart_event, "alarmout_interval", alarmout_interval),
    RECORD_INT(smart_event, "triAlarms", triAlarms),
    RECORD_TEXT(smart_event, "triChannels", triChannels),
};

// The order of this list is the order of the keys in the reply; record keys and table keys are
// mixed in it.
static const char *const source_action_keys[] = {
    "effective", "audible", "interval", "audioId", "email", "email_interval", "email_pic_enable",
    "tri_channels_pic", "ptz", "ptz_interval", "ptzParams", "white", "whiteInfo", "white_interval",
    "httpSche", "httpParams", "http_notification_interval", "alarmout_interval", "triAlarms",
    "triChannels", "triChnAlarms",
};

json_object *camera_source_action_json(const event_source &src, const smart_event &rec)
{
    JsonPtr o(json_object_new_object());
    // The object stays owned by `o` until event_print has succeeded, so a half-filled one is freed
    // on failure and the caller gets null.
    return event_print(o.get(), source_action_keys, src, source_triggers, rec) == 0 ? o.release() : nullptr;
}

int camera_take_source_action(json_object *action, const event_source &src, smart_event &rec)
{
    // The calls stop at the first failure. The tables are written before `rec` is touched, and a
    // later failure does not undo here what an earlier call stored. Any non-zero result of
    // event_save_tables counts as a failure, but only a negative one of the other two.
    if (event_save_tables(action, src) != 0 || event_save_ptz(action, src) < 0 ||
        event_take_triggers(action, source_triggers, rec) < 0)
        return -1;
    return 0;
}
