// Library calls of the camera-side event sources beyond the typed functions.
#include "kxdb.h"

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
