// Disks, RAID, network disks, quotas and the eSATA backup: two local disks,
// an array of two more, and the network disks that are configured. What the
// changes of these pages set is kept by the daemon's table (keep.h).
#include "daemon_defaults.h"
#include "kxdb.h"
#include "req_codes.h"
#include "storage_records.h"

#include <cstdio>
#include <cstring>

// Answers the storage requests partly from constants and partly from the database. The disk list
// joins fixed local disks and an array with the enabled NFS and SMB rows, and deleting a share
// clears the enable flag of its row, which is what drops it from the next list. This builder makes
// the record common to all of them, and the array and the shares then overwrite the fields in
// which they differ. The other handlers fill small fixed replies, except the quota answer, which
// is assembled as a head followed by one entry per channel.
static disk_info_reply local_disk(int port, uint64_t bytes, uint64_t used)
{
    disk_info_reply d;
    memset(&d, 0, sizeof d);
    d.port = port;
    // The shift turns bytes into whole GiB for the model text: 2000398934016 bytes give ST1863NM.
    // The cast matches %llu on platforms where uint64_t is another type.
    snprintf(d.vendor, sizeof d.vendor, "ST%lluNM", static_cast<unsigned long long>(bytes >> 30));
    d.state = 1;
    d.bUsable = 1;
    d.totalSize = bytes;
    d.usedSize = used;
    // Both values are unsigned, so used must not exceed bytes or the free size wraps to a huge
    // number.
    d.freeSize = bytes - used;
    d.hddType = 1;
    d.property = 1;
    return d;
}

static void on_get_disks(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    std::vector<disk_info_reply> list = {
        local_disk(1, 2000398934016ull, 750000000000ull),
        local_disk(2, 1000204886016ull, 120000000000ull),
    };
    disk_info_reply raid = local_disk(10, 2000398934016ull, 0);
    snprintf(raid.vendor, sizeof raid.vendor, "RAID1");
    raid.hddType = DISK_TYPE_RAID;
    raid.raid_level = 1;
    raid.raid_sata_cnt = 2;
    // The member ports 3 and 4 differ from ports 1 and 2 of the single disks above, so no disk is
    // shown both alone and in the array.
    raid.raid_sata_port[0] = 3;
    raid.raid_sata_port[1] = 4;
    list.push_back(raid);
    disk rows[DISK_PORTS];
    // The loop below visits the whole array and not just count rows, so a slot that read_disks
    // leaves untouched must be zero to fail the enable test.
    memset(rows, 0, sizeof rows);
    int count = 0;
    read_disks(KXDB_PATH, rows, &count);
    for (const disk &row : rows) {
        if (row.enable != 1 || (row.type != DISK_TYPE_NFS && row.type != DISK_TYPE_SMB))
            continue;
        disk_info_reply d = local_disk(row.port, 4000787030016ull, 1000000000000ull);
        d.hddType = row.type;
        d.group = row.group;
        // The lengths are those of the reply's fields, so the row's fields must be at least as
        // long. The stored vendor replaces the model text that local_disk made.
        memcpy(d.vendor, row.vendor, sizeof d.vendor);
        memcpy(d.address, row.address, sizeof d.address);
        memcpy(d.directory, row.directory, sizeof d.directory);
        memcpy(d.userName, row.userName, sizeof d.userName);
        list.push_back(d);
    }
    daemon_put(replies, req, list.data(), list.size());
}

// A format takes a moment.
static void on_format_disk(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    // The delay is set on what daemon_put returns, so it travels with the reply and this handler
    // does not sleep.
    daemon_put(replies, req, int32_t{0}).delay_ms = 500;
}

static void on_get_smart(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    smart_reply r;
    memset(&r, 0, sizeof r);
    snprintf(r.text, sizeof r.text, "self-assessment: PASSED");
    daemon_put(replies, req, r);
}

static void on_set_recycle(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    // Only the payload's size decides: exactly one recycle_mode gives 0, anything else -1, and the
    // values inside are not looked at.
    daemon_put(replies, req, int32_t{req.payload.size() == sizeof(recycle_mode) ? 0 : -1});
}

static void on_get_recycle(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    const recycle_mode mode = {1, 0};
    daemon_put(replies, req, mode);
}

static void on_search_nas(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    nas_search_reply r;
    memset(&r, 0, sizeof r);
    r.count = 2;
    snprintf(r.filePath[0], sizeof r.filePath[0], "/export/recordings");
    snprintf(r.filePath[1], sizeof r.filePath[1], "/export/backup");
    daemon_put(replies, req, r);
}

