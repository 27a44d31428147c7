// The smart events' action store and the action dialog that the analytics
// set pages embed.
#include "vca.h"

#include "page/page_read.h"
#include "req_codes.h"
#include "video.h"

#include <cstring>

// A per-kind schedule of the smart events, addressed {channel, event}.
template <int (*Read)(const char *, schedule *, int, int),
          int (*Write)(const char *, const schedule *, int, int),
          int (*Copy)(const char *, const schedule *, int, uint64_t)>
static constexpr event_schedule_table smart_kind(const char *key)
{
    // The table functions arrive as template arguments, so the lambdas capture nothing and each
    // instantiation is bound to its own kind of schedule.
    return {key, [](const event_key &k, schedule *s) { return Read(KXDB_PATH, s, k.id, k.index); },
            [](const event_key &k, const schedule *s) { return Write(KXDB_PATH, s, k.id, k.index); },
            [](const event_key &k, const schedule *s, uint64_t mask) {
                // The copy gets the schedule itself, so it needs the event and the target mask but
                // not the source channel k.id.
                return Copy(KXDB_PATH, s, k.index, mask);
            }};
}

// "effective" first: the dialog of event 7 leaves it out.
static const event_schedule_table smart_event_schedules[] = {
    smart_kind<read_smart_event_effective_schedule, write_smart_event_effective_schedule,
               copy_smart_event_effective_schedules>("effective"),
    smart_kind<read_smart_event_audible_schedule, write_smart_event_audible_schedule,
               copy_smart_event_audible_schedules>("audible"),
    smart_kind<read_smart_event_mail_schedule, write_smart_event_mail_schedule,
               copy_smart_event_mail_schedules>("email"),
    smart_kind<read_smart_event_ptz_schedule, write_smart_event_ptz_schedule,
               copy_smart_event_ptz_schedules>("ptz"),
};

// People counting's effective schedule belongs to its own page.
static constexpr int SMART_EVENT_PEOPLE_COUNTING = 7;

// Lets a name function fill a local buffer and returns the text as a string that outlives it. As
// smart_event_store_of uses it, kind 0 names the schedule table and kind 1 the parameter table.
static std::string table_name(int (*name)(int, int, char *, int), int kind, int event)
{
    char buf[64];
    name(kind, event, buf, sizeof buf);
    return buf;
}

// The fields a dialog may change. "enable" is not among them, so a dialog save keeps the stored
// value; "http_notification_interval" is, unlike in the action page's field list.
static constexpr record_field<smart_event> smart_event_triggers[] = {
    RECORD_INT(smart_event, "triAlarms", triAlarms),
    RECORD_INT(smart_event, "interval", interval),
    RECORD_INT(smart_event, "audioId", audioId),
    RECORD_INT(smart_event, "email_interval", email_interval),
    RECORD_INT(smart_event, "email_pic_enable", email_pic_enable),
    RECORD_TEXT(smart_event, "tri_channels_pic", tri_channels_pic),
    RECORD_INT(smart_event, "ptz_interval", ptz_interval),
    RECORD_INT(smart_event, "alarmout_interval", alarmout_interval),
    RECORD_INT(smart_event, "white_interval", white_interval),
    RECORD_INT(smart_event, "warning_light_interval", warning_light_interval),
    RECORD_INT(smart_event, "http_notification_interval", http_notification_interval),
    RECORD_TEXT(smart_event, "triChannels", triChannels),
};

// Binds the tables, PTZ type and record access of one {channel, event}. The write passes on only
// the event, so callers must set rec.chnid first. The schedules member points into the shared
// static table, while the pointer and count belong to the returned store and may be narrowed by
// its holder.
smart_event_store smart_event_store_of(int channel, int event)
{
    return {{{channel, event},
             smart_event_schedules,
             sizeof smart_event_schedules / sizeof smart_event_schedules[0],
             table_name(get_vca_white_table_name, 0, event),
             table_name(get_vca_white_table_name, 1, event),
             table_name(get_vca_warning_light_table_name, 0, event),
             table_name(get_vca_warning_light_table_name, 1, event),
             table_name(get_vca_http_table_name, 0, event),
             table_name(get_vca_http_table_name, 1, event),
             get_smart_event_ptz_type(event)},
            [](const event_key &k, smart_event *rec) { return read_smart_event(KXDB_PATH, rec, k.id, k.index); },
            [](const event_key &k, const smart_event *rec) { return write_smart_event(KXDB_PATH, rec, k.index); }};
}

int smart_event_take_triggers(json_object *dialog, smart_event &rec)
{
    return event_take_triggers(dialog, smart_event_triggers, rec);
}

// Saves the schedules and rows, then the PTZ part, then the record with its trigger fields.
// Returns the trigger and PTZ results added up, for example 3 and 1 give 4, or -1 on failure. A
// store lacking its read or write function is refused before anything is saved.
int save_smart_event_actions(json_object *dialog, const smart_event_store &store)
{
    smart_event rec;
    memset(&rec, 0, sizeof rec);
    if (!store.read || !store.write || store.read(store.src.key, &rec) != 0 ||
        event_save_tables(dialog, store.src) != 0)
        return -1;
    rec.chnid = store.src.key.id;
    const int ptz = event_save_ptz(dialog, store.src);
    const int triggers = smart_event_take_triggers(dialog, rec);
    const int count = triggers + ptz;
    // Both results are tested on their own because the sum can hide a failure: 1 trigger and a PTZ
    // result of -1 add up to 0.
    if (ptz < 0 || triggers < 0 || (count > 0 && store.write(store.src.key, &rec) != 0))
        return -1;
    return count;
}

// Returns 0 without saving when the event is out of range or "chnid" is absent or out of range,
// and -1 when a save or copy fails. The channel's own actions are saved before the copy, which
// takes that channel as its source. page_store is not called here.
int save_smart_event_dialog_data(int event, json_object *dialog, uint64_t copy_mask)
{
    int channel = -1;
    if (event < 0 || event >= SMART_EVENTS ||
        !page_int_in(dialog, page_member_index("chnid", PAGE_INT_PRESENT, SMART_EVENT_CHANNELS), &channel))
        return 0;
    smart_event_store store = smart_event_store_of(channel, event);
    if (event == SMART_EVENT_PEOPLE_COUNTING) {
        // Steps past "effective", leaving audible, email and ptz: the count goes from 4 to 3. This
        // works only while "effective" is the first row of smart_event_schedules.
        ++store.src.schedules;
        --store.src.schedule_count;
    }
    const int count = save_smart_event_actions(dialog, store);
    if (count < 0 || copy_smart_event_action(KXDB_PATH, event, channel, copy_mask) != 0)
        return -1;
    // The saved channel need not be in copy_mask, yet it changed too: channel 2 with copy mask
    // 0x30 notifies 0x34.
    uint64_t mask = copy_mask;
    kx_set_bit(&mask, channel);
    event_notify_mask(on_video_ipc_callback, REQ_SMART_EVENT_CHANGED_MASK, mask);
    return count;
}
