// Library calls of the video pages that take their targets from a list.
#include "kxdb.h"

int write_snapshot_schedules(const char *db, const snapshot_schedule *slots,
                             const snapshot_chn_list *list)
{
    if (!slots || !list)
        return -1;
    const int count = list->count < SNAPSHOT_CHANNELS ? list->count : SNAPSHOT_CHANNELS;
    uint64_t mask = 0;
    for (int i = 0; i < count; ++i)
        if (list->chn[i] >= 0 && list->chn[i] < SNAPSHOT_CHANNELS)
            mask |= uint64_t(1) << list->chn[i];
    return write_snapshot_schedules(db, slots, SNAPSHOT_CHANNELS, mask);
}