// The shares leave the list: their rows are disabled.
static void on_del_nas(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    // Stays -1 when the request cannot be read as a port list.
    int32_t result = -1;
    nas_port_list list;
    if (daemon_request_read(req, &list)) {
        result = 0;
        // Bounded by the sender's count and by the array's capacity; a count of zero or less
        // changes nothing and still answers 0.
        for (int i = 0; i < list.count && i < NAS_PORT_LIST_PORTS; ++i) {
            disk row;
            // A port whose row cannot be read is passed over without failing the request.
            if (read_disk(KXDB_PATH, &row, list.port[i]) != 0)
                continue;
            row.enable = 0;
            // One failed write turns the whole answer to -1, but the remaining ports are still
            // handled and rows already disabled stay so.
            if (write_disk(KXDB_PATH, &row) != 0)
                result = -1;
        }
    }
    daemon_put(replies, req, result);
}

static void on_get_quota(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    int channels = get_param_int("max_cameras", 32);
    // Limits the channel count to 0..64 before it sizes the payload: -1 becomes 0 and 100 becomes
    // 64. With 0 the reply is the head alone.
    channels = channels < 0 ? 0 : channels > 64 ? 64 : channels;
    quota_head head = {1, channels};
    std::vector<unsigned char> payload(sizeof head + sizeof(quota_entry) * static_cast<size_t>(channels));
    memcpy(payload.data(), &head, sizeof head);
    for (int i = 0; i < channels; ++i) {
        quota_entry e;
        memset(&e, 0, sizeof e);
        e.channel = static_cast<uint8_t>(i);
        e.video_quota = 100;
        e.picture_quota = 10;
        e.video_used = 40 + i;
        e.picture_used = 2;
        // Entry i starts right after the head and i whole entries, so the last one ends exactly at
        // the payload's end.
        memcpy(payload.data() + sizeof head + sizeof e * static_cast<size_t>(i), &e, sizeof e);
    }
    daemon_put(replies, req, payload.data(), payload.size());
}

static void on_get_export_disk(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    export_disk_info d;
    memset(&d, 0, sizeof d);
    d.port = 25;
    d.type = ESATA_DISK_TYPE;
    daemon_put(replies, req, d);
}

static void on_get_backup_status(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    esata_backup_status s;
    memset(&s, 0, sizeof s);
    snprintf(s.last_time, sizeof s.last_time, "2024-06-01 02:00:00");
    s.percent = 100.0f;
    s.capacity = 1907729;
    daemon_put(replies, req, s);
}

static void on_get_format_info(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    format_info f;
    memset(&f, 0, sizeof f);
    f.percent = 100;
    // Same port and type as on_get_export_disk reports, so both answers describe one disk.
    f.port = 25;
    f.type = ESATA_DISK_TYPE;
    daemon_put(replies, req, f);
}

static const daemon_default storage_defaults[] = {
    {REQ_GET_DISKS, on_get_disks},
    {REQ_FORMAT_DISK, on_format_disk},
    {REQ_GET_SMART, on_get_smart},
    {REQ_SET_RECYCLE, on_set_recycle},
    {REQ_GET_RECYCLE, on_get_recycle},
    {REQ_DEL_DISK, daemon_confirm},
    {REQ_CREATE_RAID, daemon_confirm},
    {REQ_REMOVE_RAID, daemon_confirm},
    {REQ_SET_HOT_SPARE, daemon_confirm},
    {REQ_CLEAR_HOT_SPARE, daemon_confirm},
    {REQ_REBUILD_RAID, daemon_confirm},
    {REQ_ADD_NAS, daemon_confirm},
    {REQ_UPDATE_NAS, daemon_confirm},
    {REQ_DEL_NAS, on_del_nas},
    {REQ_SEARCH_NAS, on_search_nas},
    {REQ_GET_QUOTA, on_get_quota},
    {REQ_SET_QUOTA, daemon_confirm},
    {REQ_SET_ESATA_BACKUP, daemon_confirm},
    {REQ_GET_ESATA_BACKUP_STATUS, on_get_backup_status},
    {REQ_GET_EXPORT_DISK, on_get_export_disk},
    {REQ_FORMAT_ESATA, daemon_confirm},
    {REQ_GET_AUTO_BACKUP_STATUS, daemon_confirm},
    {REQ_STOP_AUTO_BACKUP, daemon_confirm},
    {REQ_GET_FORMAT_INFO, on_get_format_info},
};
COREDAEMON_DEFAULTS(storage, storage_defaults)
