// Library calls of the camera-side event sources beyond the typed functions.
#include "kxdb.h"

#include <cstdio>
#include <cstring>

// Routes calls on event sources to the typed library functions and copies one channel's
// smart-event settings to other channels. The POS pair picks a typed function by kind number, and
// the table-name builders turn an event number into the name of its table. The copy function uses
// those names for its light and HTTP tables: it reads the source channel's record, schedules and
// parameters into locals, then writes them to the channels in a mask. No state is kept between
// calls.
#define POS_SCHEDULE_HTTP 6

// The typed function's result is passed on unchanged. Kind 5 has no case, so it gives -1 without
// reaching the database, as does a number outside 0 to 6.
int read_pos_schedule(const char *db, schedule *s, int id, int kind)
{
    switch (kind) {
    case 0: return read_pos_effective_schedule(db, s, id);
    case 1: return read_pos_audible_schedule(db, s, id);
    case 2: return read_pos_email_schedule(db, s, id);
    case 3: return read_pos_ptz_schedule(db, s, id);
    case 4: return read_pos_white_schedule(db, s, id);
    // The HTTP schedule goes through a function shared by several tables, so the table is named
    // here; the write below must name the same one.
    case POS_SCHEDULE_HTTP: return read_http_notification_schedule(db, s, "pos_http_notification_sche", id);
    default: return -1;
    }
}

// The kinds must match those of read_pos_schedule case by case, or a schedule stored under one
// kind would be read back from another table.
int write_pos_schedule(const char *db, const schedule *s, int id, int kind)
{
    switch (kind) {
    case 0: return write_pos_effective_schedule(db, s, id);
    case 1: return write_pos_audible_schedule(db, s, id);
    case 2: return write_pos_email_schedule(db, s, id);
    case 3: return write_pos_ptz_schedule(db, s, id);
    case 4: return write_pos_white_schedule(db, s, id);
    case POS_SCHEDULE_HTTP: return write_http_notification_schedule(db, s, "pos_http_notification_sche", id);
    default: return -1;
    }
}

// The name of an analytics event's table: "vca<event>_<suffix>", suffix by
// kind 0 (schedule) or 1 (parameters).
static int vca_table_name(int kind, int event, char *buffer, int size, const char *schedule_suffix,
                          const char *params_suffix)
{
    // Emptied before the checks, so a caller that gets -1 with a usable buffer holds an empty
    // string, not leftover bytes.
    if (buffer && size > 0)
        buffer[0] = '\0';
    if (!buffer || size < 1 || event < 0 || event >= SMART_EVENTS || (kind != 0 && kind != 1))
        return -1;
    // Kind 0 and event 0 with the suffix "whiteled_esche" give "vca0_whiteled_esche", 19
    // characters, so size must be at least 20.
    int n = snprintf(buffer, static_cast<size_t>(size), "vca%d_%s", event,
                     kind == 0 ? schedule_suffix : params_suffix);
    // snprintf returns the length the full name needs, so n >= size means it was cut; a cut name
    // is dropped because it would name a different table.
    if (n < 0 || n >= size) {
        buffer[0] = '\0';
        return -1;
    }
    return 0;
}

int get_vca_white_table_name(int kind, int event, char *buffer, int size)
{
    // The two suffixes spell the light differently, "whiteled" and "white_led"; they are parts of
    // stored table names and can't be made uniform without losing the existing rows.
    return vca_table_name(kind, event, buffer, size, "whiteled_esche", "white_led_params");
}

int get_vca_warning_light_table_name(int kind, int event, char *buffer, int size)
{
    return vca_table_name(kind, event, buffer, size, "warning_light_esche", "warning_light_params");
}

int get_vca_http_table_name(int kind, int event, char *buffer, int size)
{
    return vca_table_name(kind, event, buffer, size, "http_notification_sche",
                          "http_notification_params");
}

