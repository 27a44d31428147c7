// The configuration-database library. Every record call names the database
// file first (a device path, rooted here): KXDB_PATH for the configuration,
// KXDB_ANPR_PATH for the plate lists, KXDB_OEM_PATH for the branding users.
// Results: 0 on success, -1 on failure; a read of an absent row gives
// KXDB_NO_ROW (positive, so `!= 0` refuses it) and leaves the caller's
// record as it was; a write creates the row. kxdb_cleared_if_absent turns
// the read of a table that may be unstored into its cleared rows. Failures
// can be asked for in tests (NVR_KXDB_FAULT, kxdb_fault.h). Masks are
// 64-bit: bit n is target n (channel or source id n), for n from 0 to 63.
#pragma once

#include "kxdb_typed.h"

#include "records/access_filter.h"
#include "records/alarm_audio_file.h"
#include "records/anpr_list.h"
#include "records/alarm_chn_event_names.h"
#include "records/alarm_chn_in_event.h"
#include "records/alarm_chn_key.h"
#include "records/alarm_in.h"
#include "records/alarm_out.h"
#include "records/anpr_event.h"
#include "records/autoreboot_conf.h"
#include "records/camera.h"
#include "records/cameraio.h"
#include "records/cert_req.h"
#include "records/ddns.h"
#include "records/disarming.h"
#include "records/disk.h"
#include "records/disk_maintain_info.h"
#include "records/display.h"
#include "records/email.h"
#include "records/exposure.h"
#include "records/esata_auto_backup.h"
#include "records/group.h"
#include "records/holiday.h"
#include "records/http_notification_params.h"
#include "records/ipc_model.h"
#include "records/ipc_protocol.h"
#include "records/motion.h"
#include "records/multicast.h"
#include "records/network.h"
#include "records/osd.h"
#include "records/p2p_info.h"
#include "records/param_table_selector.h"
#include "records/peoplecnt.h"
#include "records/peoplecnt_wled_params.h"
#include "records/port.h"
#include "records/pos_settings.h"
#include "records/pppoe.h"
#include "records/privacy_mask.h"
#include "records/ptz_params.h"
#include "records/ptz_port.h"
#include "records/ptz_speed.h"
#include "records/ptz_tour.h"
#include "records/push_msg.h"
#include "records/record.h"
#include "records/record_schedule.h"
#include "records/regional_pcnt_event.h"
#include "records/schedule.h"
#include "records/smart_event.h"
#include "records/snapshot.h"
#include "records/snmp.h"
#include "records/sys_info_reply.h"
#include "records/time_conf.h"
#include "records/trigger_alarms.h"
#include "records/upnp.h"
#include "records/user.h"
#include "records/user_oem.h"
#include "records/video_loss.h"
#include "records/volumedetect.h"
#include "records/warning_light_params.h"
#include "records/whiteled_params.h"

#include <cstdint>

#define KXDB_PATH "/mnt/nand/app/kxdb.db"

// The result of reading a table that may have no row into a buffer cleared
// before: 0 when read or absent (the buffer stays cleared), -1 on failure.
inline int kxdb_cleared_if_absent(int rc)
{
    return rc == KXDB_NO_ROW ? 0 : rc;
}
#define KXDB_ANPR_PATH "/mnt/nand/app/anpr.db"
#define KXDB_OEM_PATH "/mnt/nand2/oem.db"

// Named parameters, in KXDB_PATH.
int get_param_int(const char *key, int def);              // the stored integer, or def
// The stored integer into *value (def when the key is absent or holds no
// integer): 0, or -1 when the database cannot be read (*value left alone).
int kxdb_param_int(const char *key, int def, int *value);
int get_param_value(const char *key, char *buf, int size, const char *def);  // 0 stored, -1 def
// The stored text into `buf` (`size` bytes, cut; def when the key is absent):
// 0, or -1 when the database cannot be read (`buf` left alone).
int kxdb_param_value(const char *key, char *buf, int size, const char *def);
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

