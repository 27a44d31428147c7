// Library calls of the camera-side event sources beyond the typed functions.
#include "kxdb.h"

#include <cstdio>
#include <cstring>

#define POS_SCHEDULE_HTTP 6

int read_pos_schedule(const char *db, schedule *s, int id, int kind)
{
    switch (kind) {
    case 0: return read_pos_effective_schedule(db, s, id);
    case 1: return read_pos_audible_schedule(db, s, id);
    case 2: return read_pos_email_schedule(db, s, id);
    case 3: return read_pos_ptz_schedule(db, s, id);
    case 4: return read_pos_white_schedule(db, s, id);
    case POS_SCHEDULE_HTTP: return read_http_notification_schedule(db, s, "pos_http_notification_sche", id);
    default: return -1;
    }
}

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

namespace {

// The name of an analytics event's table: "vca<event>_<suffix>", suffix by
// kind 0 (schedule) or 1 (parameters).
int vca_table_name(int kind, int event, char *buffer, int size, const char *schedule_suffix,
                   const char *params_suffix)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
    if (!buffer || size < 1 || event < 0 || event >= SMART_EVENTS || (kind != 0 && kind != 1))
        return -1;
    int n = snprintf(buffer, static_cast<size_t>(size), "vca%d_%s", event,
                     kind == 0 ? schedule_suffix : params_suffix);
    if (n < 0 || n >= size) {
        buffer[0] = '\0';
        return -1;
    }
    return 0;
}

} // namespace

int get_vca_white_table_name(int kind, int event, char *buffer, int size)
{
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

namespace {

// One copied table: -1 when the source row exists but the copy failed; a
// source without a row copies nothing.
template <typename Read, typename Copy>
int copy_if_stored(Read read, Copy copy)
{
    return read() == 0 ? (copy() == 0 ? 0 : -1) : 0;
}

} // namespace

int copy_smart_event_action(const char *db, int event, int channel, uint64_t mask)
{
    if (event < 0 || event >= SMART_EVENTS || channel < 0 || channel >= SMART_EVENT_CHANNELS)
        return -1;
    smart_event rec;
    memset(&rec, 0, sizeof rec);
    if (read_smart_event(db, &rec, channel, event) != 0)
        return -1;
    mask &= ~(1ULL << channel);
    if (mask == 0)
        return 0;
    int rc = copy_smart_events(db, &rec, event, mask);

    using sched_read = int (*)(const char *, schedule *, const alarm_chn_key *);
    using sched_copy = int (*)(const char *, const schedule *, int, uint64_t);
    static const struct {
        sched_read read;
        sched_copy copy;
    } kinds[] = {
        {read_smart_event_effective_schedule, copy_smart_event_effective_schedules},
        {read_smart_event_audible_schedule, copy_smart_event_audible_schedules},
        {read_smart_event_mail_schedule, copy_smart_event_mail_schedules},
        {read_smart_event_ptz_schedule, copy_smart_event_ptz_schedules},
    };
    const alarm_chn_key key = {channel, event};
    schedule s;
    for (const auto &k : kinds) {
        memset(&s, 0, sizeof s);
        rc |= copy_if_stored([&] { return k.read(db, &s, &key); },
                             [&] { return k.copy(db, &s, event, mask); });
    }

    param_table_selector sel;
    memset(&sel, 0, sizeof sel);
    sel.id = channel;
    int count = 0;

    get_vca_white_table_name(0, event, sel.table_name, sizeof sel.table_name);
    memset(&s, 0, sizeof s);
    rc |= copy_if_stored([&] { return read_whiteled_effective_schedule(db, &s, &sel); },
                         [&] { return copy_whiteled_effective_schedules(db, &s, &sel, mask); });
    whiteled_params white[WHITELED_PARAMS_ROWS];
    memset(white, 0, sizeof white);
    get_vca_white_table_name(1, event, sel.table_name, sizeof sel.table_name);
    rc |= copy_if_stored([&] { return read_whiteled_params(db, white, &sel, &count); },
                         [&] { return copy_whiteled_params(db, sel.table_name, white, mask); });

    get_vca_warning_light_table_name(0, event, sel.table_name, sizeof sel.table_name);
    memset(&s, 0, sizeof s);
    rc |= copy_if_stored([&] { return read_warning_light_effective_schedule(db, &s, &sel); },
                         [&] { return copy_warning_light_effective_schedules(db, &s, &sel, mask); });
    warning_light_params light[WARNING_LIGHT_PARAMS_ROWS];
    memset(light, 0, sizeof light);
    get_vca_warning_light_table_name(1, event, sel.table_name, sizeof sel.table_name);
    rc |= copy_if_stored([&] { return read_warning_light_params(db, light, &sel, &count); },
                         [&] { return copy_warning_light_params(db, sel.table_name, light, mask); });

    char table[64];
    get_vca_http_table_name(0, event, table, sizeof table);
    memset(&s, 0, sizeof s);
    rc |= copy_if_stored([&] { return read_http_notification_schedule(db, &s, table, channel); },
                         [&] { return copy_http_notification_schedules(db, &s, table, mask); });
    http_notification_params http;
    memset(&http, 0, sizeof http);
    get_vca_http_table_name(1, event, table, sizeof table);
    rc |= copy_if_stored([&] { return read_http_notification_params(db, &http, table, channel); },
                         [&] { return copy_http_notification_params(db, table, &http, mask); });

    ptz_params ptz[PTZ_PARAMS_ROWS];
    memset(ptz, 0, sizeof ptz);
    const int type = PTZ_TYPE_SMART_EVENT + event;
    rc |= copy_if_stored([&] { return read_ptz_params(db, ptz, type, channel, &count); },
                         [&] { return copy_ptz_params_all(db, ptz, type, mask); });
    return rc == 0 ? 0 : -1;
}
