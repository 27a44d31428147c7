// The kept changes of the recorder's own storage and playback: the
// recycling mode, the quotas, the RAID arrays and deleted disks of the disk
// list, the eSATA backup and a playback session's transcoding.
#include "keep.h"

#include "kxdb.h"
#include "playback_records.h"
#include "req_codes.h"
#include "storage_records.h"

#include <cstdio>
#include <cstring>

// The array's size as the built-in list gives its array.
static const uint64_t raid_bytes = 2000398934016ull;

template <typename T>
static T record_at(const std::vector<unsigned char> &bytes, size_t at)
{
    T v;
    memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

template <typename T>
static void put_record(std::vector<unsigned char> &bytes, size_t at, const T &v)
{
    memcpy(bytes.data() + at, &v, sizeof v);
}

// What is kept of the quotas: a head with the switch and one entry per
// channel ever changed, the newest quotas of each.
static void merge_quotas(std::vector<unsigned char> &kept, const std::vector<unsigned char> &change)
{
    const quota_list set = record_at<quota_list>(change, 0);
    if (kept.empty())
        kept.resize(sizeof(quota_head));
    const size_t count = set.count < 0 ? 0 : set.count > QUOTA_REQUEST_ENTRIES ? QUOTA_REQUEST_ENTRIES
                                                                               : static_cast<size_t>(set.count);
    for (size_t i = 0; i < count; ++i) {
        const quota_entry &entry = set.entries[i];
        size_t at = sizeof(quota_head);
        while (at < kept.size() && record_at<quota_entry>(kept, at).channel != entry.channel)
            at += sizeof(quota_entry);
        if (at == kept.size())
            kept.resize(at + sizeof(quota_entry));
        put_record(kept, at, entry);
    }
    quota_head head = {set.enable, static_cast<int32_t>((kept.size() - sizeof(quota_head)) / sizeof(quota_entry))};
    put_record(kept, 0, head);
}

// The switch, and the quotas of the answer's channels that were changed; the
// space used stays the answer's.
static void apply_quotas(int, const std::vector<unsigned char> &kept, std::vector<unsigned char> &answer)
{
    if (answer.size() < sizeof(quota_head))
        return;
    quota_head head = record_at<quota_head>(answer, 0);
    head.enable = record_at<quota_head>(kept, 0).enable;
    put_record(answer, 0, head);
    for (size_t at = sizeof(quota_head); at + sizeof(quota_entry) <= answer.size(); at += sizeof(quota_entry)) {
        quota_entry entry = record_at<quota_entry>(answer, at);
        for (size_t k = sizeof(quota_head); k + sizeof(quota_entry) <= kept.size(); k += sizeof(quota_entry)) {
            const quota_entry changed = record_at<quota_entry>(kept, k);
            if (changed.channel != entry.channel)
                continue;
            entry.video_quota = changed.video_quota;
            entry.picture_quota = changed.picture_quota;
        }
        put_record(answer, at, entry);
    }
}

static disk_info_reply raid_disk(const raid_record &raid)
{
    disk_info_reply d;
    memset(&d, 0, sizeof d);
    d.port = raid.id;
    snprintf(d.vendor, sizeof d.vendor, "RAID%d", raid.level);
    d.state = 1;
    d.bUsable = 1;
    d.totalSize = raid_bytes;
    d.freeSize = raid_bytes;
    d.hddType = DISK_TYPE_RAID;
    d.property = 1;
    d.raid_level = raid.level;
    const int members = raid.sata_cnt < 0 ? 0 : raid.sata_cnt > DISK_RAID_MEMBERS ? DISK_RAID_MEMBERS : raid.sata_cnt;
    d.raid_sata_cnt = members;
    memcpy(d.raid_sata_port, raid.sata_port, sizeof(int32_t) * static_cast<size_t>(members));
    return d;
}

// A created array takes the place of the list's disk of its port or comes
// last; a removed array and a deleted disk leave the list.
static void apply_disk_list(int set_code, const std::vector<unsigned char> &kept, std::vector<unsigned char> &answer)
{
    const int32_t port = record_at<int32_t>(kept, 0);
    std::vector<unsigned char> list;
    for (size_t at = 0; at + sizeof(disk_info_reply) <= answer.size(); at += sizeof(disk_info_reply))
        if (record_at<disk_info_reply>(answer, at).port != port)
            list.insert(list.end(), answer.begin() + static_cast<std::ptrdiff_t>(at),
                        answer.begin() + static_cast<std::ptrdiff_t>(at + sizeof(disk_info_reply)));
    if (set_code == REQ_CREATE_RAID) {
        const disk_info_reply d = raid_disk(record_at<raid_record>(kept, 0));
        const unsigned char *p = reinterpret_cast<const unsigned char *>(&d);
        list.insert(list.end(), p, p + sizeof d);
    }
    answer = std::move(list);
}

// A started backup runs (status 1) from 0 %; a stopped one is idle (0).
static void apply_esata_backup(int, const std::vector<unsigned char> &kept, std::vector<unsigned char> &answer)
{
    if (answer.size() < sizeof(esata_backup_status))
        return;
    esata_backup_status s = record_at<esata_backup_status>(answer, 0);
    const bool stopped = record_at<int32_t>(kept, 0) != 0;
    s.status = stopped ? 0 : 1;
    if (!stopped)
        s.percent = 0.0f;
    put_record(answer, 0, s);
}

static std::vector<keep_row> recorder_rows()
{
    return {
        keep_whole<recycle_mode>(REQ_SET_RECYCLE, REQ_GET_RECYCLE, KEEP_NO_KEY, {KEEP_SAME_TAIL(recycle_mode, mode)},
                                 KEEP_NO_KEY),
        keep_applied<quota_list>(REQ_SET_QUOTA, REQ_GET_QUOTA, apply_quotas, merge_quotas),
        keep_list<raid_record>(REQ_CREATE_RAID, REQ_GET_DISKS, KEEP_INT(raid_record, id), apply_disk_list),
        keep_list<raid_record>(REQ_REMOVE_RAID, REQ_GET_DISKS, KEEP_INT(raid_record, id), apply_disk_list),
        keep_list<int32_t>(REQ_DEL_DISK, REQ_GET_DISKS, first_int, apply_disk_list),
        keep_applied<int32_t>(REQ_SET_ESATA_BACKUP, REQ_GET_ESATA_BACKUP_STATUS, apply_esata_backup),
        // Kept by the session's channel and id, which the read asks by.
        keep_fields<transcoding_set_req>(REQ_SET_TRANSCODING, REQ_GET_TRANSCODING,
                                         KEEP_BYTES(0, offsetof(transcoding_set_req, trancodingmode)),
                                         {{offsetof(transcoding_set_req, trancodingmode),
                                           offsetof(transcoding_state_reply, state), sizeof(int32_t)}},
                                         KEEP_BYTES(0, sizeof(transcoding_get_req))),
    };
}

static_assert(offsetof(transcoding_set_req, trancodingmode) == sizeof(transcoding_get_req),
              "a session's channel and id lead both transcoding requests");

const std::vector<keep_row> &keep_rows_recorder()
{
    static const std::vector<keep_row> rows = recorder_rows();
    return rows;
}