// Single PTZ action rows of source `row->id` in the block of PTZ type `type`
// (the people-counting forms: the 16-row block of group `row->id`). A write
// replaces the row of the same acto_ptz_channel, or else fills the first
// empty row (acto_ptz_channel 0 or less); a delete clears the row of
// row->acto_ptz_channel (none there: nothing changes, 0); an update replaces
// the row whose acto_ptz_channel is `old_chn_id`. -1, and nothing changed,
// for a type or source outside the table, a full block or an update
// without such a row.
int write_ptz_params(const char *db, const ptz_params *row, int type);
int delete_ptz_params(const char *db, const ptz_params *row, int type);
int update_ptz_params(const char *db, const ptz_params *row, int type, int old_chn_id);
int write_peoplecnt_ptz_params(const char *db, const ptz_params *row);
int delete_peoplecnt_ptz_params(const char *db, const ptz_params *row);
int update_peoplecnt_ptz_params(const char *db, const ptz_params *row, int old_chn_id);

// The plate lists, in KXDB_ANPR_PATH: beside the id/blob tables of the
// record families, a fixed table of its own keyed by the plate text, so a
// plate is in one list at most (a row's type names its list). Plates and
// types are taken within their fields. Each call is one transaction.
//   delete_anpr_lists: deletes the plate of each row, from the row's list,
//     or from any list when its type is empty; 0, or -1 (nothing deleted).
//   write_anpr_list_replace_batch: stores every row, replacing the row of
//     the same plate; `count` when all were stored, -1 when any failed
//     (nothing stored).
//   delete_anpr_list: delete_anpr_lists of one row.
//   read_anpr_list_plate: the row of `plate` into a cleared *row (left
//     cleared when there is none); 0, or -1 when the database fails.
//   write_anpr_list: adds a row; -1 when its plate is stored already.
//   update_anpr_list: gives the stored row of row->plate the type of *row;
//     -1 when there is none.
int delete_anpr_lists(const char *db, const anpr_list *rows, int count);
int write_anpr_list_replace_batch(const char *db, const anpr_list *rows, int count);
int delete_anpr_list(const char *db, const anpr_list *row);
int read_anpr_list_plate(const char *db, anpr_list *row, const char *plate);
int write_anpr_list(const char *db, const anpr_list *row);
int update_anpr_list(const char *db, const anpr_list *row);

// The ten audio-file rows, row i in slot i.
int read_alarm_audio_file(const char *db, alarm_audio_file (&rows)[ALARM_AUDIO_FILES]);

// Sets the address of camera slot `slot` (0-63) to `address` (cut to 63
// characters) and its id to the slot. 0, or -1 for a bad argument, a slot
// without a stored record (left as it is) or a failed write.
int write_camera_ip(const char *db, int slot, const char *address);

// The display name of channel `id` (the name of its `osd` record) into
// `name` (`size` bytes), cut to size - 1 characters. 0, KXDB_NO_ROW for a
// channel without a record, -1 for a bad argument or a failed read (the name
// is empty but for 0).
int read_osd_name(const char *db, int id, char *name, int size);

// The HTTP notifications of the exception kinds, row i for kind i in the
// named table `table` of http_notification_params ("except_http_notification_params").
// The read first gives each of the `count` rows chnId -1 and empty texts (no
// notification), then reads the stored rows over them; the batch write
// stores rows[i] as row i whatever its chnId, all in one transaction. 0, or
// -1 for a bad argument, a table outside the family, `count` beyond its rows
// or a database failure (a failed write stores nothing).
int read_http_notification_params_init(const char *db, const char *table,
                                       http_notification_params *rows, int count);
int write_http_notification_params_batch(const char *db, const http_notification_params *rows,
                                         const char *table, int count);

