// The schedules and named tables of regional people counting.
#include "kxdb.h"

// Routes the schedules of regional people counting to the storage call that fits their kind.
// Audible, email and PTZ schedules are addressed by channel and region together, while white
// light, HTTP and warning light schedules have a table for each region, addressed by channel
// alone. This array holds those table names, indexed by region, and get_regional_pcnt_tables is
// the checked way to it. The strings fill the struct by position, so two swapped names would still
// compile and send data to the wrong table.
static const regional_pcnt_tables region_tables[REGIONAL_PCNT_EVENT_REGIONS] = {
    {"regional_pcnt_whiteled_params", "regional_pcnt_whiteled_esche",
     "regional_pcnt_warning_light_params", "regional_pcnt_warning_light_esche",
     "regional_pcnt_http_notification_params", "regional_pcnt_http_notification_sche"},
    {"regional_pcnt1_whiteled_params", "regional_pcnt1_whiteled_esche",
     "regional_pcnt1_warning_light_params", "regional_pcnt1_warning_light_esche",
     "regional_pcnt1_http_notification_params", "regional_pcnt1_http_notification_sche"},
    {"regional_pcnt2_whiteled_params", "regional_pcnt2_whiteled_esche",
     "regional_pcnt2_warning_light_params", "regional_pcnt2_warning_light_esche",
     "regional_pcnt2_http_notification_params", "regional_pcnt2_http_notification_sche"},
    {"regional_pcnt3_whiteled_params", "regional_pcnt3_whiteled_esche",
     "regional_pcnt3_warning_light_params", "regional_pcnt3_warning_light_esche",
     "regional_pcnt3_http_notification_params", "regional_pcnt3_http_notification_sche"},
};

static bool is_channel(int channel)
{
    return channel >= 0 && channel < REGIONAL_PCNT_EVENT_CHANNELS;
}

// The pointer leads into the static array: it stays valid and must not be freed. Null for a region
// out of range also serves as the region check of the three functions below.
const regional_pcnt_tables *get_regional_pcnt_tables(int region)
{
    return region >= 0 && region < REGIONAL_PCNT_EVENT_REGIONS ? &region_tables[region] : nullptr;
}

int read_regional_pcnt_schedule(const char *db, int kind, schedule *s, int channel, int region)
{
    const regional_pcnt_tables *t = get_regional_pcnt_tables(region);
    if (!t || !is_channel(channel))
        return -1;
    // Channel first, then region: both are ints, so the compiler would not notice a swap.
    const alarm_chn_key key = {channel, region};
    switch (kind) {
    case REGIONAL_PCNT_SCHEDULE_AUDIBLE: return read_regional_pcnt_audible_schedule(db, s, &key);
    case REGIONAL_PCNT_SCHEDULE_EMAIL: return read_regional_pcnt_email_schedule(db, s, &key);
    case REGIONAL_PCNT_SCHEDULE_PTZ: return read_regional_pcnt_ptz_schedule(db, s, &key);
    // The region is already in the table name, so only the channel is passed: region 2 takes its
    // name from region_tables[2], one that begins with "regional_pcnt2_".
    case REGIONAL_PCNT_SCHEDULE_WHITE: return read_whiteled_effective_schedule(db, s, t->white_schedule, channel);
    case REGIONAL_PCNT_SCHEDULE_HTTP: return read_http_notification_schedule(db, s, t->http_schedule, channel);
    case REGIONAL_PCNT_SCHEDULE_WARNING_LIGHT:
        return read_warning_light_effective_schedule(db, s, t->warning_light_schedule, channel);
    default: return -1;
    }
}

// Must pair each kind with the same table and key as read_regional_pcnt_schedule, or a stored
// schedule would not be found again. A new kind needs a case in the read, the write and the copy,
// as each switch refuses what it does not list.
int write_regional_pcnt_schedule(const char *db, int kind, const schedule *s, int channel, int region)
{
    const regional_pcnt_tables *t = get_regional_pcnt_tables(region);
    if (!t || !is_channel(channel))
        return -1;
    const alarm_chn_key key = {channel, region};
    switch (kind) {
    case REGIONAL_PCNT_SCHEDULE_AUDIBLE: return write_regional_pcnt_audible_schedule(db, s, &key);
    case REGIONAL_PCNT_SCHEDULE_EMAIL: return write_regional_pcnt_email_schedule(db, s, &key);
    case REGIONAL_PCNT_SCHEDULE_PTZ: return write_regional_pcnt_ptz_schedule(db, s, &key);
    case REGIONAL_PCNT_SCHEDULE_WHITE: return write_whiteled_effective_schedule(db, s, t->white_schedule, channel);
    case REGIONAL_PCNT_SCHEDULE_HTTP: return write_http_notification_schedule(db, s, t->http_schedule, channel);
    case REGIONAL_PCNT_SCHEDULE_WARNING_LIGHT:
        return write_warning_light_effective_schedule(db, s, t->warning_light_schedule, channel);
    default: return -1;
    }
}

// Stores one schedule for several channels: `mask` takes the place of the single channel, so there
// is no channel check here.
int copy_regional_pcnt_schedule(const char *db, int kind, const schedule *s, uint64_t mask, int region)
{
    const regional_pcnt_tables *t = get_regional_pcnt_tables(region);
    if (!t)
        return -1;
    switch (kind) {
    // The first three kinds get the region as a plain number ahead of the mask, not an
    // alarm_chn_key.
    case REGIONAL_PCNT_SCHEDULE_AUDIBLE: return copy_regional_pcnt_audible_schedules(db, s, region, mask);
    case REGIONAL_PCNT_SCHEDULE_EMAIL: return copy_regional_pcnt_email_schedules(db, s, region, mask);
    case REGIONAL_PCNT_SCHEDULE_PTZ: return copy_regional_pcnt_ptz_schedules(db, s, region, mask);
    case REGIONAL_PCNT_SCHEDULE_WHITE: return copy_whiteled_effective_schedules(db, s, t->white_schedule, mask);
    case REGIONAL_PCNT_SCHEDULE_HTTP: return copy_http_notification_schedules(db, s, t->http_schedule, mask);
    case REGIONAL_PCNT_SCHEDULE_WARNING_LIGHT:
        return copy_warning_light_effective_schedules(db, s, t->warning_light_schedule, mask);
    default: return -1;
    }
}