int copy_smart_event_action(const char *db, int event, int channel, uint64_t mask)
{
    if (event < 0 || event >= SMART_EVENTS || channel < 0 || channel >= SMART_EVENT_CHANNELS)
        return -1;
    smart_event rec;
    memset(&rec, 0, sizeof rec);
    // The source record itself is required: an absent row is refused here like a failure, unlike
    // the tables below, which may be unstored. This comes before the mask test, so even an empty
    // mask needs a readable source.
    if (read_smart_event(db, &rec, channel, event) != 0)
        return -1;
    // The source is not its own target: channel 2 with mask 0x6 leaves 0x2, and with mask 0x4
    // leaves nothing to do, which is success.
    mask &= ~(1ULL << channel);
    if (mask == 0)
        return 0;

    using sched_read = int (*)(const char *, schedule *, const alarm_chn_key *);
    using sched_copy = int (*)(const char *, const schedule *, int, uint64_t);
    // Each row pairs the read and the copy of one schedule kind; a mismatched pair would store one
    // kind's schedule as another's. KINDS sizes the buffers and both loops, so a new row needs no
    // other change.
    static const struct {
        sched_read read;
        sched_copy copy;
    } kinds[] = {
        {read_smart_event_effective_schedule, copy_smart_event_effective_schedules},
        {read_smart_event_audible_schedule, copy_smart_event_audible_schedules},
        {read_smart_event_mail_schedule, copy_smart_event_mail_schedules},
        {read_smart_event_ptz_schedule, copy_smart_event_ptz_schedules},
    };
    constexpr size_t KINDS = sizeof kinds / sizeof kinds[0];

    // Every table as the pages show it (no row: its cleared rows), all read
    // before any target is written.
    const alarm_chn_key key = {channel, event};
    schedule kind_schedules[KINDS];
    schedule white_schedule, light_schedule, http_schedule;
    whiteled_params white[WHITELED_PARAMS_ROWS];
    warning_light_params light[WARNING_LIGHT_PARAMS_ROWS];
    http_notification_params http;
    ptz_params ptz[PTZ_PARAMS_ROWS];
    // Cleared up front because a read that finds no row may leave its output untouched, and these
    // bytes are then copied to the targets as they are.
    memset(kind_schedules, 0, sizeof kind_schedules);
    memset(&white_schedule, 0, sizeof white_schedule);
    memset(&light_schedule, 0, sizeof light_schedule);
    memset(&http_schedule, 0, sizeof http_schedule);
    memset(white, 0, sizeof white);
    memset(light, 0, sizeof light);
    memset(&http, 0, sizeof http);
    memset(ptz, 0, sizeof ptz);
    param_table_selector white_sel, white_rows_sel, light_sel, light_rows_sel;
    memset(&white_sel, 0, sizeof white_sel);
    white_sel.id = channel;
    // Assigned before the names are filled in, since this copies the whole struct; all four share
    // the channel id and differ only in table name.
    white_rows_sel = light_sel = light_rows_sel = white_sel;
    get_vca_white_table_name(0, event, white_sel.table_name, sizeof white_sel.table_name);
    get_vca_white_table_name(1, event, white_rows_sel.table_name, sizeof white_rows_sel.table_name);
    get_vca_warning_light_table_name(0, event, light_sel.table_name, sizeof light_sel.table_name);
    get_vca_warning_light_table_name(1, event, light_rows_sel.table_name, sizeof light_rows_sel.table_name);
    char http_sche_table[64], http_params_table[64];
    get_vca_http_table_name(0, event, http_sche_table, sizeof http_sche_table);
    get_vca_http_table_name(1, event, http_params_table, sizeof http_params_table);
    // Each event has its own PTZ type, counted up from the base: event 2 uses PTZ_TYPE_SMART_EVENT
    // + 2.
    const int type = PTZ_TYPE_SMART_EVENT + event;
    int count = 0;

    int rc = 0;
    for (size_t k = 0; k < KINDS && rc == 0; ++k)
        rc = kxdb_cleared_if_absent(kinds[k].read(db, &kind_schedules[k], &key));
    if (rc != 0 ||
        kxdb_cleared_if_absent(read_whiteled_effective_schedule(db, &white_schedule, &white_sel)) != 0 ||
        kxdb_cleared_if_absent(read_whiteled_params(db, white, &white_rows_sel, &count)) != 0 ||
        kxdb_cleared_if_absent(read_warning_light_effective_schedule(db, &light_schedule, &light_sel)) != 0 ||
        kxdb_cleared_if_absent(read_warning_light_params(db, light, &light_rows_sel, &count)) != 0 ||
        kxdb_cleared_if_absent(read_http_notification_schedule(db, &http_schedule, http_sche_table, channel)) != 0 ||
        kxdb_cleared_if_absent(read_http_notification_params(db, &http, http_params_table, channel)) != 0 ||
        kxdb_cleared_if_absent(read_ptz_params(db, ptz, type, channel, &count)) != 0)
        return -1;

    // No unit is begun here, so a caller that needs all the copies or none must have a changing
    // unit on; the first failure stops the remaining copies.
    rc = copy_smart_events(db, &rec, event, mask);
    for (size_t k = 0; k < KINDS && rc == 0; ++k)
        rc = kinds[k].copy(db, &kind_schedules[k], event, mask);
    if (rc != 0 || copy_whiteled_effective_schedules(db, &white_schedule, &white_sel, mask) != 0 ||
        copy_whiteled_params(db, white_rows_sel.table_name, white, mask) != 0 ||
        copy_warning_light_effective_schedules(db, &light_schedule, &light_sel, mask) != 0 ||
        copy_warning_light_params(db, light_rows_sel.table_name, light, mask) != 0 ||
        copy_http_notification_schedules(db, &http_schedule, http_sche_table, mask) != 0 ||
        copy_http_notification_params(db, http_params_table, &http, mask) != 0 ||
        copy_ptz_params_all(db, ptz, type, mask) != 0)
        return -1;
    return 0;
}