#define EXCEPTION_KINDS 14
// The fixed name of exception kind `kind` (0 to EXCEPTION_KINDS - 1) into
// `buffer` (`size` bytes), cut to size - 1 characters; the empty text for a
// kind this recorder does not offer or a kind outside the range. 0, or -1
// for a null buffer, size < 1 or a kind outside the range.
int get_exception_name(int kind, char *buffer, int size);

// The stored factory MAC address of the first interface as bare hexadecimal
// digits (the named parameter "mac_conf"), cut to 31 characters, into `text`
// (32 bytes). 0, KXDB_NO_ROW when none is stored, -1 when the database
// fails (the text is empty but for 0).
int read_mac_conf(char *text);

// One view of the network record. The bond view is the mode, primaryNet,
// the bond IPv4 and IPv6 blocks and the bond IPv6 type; the two-interface
// ("muti") view is the mode, both LAN IPv4 and IPv6 blocks, their IPv6 types
// and defaultRoute. A read copies its view, the host name and defaultRoute
// of the stored record into `rec` and leaves the rest of `rec` as it was; a
// write stores its view of `rec` into the stored record in one transaction,
// so the host name, the reserved bytes and the other view stay as stored.
// 0; a read gives KXDB_NO_ROW (`rec` as it was) when no record is stored, a
// write -1 (it stores nothing); -1 when the database fails.
int read_network_bond(const char *db, network *rec);
int read_network_muti(const char *db, network *rec);
int write_network_bond(const char *db, const network *rec);
int write_network_muti(const char *db, const network *rec);
// The stored mode into *mode: 0, KXDB_NO_ROW (*mode unchanged) when no
// record is stored, -1 when the database fails.
int read_network_mode(const char *db, int *mode);

// The address-filter rows: up to ACCESS_FILTER_ROWS rows into `rows` and
// their number into *count (0 when none are stored), -1 when the database
// fails; the write replaces the whole list with the first `count` rows (at
// most ACCESS_FILTER_ROWS).
int read_access_filter(const char *db, access_filter (&rows)[ACCESS_FILTER_ROWS], int *count);
int write_access_filter(const char *db, const access_filter *rows, int count);

// A channel's exposure table (beside the whole-list calls of the family
// line): up to EXPOSURE_ROWS rows into `rows` and their number into *count
// (0 when none are stored), -1 when the database fails; the write replaces
// the channel's table with the first `count` rows (at most EXPOSURE_ROWS). -1
// for a channel outside 0 .. EXPOSURE_CHANNELS - 1 or a bad argument.
int read_exposure(const char *db, exposure (&rows)[EXPOSURE_ROWS], int channel, int *count);
int write_exposure(const char *db, const exposure *rows, int channel, int count);

// Every stored camera protocol in id order, as a list the caller releases
// with release_ipc_protocol (which sets *list to null); *count := its rows.
// With no rows *list is null and *count 0.
int read_ipc_protocols(const char *db, ipc_protocol **list, int *count);
void release_ipc_protocol(ipc_protocol **list);

// The stored models whose `protocol` is `protocol`, in id order, as a list
// the caller releases with ipc_destroy; the same conventions as above.
int read_ipc_models_by_protocol(const char *db, ipc_model **list, int protocol, int *count);
void ipc_destroy(ipc_model *list);

// The recorder's device record (family `device`, one row) into *r;
// KXDB_NO_ROW when none is stored (*r is then left as it was), -1 when the
// database cannot be read.
int db_get_device(const char *db, sys_info_reply *r);

