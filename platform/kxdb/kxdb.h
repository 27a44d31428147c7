// The configuration-database library. Every record call names the database
// file first (a device path, rooted here): KXDB_PATH for the configuration,
// KXDB_ANPR_PATH for the plate lists, KXDB_OEM_PATH for the branding users.
// Results: 0 on success, -1 on failure; a read of an absent row fails and
// leaves the caller's record as it was; a write creates the row. Masks are
// 64-bit: bit n is target n (channel or source id n), for n from 0 to 63.
#pragma once

#include "kxdb_typed.h"

#include "records/access_filter.h"
#include "records/alarm_audio_file.h"
#include "records/autoreboot_conf.h"
#include "records/camera.h"
#include "records/disk_maintain_info.h"
#include "records/display.h"
#include "records/http_notification_params.h"
#include "records/motion.h"
#include "records/multicast.h"
#include "records/network.h"
#include "records/param_table_selector.h"
#include "records/peoplecnt_wled_params.h"
#include "records/port.h"
#include "records/ptz_params.h"
#include "records/push_msg.h"
#include "records/schedule.h"
#include "records/snmp.h"
#include "records/time_conf.h"
#include "records/user.h"
#include "records/user_oem.h"
#include "records/upnp.h"
#include "records/warning_light_params.h"
#include "records/whiteled_params.h"

#include <cstdint>

#define KXDB_PATH "/mnt/nand/app/kxdb.db"
#define KXDB_ANPR_PATH "/mnt/nand/app/anpr.db"
#define KXDB_OEM_PATH "/mnt/nand2/oem.db"

// Named parameters, in KXDB_PATH.
int get_param_int(const char *key, int def);              // the stored integer, or def
int get_param_value(const char *key, char *buf, int size, const char *def);  // 0 stored, -1 def
int set_param_int(const char *key, int value);             // creates or replaces
int set_param_value(const char *key, const char *value);   // creates or replaces
int check_param_key(const char *key);                      // 0 present, 1 absent, -1 failure
int add_param_value(const char *key, const char *value);   // creates; 1 when it exists already

// Sets the int column `column` of table `table` to `value` in every present
// row of the mask, in one transaction. Tables and columns come from the fixed
// column list of the family list; `key` must be "id".
int copy_table_column_int(const char *db, const char *table, const char *column, int value,
                          uint64_t mask, const char *key);

// The PTZ type of camera alarm input 0-3; -1 for another input.
int converse_chn_alarmid_to_event_in(int input);

// The ten audio-file rows, row i in slot i.
int read_alarm_audio_file(const char *db, alarm_audio_file (&rows)[ALARM_AUDIO_FILES]);

// Sets the address of camera slot `slot` (0-63) to `address` (cut to 63
// characters) and its id to the slot. 0, or -1 for a bad argument, a slot
// without a stored record (left as it is) or a failed write.
int write_camera_ip(const char *db, int slot, const char *address);

// The stored factory MAC address of the first interface as bare hexadecimal
// digits (the named parameter "mac_conf"), cut to 31 characters, into `text`
// (32 bytes). 0, or -1 when none is stored (the text is then empty).
int read_mac_conf(char *text);

// One view of the network record. The bond view is the mode, primaryNet,
// the bond IPv4 and IPv6 blocks and the bond IPv6 type; the two-interface
// ("muti") view is the mode, both LAN IPv4 and IPv6 blocks, their IPv6 types
// and defaultRoute. A read copies its view, the host name and defaultRoute
// of the stored record into `rec` and leaves the rest of `rec` as it was; a
// write stores its view of `rec` into the stored record in one transaction,
// so the host name, the reserved bytes and the other view stay as stored.
// 0, or -1 when no record is stored (a write then stores nothing).
int read_network_bond(const char *db, network *rec);
int read_network_muti(const char *db, network *rec);
int write_network_bond(const char *db, const network *rec);
int write_network_muti(const char *db, const network *rec);
// The stored mode into *mode (unchanged when none is stored); 0 or -1.
int read_network_mode(const char *db, int *mode);

// The address-filter rows: up to ACCESS_FILTER_ROWS rows into `rows` and
// their number into *count (0 when none are stored); the write replaces the
// whole list with the first `count` rows (at most ACCESS_FILTER_ROWS).
int read_access_filter(const char *db, access_filter (&rows)[ACCESS_FILTER_ROWS], int *count);
int write_access_filter(const char *db, const access_filter *rows, int count);

