// Every linked action of a channel's video loss in one exchange: the record's
// trigger fields, the schedules, the white-LED, warning-light and HTTP
// tables and the PTZ rows; the set copies them to other channels.
#include "video.h"

#include "json_owner.h"
#include "kxdb.h"
#include "page/event_action.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "req_codes.h"

#include <cstring>

static const event_schedule_table videoloss_schedules[] = {
    event_id_kind<read_videoloss_audible_schedule, write_videoloss_audible_schedule,
                  copy_videoloss_audible_schedules>("audible"),
    event_id_kind<read_videoloss_email_schedule, write_videoloss_email_schedule,
                  copy_videoloss_email_schedules>("email"),
    event_id_kind<read_videoloss_ptz_schedule, write_videoloss_ptz_schedule,
                  copy_videoloss_ptz_schedules>("ptz"),
};

// The stored names: schedules "videoloss_", LED and light rows "video_loss_".
static event_source videoloss_source(int chn)
{
    return {{chn, 0},
            videoloss_schedules,
            sizeof videoloss_schedules / sizeof videoloss_schedules[0],
            "videoloss_whiteled_esche",
            "video_loss_white_led_params",
            "videoloss_warning_light_esche",
            "video_loss_warning_light_params",
            "videoloss_http_notification_sche",
            "videoloss_http_notification_params",
            PTZ_TYPE_VIDEO_LOSS};
}

static constexpr record_field<video_loss> videoloss_fields[] = {
    RECORD_INT(video_loss, "enable", enable),
    RECORD_INT(video_loss, "triAlarms", triAlarms),
    RECORD_INT(video_loss, "interval", interval),
    RECORD_INT(video_loss, "email_interval", email_interval),
    RECORD_INT(video_loss, "ptz_interval", ptz_interval),
    RECORD_INT(video_loss, "alarmout_interval", alarmout_interval),
    RECORD_INT(video_loss, "white_interval", white_interval),
    RECORD_INT(video_loss, "http_notification_interval", http_notification_interval),
    RECORD_INT(video_loss, "warning_light_interval", warning_light_interval),
    RECORD_INT(video_loss, "audioId", audioId),
};

// The get reply after "chnid".
static const char *const videoloss_keys[] = {
    "enable", "triAlarms", "interval", "email_interval", "ptz_interval", "alarmout_interval",
    "white_interval", "http_notification_interval", "audible", "email", "ptz", "triChnAlarms",
    "white", "whiteInfo", "warningLight", "warningLightInfo", "warning_light_interval", "httpSche",
    "httpParams", "audioId", "audioIdMask", "ptzParams",
};

// The body's channel: "chnid" 0-63.
static constexpr page_int_rule videoloss_channel =
    page_member_index("chnid", PAGE_INT_PRESENT, VIDEO_LOSS_CHANNELS);

// Stores the dialog for the channel: its tables, then its record keys and
// PTZ rows. A dialog that changed the record arms video loss and its mail.
// false when a read or write failed or a text is refused; the record is read
// before anything is written.
static bool store_videoloss_dialog(json_object *dialog, const event_source &src)
{
    video_loss rec;
    memset(&rec, 0, sizeof rec);
    if (read_video_lost(KXDB_PATH, &rec, src.key.id) != 0 || event_save_tables(dialog, src) != 0)
        return false;
    rec.id = src.key.id;
    const int ptz = event_save_ptz(dialog, src);
    if (ptz < 0)
        return false;
    size_t taken = 0;
    if (!record_take(dialog, videoloss_fields, rec, RECORD_KEEP_ABSENT, &taken))
        return false;
    const int alarmouts = event_take_chn_alarmouts(dialog, rec.triChnAlarms);
    if (alarmouts < 0)
        return false;
    const int changes = static_cast<int>(taken) + alarmouts + ptz;
    if (changes == 0)
        return true;
    rec.enable = 2;
    rec.email_enable = 2;
    return write_video_lost(KXDB_PATH, &rec) == 0;
}

int on_get_videoloss_info(char *arg)
{
    JsonPtr body;
    int chn;
    if (!page_body_int_or_reply(arg, body, videoloss_channel, &chn, PAGE_JSON_ERROR))
        return -1;
    video_loss rec;
    memset(&rec, 0, sizeof rec);
    if (!page_stored_or_reply(read_video_lost(KXDB_PATH, &rec, chn), PAGE_JSON_ERROR))
        return -1;
    JsonPtr o(json_object_new_object());
    json_object_object_add(o.get(), "chnid", json_object_new_int(chn));
    if (event_print(o.get(), videoloss_keys, videoloss_source(chn), videoloss_fields, rec) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    reply_json(o.get());
    return 0;
}

int on_set_videoloss_info(char *arg)
{
    JsonPtr body;
    int chn;
    if (!page_body_int_or_reply(arg, body, videoloss_channel, &chn, PAGE_JSON_ERROR))
        return -1;
    const event_source src = videoloss_source(chn);
    uint64_t mask = get_copy_flag_by_json(body.get(), "copyChn", "copyCnt") & ~(uint64_t(1) << chn);
    json_object *dialog = cgi_json_member(body.get(), "dialog");
    if ((mask != 0 && event_check_tables(src) != 0) || (dialog && !store_videoloss_dialog(dialog, src))) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }

    if (mask != 0) {
        // A record that cannot be read is not copied as a cleared one.
        video_loss rec;
        memset(&rec, 0, sizeof rec);
        if (read_video_lost(KXDB_PATH, &rec, chn) != 0 || copy_video_losts(KXDB_PATH, &rec, mask) != 0 ||
            event_copy_tables(src, mask) != 0) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
    }
    if (!page_store()) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    kx_set_bit(&mask, chn);
    event_notify_mask(on_video_ipc_callback, REQ_VIDEOLOSS_CHANGED_MASK, mask);
    reply_ok();
    return 0;
}