// The disk rows of ports 1 to DISK_PORTS: the row of port p goes to slot
// p - 1, so slot i always speaks of port i + 1; slots of ports without a row
// are left as they are, and row 0 is not read. *count := highest slot filled
// + 1 (0 when none). Single rows: read_disk(db, r, port) and write_disk(db, r)
// (the row of r->port).
int read_disks(const char *db, disk (&rows)[DISK_PORTS], int *count);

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
// KXDB_KEYED_TABLE(rec, plural, type, ids, key, name): as KXDB_KEYED, stored
//   in the table `name`.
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
// KXDB_NAMED_SCHEDULE(family, ids, read, write, copy):  a schedule per id in
//   each named table, the table and id given apart:
//   int read(db, schedule *s, const char *table, int id);
//   int write(db, const schedule *s, const char *table, int id);
//   int copy(db, const schedule *s, const char *table, uint64_t mask);
// KXDB_SELECTED_SCHEDULE(family, ids, read, write, copy): the same, the table
//   and id given as one key:
//   int read(db, schedule *s, const param_table_selector *key);
//   int write(db, const schedule *s, const param_table_selector *key);
//   int copy(db, const schedule *s, const param_table_selector *key, uint64_t mask);
// KXDB_PAIRED(rec, plural, type, chns, indexes):    a record per {chn, index}
//   int read_<rec>(db, type *r, const alarm_chn_key *key);
//   int write_<rec>(db, const type *r, const alarm_chn_key *key);
//   int read_<plural>(db, type *rows, int count, int index);  channels 0 .. count - 1
//   int copy_<plural>(db, const type *r, int index, uint64_t mask);  bit n: channel n
// KXDB_PAIRED_CHN(rec, plural, type, chns, indexes, chn): as KXDB_PAIRED;
//   copies set the record's channel field `chn`.
// KXDB_PAIRED_KEYED(rec, plural, type, chns, indexes, chn, index): the record
//   carries its key in its fields `chn` and `index`:
//   int read_<rec>(db, type *r, const alarm_chn_key *key);
//   int write_<rec>(db, const type *r);
//   int read_<plural>(db, type *rows, int count, int index);
//   int write_<plural>(db, const type *rows, int count, uint64_t mask);  rows[n] for
//       bit n below count, each under its own fields
// Copies set the key field of the copied rows to the target's id; named
// tables other than those of the list are refused. Keys outside a table's
// ids fail.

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

#define KXDB_KEYED_TABLE(rec, plural, type, ids, key, name) KXDB_KEYED(rec, plural, type, ids, key)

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