// ---------------------------------------------------------------------------
// The typed functions of every family of kxdb_families.def.
//
// KXDB_SINGLE(rec, type):                          the one record of its table
//   int read_<rec>(db, type *r);
//   int write_<rec>(db, const type *r);
// KXDB_BY_ID(rec, plural, type, ids):
//   int read_<rec>(db, type *r, int id);
//   int write_<rec>(db, const type *r, int id);
//   int read_<plural>(db, type *rows, int *count);   *count: room in, slots filled out
//   int write_<plural>(db, const type *rows, int count, uint64_t mask);  row i for bit i < count
//   int copy_<plural>(db, const type *r, uint64_t mask);
// KXDB_KEYED(rec, plural, type, ids, key): as KXDB_BY_ID, but
//   int write_<rec>(db, const type *r);              the id is r->key
//   and plural writes and copies set the key field of each stored row.
// KXDB_BLOCK(family, row, rows, key, ids, read, write, copy):
//   int read(db, row (&rows)[rows], int id, int *count);   count: rows filled
//   int write(db, const row (&rows)[rows], int id);
//   int copy(db, const row (&rows)[rows], uint64_t mask);
// KXDB_TYPED_BLOCK(..., types, ids, read, write, copy):
//   int read(db, row (&rows)[rows], int type, int id, int *count);
//   int write(db, const row (&rows)[rows], int type, int id);
//   int copy(db, const row (&rows)[rows], int type, uint64_t mask);
// KXDB_NAMED_BLOCK(family, row, rows, key, ids, read, write, copy):
//   int read(db, row (&rows)[rows], const param_table_selector *key, int *count);
//   int write(db, const row (&rows)[rows], const char *table, int id);
//   int copy(db, const char *table, const row (&rows)[rows], uint64_t mask);
// KXDB_NAMED(family, type, key, ids):
//   int read_<family>(db, type *r, const char *table, int id);
//   int write_<family>(db, const type *r, const char *table, int id);
//   int copy_<family>(db, const char *table, const type *r, uint64_t mask);
// Copies set the key field of the copied rows to the target's id; named
// tables other than those of the list are refused.

#define KXDB_NO_KEY(type) static_cast<int32_t type::*>(nullptr)

#define KXDB_SINGLE(rec, type)                                                                \
    extern const kxdb::table kxdb_table_##rec;                                                \
    inline int read_##rec(const char *db, type *r)                                            \
    {                                                                                         \
        return kxdb::read_record(db, kxdb_table_##rec, 0, r);                                 \
    }                                                                                         \
    inline int write_##rec(const char *db, const type *r)                                     \
    {                                                                                         \
        return kxdb::write_record(db, kxdb_table_##rec, 0, r);                                \
    }

#define KXDB_BY_ID(rec, plural, type, ids)                                                    \
    extern const kxdb::table kxdb_table_##rec;                                                \
    inline int read_##rec(const char *db, type *r, int id)                                    \
    {                                                                                         \
        return kxdb::read_record(db, kxdb_table_##rec, id, r);                                \
    }                                                                                         \
    inline int write_##rec(const char *db, const type *r, int id)                             \
    {                                                                                         \
        return kxdb::write_record(db, kxdb_table_##rec, id, r);                               \
    }                                                                                         \
    inline int read_##plural(const char *db, type *rows, int *count)                          \
    {                                                                                         \
        return kxdb::read_records(db, kxdb_table_##rec, rows, count);                         \
    }                                                                                         \
    inline int write_##plural(const char *db, const type *rows, int count, uint64_t mask)     \
    {                                                                                         \
        return kxdb::write_records(db, kxdb_table_##rec, rows, count, mask, KXDB_NO_KEY(type)); \
    }                                                                                         \
    inline int copy_##plural(const char *db, const type *r, uint64_t mask)                    \
    {                                                                                         \
        return kxdb::copy_records(db, kxdb_table_##rec, 0, ids, r, mask, KXDB_NO_KEY(type));  \
    }

#define KXDB_KEYED(rec, plural, type, ids, key)                                               \
    extern const kxdb::table kxdb_table_##rec;                                                \
    inline int read_##rec(const char *db, type *r, int id)                                    \
    {                                                                                         \
        return kxdb::read_record(db, kxdb_table_##rec, id, r);                                \
    }                                                                                         \
    inline int write_##rec(const char *db, const type *r)                                     \
    {                                                                                         \
        return r ? kxdb::write_record(db, kxdb_table_##rec, r->key, r) : -1;                  \
    }                                                                                         \
    inline int read_##plural(const char *db, type *rows, int *count)                          \
    {                                                                                         \
        return kxdb::read_records(db, kxdb_table_##rec, rows, count);                         \
    }                                                                                         \
    inline int write_##plural(const char *db, const type *rows, int count, uint64_t mask)     \
    {                                                                                         \
        return kxdb::write_records(db, kxdb_table_##rec, rows, count, mask, &type::key);      \
    }                                                                                         \
    inline int copy_##plural(const char *db, const type *r, uint64_t mask)                    \
    {                                                                                         \
        return kxdb::copy_records(db, kxdb_table_##rec, 0, ids, r, mask, &type::key);         \
    }

#define KXDB_BLOCK(family, row, rows, key, ids, read, write, copy)                            \
    extern const kxdb::table kxdb_table_##family;                                             \
    inline int read(const char *db, row (&r)[rows], int id, int *count)                       \
    {                                                                                         \
        return kxdb::read_block(db, kxdb_table_##family, id, r, count);                       \
    }                                                                                         \
    inline int write(const char *db, const row (&r)[rows], int id)                            \
    {                                                                                         \
        return kxdb::write_block(db, kxdb_table_##family, id, r);                             \
    }                                                                                         \
    inline int copy(const char *db, const row (&r)[rows], uint64_t mask)                      \
    {                                                                                         \
        return kxdb::copy_blocks(db, kxdb_table_##family, 0, ids, r, mask, &row::key);        \
    }

#define KXDB_TYPED_BLOCK(family, row, rows, key, types, ids, read, write, copy)               \
    extern const kxdb::table kxdb_table_##family;                                             \
    inline int read(const char *db, row (&r)[rows], int type, int id, int *count)             \
    {                                                                                         \
        if (type < 0 || type >= (types) || id < 0 || id >= (ids)) {                           \
            if (count)                                                                        \
                *count = 0;                                                                   \
            return -1;                                                                        \
        }                                                                                     \
        return kxdb::read_block(db, kxdb_table_##family, (long long)type * (ids) + id, r, count); \
    }                                                                                         \
    inline int write(const char *db, const row (&r)[rows], int type, int id)                  \
    {                                                                                         \
        if (type < 0 || type >= (types) || id < 0 || id >= (ids))                             \
            return -1;                                                                        \
        return kxdb::write_block(db, kxdb_table_##family, (long long)type * (ids) + id, r);   \
    }                                                                                         \
    inline int copy(const char *db, const row (&r)[rows], int type, uint64_t mask)            \
    {                                                                                         \
        if (type < 0 || type >= (types))                                                      \
            return -1;                                                                        \
        return kxdb::copy_blocks(db, kxdb_table_##family, (long long)type * (ids), ids, r, mask, \
                                 &row::key);                                                  \
    }

#define KXDB_NAMED_BLOCK(family, row, rows, key, ids, read, write, copy)                      \
    inline int read(const char *db, row (&r)[rows], const param_table_selector *sel, int *count) \
    {                                                                                         \
        if (count)                                                                            \
            *count = 0;                                                                       \
        const kxdb::table *t =                                                                \
            sel ? kxdb::named_table(#family, sel->table_name, sizeof sel->table_name) : nullptr; \
        return t ? kxdb::read_block(db, *t, sel->id, r, count) : -1;                          \
    }                                                                                         \
    inline int write(const char *db, const row (&r)[rows], const char *table, int id)         \
    {                                                                                         \
        const kxdb::table *t = kxdb::named_table(#family, table, 64);                         \
        return t ? kxdb::write_block(db, *t, id, r) : -1;                                     \
    }                                                                                         \
    inline int copy(const char *db, const char *table, const row (&r)[rows], uint64_t mask)   \
    {                                                                                         \
        const kxdb::table *t = kxdb::named_table(#family, table, 64);                         \
        return t ? kxdb::copy_blocks(db, *t, 0, ids, r, mask, &row::key) : -1;                \
    }

#define KXDB_NAMED(family, type, key, ids)                                                    \
    inline int read_##family(const char *db, type *r, const char *table, int id)              \
    {                                                                                         \
        const kxdb::table *t = kxdb::named_table(#family, table, 64);                         \
        return t ? kxdb::read_record(db, *t, id, r) : -1;                                     \
    }                                                                                         \
    inline int write_##family(const char *db, const type *r, const char *table, int id)       \
    {                                                                                         \
        const kxdb::table *t = kxdb::named_table(#family, table, 64);                         \
        return t ? kxdb::write_record(db, *t, id, r) : -1;                                    \
    }                                                                                         \
    inline int copy_##family(const char *db, const char *table, const type *r, uint64_t mask) \
    {                                                                                         \
        const kxdb::table *t = kxdb::named_table(#family, table, 64);                         \
        return t ? kxdb::copy_records(db, *t, 0, ids, r, mask, &type::key) : -1;              \
    }

#include "kxdb_families.def"

#undef KXDB_NO_KEY

// The clock settings (the family time_conf).
inline int read_time(const char *db, time_conf *rec)
{
    return read_time_conf(db, rec);
}
inline int write_time(const char *db, const time_conf *rec)
{
    return write_time_conf(db, rec);
}