#define KXDB_NAMED_SCHEDULE(family, ids, read, write, copy)                                   \
    inline int read(const char *db, schedule *s, const char *table, int id)                   \
    {                                                                                         \
        const kxdb::table *t = kxdb::named_table(#family, table, 64);                         \
        return t ? kxdb::read_record(db, *t, id, s) : -1;                                     \
    }                                                                                         \
    inline int write(const char *db, const schedule *s, const char *table, int id)            \
    {                                                                                         \
        const kxdb::table *t = kxdb::named_table(#family, table, 64);                         \
        return t ? kxdb::write_record(db, *t, id, s) : -1;                                    \
    }                                                                                         \
    inline int copy(const char *db, const schedule *s, const char *table, uint64_t mask)      \
    {                                                                                         \
        const kxdb::table *t = kxdb::named_table(#family, table, 64);                         \
        return t ? kxdb::copy_records(db, *t, 0, ids, s, mask, KXDB_NO_KEY(schedule)) : -1;   \
    }

#define KXDB_SELECTED_SCHEDULE(family, ids, read, write, copy)                                \
    KXDB_NAMED_SCHEDULE(family, ids, read, write, copy)                                       \
    inline int read(const char *db, schedule *s, const param_table_selector *key)             \
    {                                                                                         \
        return key ? read(db, s, key->table_name, key->id) : -1;                              \
    }                                                                                         \
    inline int write(const char *db, const schedule *s, const param_table_selector *key)      \
    {                                                                                         \
        return key ? write(db, s, key->table_name, key->id) : -1;                             \
    }                                                                                         \
    inline int copy(const char *db, const schedule *s, const param_table_selector *key,       \
                    uint64_t mask)                                                            \
    {                                                                                         \
        return key ? copy(db, s, key->table_name, mask) : -1;                                 \
    }

#define KXDB_PAIRED_COMMON(rec, plural, type)                                                 \
    extern const kxdb::table kxdb_table_##rec;                                                \
    inline int read_##rec(const char *db, type *r, const alarm_chn_key *key)                  \
    {                                                                                         \
        return kxdb::read_pair(db, kxdb_table_##rec, key, r);                                 \
    }                                                                                         \
    inline int read_##plural(const char *db, type *rows, int count, int index)                \
    {                                                                                         \
        return kxdb::read_pairs(db, kxdb_table_##rec, rows, count, index);                    \
    }

#define KXDB_PAIRED_BY_KEY(rec, plural, type, chn_member)                                     \
    KXDB_PAIRED_COMMON(rec, plural, type)                                                     \
    inline int write_##rec(const char *db, const type *r, const alarm_chn_key *key)           \
    {                                                                                         \
        return key ? kxdb::write_pair(db, kxdb_table_##rec, key->chn, key->index, r) : -1;    \
    }                                                                                         \
    inline int copy_##plural(const char *db, const type *r, int index, uint64_t mask)         \
    {                                                                                         \
        return kxdb::copy_pairs(db, kxdb_table_##rec, r, index, mask, chn_member);            \
    }

#define KXDB_PAIRED(rec, plural, type, chns, indexes) \
    KXDB_PAIRED_BY_KEY(rec, plural, type, KXDB_NO_KEY(type))
#define KXDB_PAIRED_CHN(rec, plural, type, chns, indexes, chn) \
    KXDB_PAIRED_BY_KEY(rec, plural, type, &type::chn)

#define KXDB_PAIRED_KEYED(rec, plural, type, chns, indexes, chn, index)                       \
    KXDB_PAIRED_COMMON(rec, plural, type)                                                     \
    inline int write_##rec(const char *db, const type *r)                                     \
    {                                                                                         \
        return r ? kxdb::write_pair(db, kxdb_table_##rec, r->chn, r->index, r) : -1;          \
    }                                                                                         \
    inline int write_##plural(const char *db, const type *rows, int count, uint64_t mask)     \
    {                                                                                         \
        return kxdb::write_pairs(db, kxdb_table_##rec, rows, count, mask, &type::chn,         \
                                 &type::index);                                               \
    }

#include "kxdb_families.def"

#undef KXDB_PAIRED_COMMON
#undef KXDB_PAIRED_BY_KEY
#undef KXDB_NO_KEY

// The plain schedule of the older motion and video-loss pages is the audible
// schedule: what they write, the audible reads show.
inline int write_motion_schedule(const char *db, const schedule *s, int chn)
{
    return write_motion_audible_schedule(db, s, chn);
}
inline int write_video_loss_schedule(const char *db, const schedule *s, int chn)
{
    return write_videoloss_audible_schedule(db, s, chn);
}

// Stores slots[c] (slots: 64 schedules) as the snapshot schedule of each
// channel c of the list
// (entries outside 0-63 and past its count, at most 64, are skipped), in one
// transaction. 0, or -1 for a null argument or a failed write.
int write_snapshot_schedules(const char *db, const snapshot_schedule *slots,
                             const snapshot_chn_list *list);

// Rows 0 .. count - 1 of a family, each with its typed read (read_record,
// read_camera, ...) into rows[i]: 0 when every one of them is stored, else
// -1 (for a page that writes them back, a missing row is a failure, not a
// cleared record).
template <typename T>
int read_rows_each(const char *db, int (*read_one)(const char *, T *, int), T *rows, int count)
{
    if (!read_one || !rows)
        return -1;
    for (int i = 0; i < count; ++i)
        if (read_one(db, &rows[i], i) != 0)
            return -1;
    return 0;
}

// Analytics event `event` (0 to SMART_EVENTS - 1) of `channel` (0-63): its
// actions record, the write storing it under its chnid, and its effective,
// audible, mail and PTZ schedules. -1 for a key outside the table.
inline int read_smart_event(const char *db, smart_event *r, int channel, int event)
{
    const alarm_chn_key key = {channel, event};
    return read_smart_event(db, r, &key);
}
inline int write_smart_event(const char *db, const smart_event *r, int event)
{
    if (!r)
        return -1;
    const alarm_chn_key key = {r->chnid, event};
    return write_smart_event(db, r, &key);
}
#define KXDB_SMART_EVENT_SCHEDULE(kind)                                                         \
    inline int read_smart_event_##kind##_schedule(const char *db, schedule *s, int channel,     \
                                                  int event)                                    \
    {                                                                                           \
        const alarm_chn_key key = {channel, event};                                             \
        return read_smart_event_##kind##_schedule(db, s, &key);                                 \
    }                                                                                           \
    inline int write_smart_event_##kind##_schedule(const char *db, const schedule *s,           \
                                                   int channel, int event)                      \
    {                                                                                           \
        const alarm_chn_key key = {channel, event};                                             \
        return write_smart_event_##kind##_schedule(db, s, &key);                                \
    }
KXDB_SMART_EVENT_SCHEDULE(effective)
KXDB_SMART_EVENT_SCHEDULE(audible)
KXDB_SMART_EVENT_SCHEDULE(mail)
KXDB_SMART_EVENT_SCHEDULE(ptz)
#undef KXDB_SMART_EVENT_SCHEDULE

// The named tables of analytics event `event` (0 to SMART_EVENTS - 1): kind 0
// the schedule table, kind 1 the parameter table, of the white-LED
// ("vca3_whiteled_esche", "vca3_white_led_params" for event 3), warning-light
// ("vca3_warning_light_esche", "vca3_warning_light_params") and HTTP actions
// ("vca3_http_notification_sche", "vca3_http_notification_params"), into
// `buffer` (`size` bytes). 0, or -1 with an empty buffer (when it has room)
// for another kind or event or a buffer too small for the whole name, so
// that nothing is stored under a name of no table.
int get_vca_white_table_name(int kind, int event, char *buffer, int size);
int get_vca_warning_light_table_name(int kind, int event, char *buffer, int size);
int get_vca_http_table_name(int kind, int event, char *buffer, int size);

// Copies the stored actions of analytics event `event` of `channel` to each
// channel of `mask` (bit n: channel n) but `channel` itself: the record (its
// chnid set to the target), the four schedules, the white-LED,
// warning-light and HTTP schedules and rows of the event's tables, and the
// PTZ rows of type PTZ_TYPE_SMART_EVENT + event. A table the source has no
// row in is copied as its cleared rows; every table is read before any is
// written. 0 when every read and copy succeeded (an empty mask copies
// nothing), else -1; a bad event or channel, or a failed read, copies
// nothing.
int copy_smart_event_action(const char *db, int event, int channel, uint64_t mask);

// The actions of list mode `mode` (-1..2) of plate-camera channel `channel`
// (0-63); the write stores them for the record's chnid. -1 for a mode or
// channel outside the table.
inline int read_anpr_event(const char *db, anpr_event *r, int channel, int mode)
{
    const alarm_chn_key key = {channel, anpr_mode_index(mode)};
    return read_anpr_event(db, r, &key);
}
inline int write_anpr_event(const char *db, const anpr_event *r, int mode)
{
    if (!r)
        return -1;
    const alarm_chn_key key = {r->chnid, anpr_mode_index(mode)};
    return write_anpr_event(db, r, &key);
}

// The four schedules of (channel, list mode): read_anpr_effective_schedule,
// read_anpr_audible_schedule, read_anpr_mail_schedule, read_anpr_ptz_schedule
// and their writes, each (db, schedule, channel, mode).
#define KXDB_ANPR_SCHEDULE(kind)                                                               \
    inline int read_anpr_##kind##_schedule(const char *db, schedule *s, int channel, int mode)  \
    {                                                                                          \
        const alarm_chn_key key = {channel, anpr_mode_index(mode)};                            \
        return read_anpr_##kind##_schedule(db, s, &key);                                       \
    }                                                                                          \
    inline int write_anpr_##kind##_schedule(const char *db, const schedule *s, int channel,     \
                                            int mode)                                          \
    {                                                                                          \
        const alarm_chn_key key = {channel, anpr_mode_index(mode)};                            \
        return write_anpr_##kind##_schedule(db, s, &key);                                      \
    }
KXDB_ANPR_SCHEDULE(effective)
KXDB_ANPR_SCHEDULE(audible)
KXDB_ANPR_SCHEDULE(mail)
KXDB_ANPR_SCHEDULE(ptz)
#undef KXDB_ANPR_SCHEDULE

// The schedules of point-of-sale terminal `id` by kind: 0 effective,
// 1 audible, 2 email, 3 ptz, 4 white, 6 the HTTP notification (the table
// "pos_http_notification_sche"); -1 for another kind.
int read_pos_schedule(const char *db, schedule *s, int id, int kind);
int write_pos_schedule(const char *db, const schedule *s, int id, int kind);

// The actions of people-counting region `region` (0-3) of `channel`; the
// write stores the record under its chnid.
inline int read_regional_pcnt_event(const char *db, regional_pcnt_event *r, int channel, int region)
{
    const alarm_chn_key key = {channel, region};
    return read_regional_pcnt_event(db, r, &key);
}
inline int write_regional_pcnt_event(const char *db, const regional_pcnt_event *r, int region)
{
    if (!r)
        return -1;
    const alarm_chn_key key = {r->chnid, region};
    return write_regional_pcnt_event(db, r, &key);
}
inline int copy_regional_pcnt_event(const char *db, const regional_pcnt_event *r, int region,
                                    uint64_t mask)
{
    return copy_regional_pcnt_events(db, r, region, mask);
}

// The schedules of a people-counting region by kind: 1 audible, 2 e-mail,
// 3 PTZ, 4 white LED, 6 HTTP notification, 7 warning light (the last three
// in the region's tables of get_regional_pcnt_table_name); -1 for another
// kind, a channel outside 0-63 or a region outside 0-3.
#define REGIONAL_PCNT_SCHEDULE_AUDIBLE 1
#define REGIONAL_PCNT_SCHEDULE_EMAIL 2
#define REGIONAL_PCNT_SCHEDULE_PTZ 3
#define REGIONAL_PCNT_SCHEDULE_WHITE 4
#define REGIONAL_PCNT_SCHEDULE_HTTP 6
#define REGIONAL_PCNT_SCHEDULE_WARNING_LIGHT 7
int read_regional_pcnt_schedule(const char *db, int kind, schedule *s, int channel, int region);
int write_regional_pcnt_schedule(const char *db, int kind, const schedule *s, int channel, int region);
int copy_regional_pcnt_schedule(const char *db, int kind, const schedule *s, uint64_t mask, int region);

// The named tables of people-counting region `region` (0-3): the white-LED
// rows and schedules, the warning-light rows and schedules, the HTTP
// notification parameters and schedules ("regional_pcnt_whiteled_params"
// for region 0, "regional_pcnt1_whiteled_params" for region 1, ...).
struct regional_pcnt_tables {
    const char *white_params;
    const char *white_schedule;
    const char *warning_light_params;
    const char *warning_light_schedule;
    const char *http_params;
    const char *http_schedule;
};
// The tables of the region; nullptr for a region outside 0-3.
const regional_pcnt_tables *get_regional_pcnt_tables(int region);

// The clock settings (the family time_conf).
inline int read_time(const char *db, time_conf *rec)
{
    return read_time_conf(db, rec);
}
inline int write_time(const char *db, const time_conf *rec)
{
    return write_time_conf(db, rec);
}
