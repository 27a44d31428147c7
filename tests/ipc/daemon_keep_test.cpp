// What the daemon keeps of the changes it is sent: every row of its table is
// set, then read back, against the running daemon.
#include "camera_feature_records.h"
#include "camera_records.h"
#include "ipc_fixture.h"
#include "keep.h"
#include "kxdb.h"
#include "kxsocket.h"
#include "playback_records.h"
#include "req_codes.h"
#include "storage_records.h"
#include "sysroot.h"
#include "video_records.h"

#include <cstring>
#include <set>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// One connection to the daemon, requests and replies as raw frames. The
// daemon answers a connection's requests in order, so a read after a change
// sees it, and a change sent as a notice needs no wait.
class RawLink {
public:
    RawLink()
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr;
        memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        const std::string path = sysroot_path("/var/run/kxsocket");
        memcpy(addr.sun_path, path.c_str(), std::min(path.size(), sizeof addr.sun_path - 1));
        connected_ = connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        // A daemon that never answers fails the read instead of hanging the test.
        timeval limit = {10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~RawLink() { close(fd_); }
    bool connected() const { return connected_; }

    void send(int code, const Bytes &payload)
    {
        ASSERT_EQ(0, kx_frame_write(fd_, KX_KIND_REQUEST, ++seq_, static_cast<uint32_t>(code), 0, payload.data(),
                                    static_cast<uint32_t>(payload.size())));
    }

    // The payload of the next frame of `code`'s reply; the answers of the
    // changes before it are passed over.
    Bytes ask(int code, const Bytes &payload)
    {
        send(code, payload);
        uint32_t header[KX_HDR_WORDS];
        Bytes reply;
        while (kx_frame_read(fd_, header, reply) == 1)
            if (header[KX_HDR_CODE] == static_cast<uint32_t>(req_reply_code(code)))
                return reply;
        ADD_FAILURE() << "no answer to " << code;
        return {};
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    uint32_t seq_ = 0;
};

const int32_t kept_a = 5;
const int32_t kept_b = 9;
const int32_t untouched = 6;
const char *const camera_address = "10.1.1.5";

void put_int(Bytes &b, size_t at, int32_t v)
{
    memcpy(b.data() + at, &v, sizeof v);
}

// The key of `channel` written into a payload as the row's key says; a
// change names channels kept_a and kept_b where its key can.
void put_key(Bytes &b, const keep_key &key, bool change, int32_t channel)
{
    switch (key.kind) {
    case KEY_NONE:
    case KEY_BYTES:
        break;
    case KEY_INT:
        put_int(b, key.at, channel);
        break;
    case KEY_MASK: {
        const uint64_t mask = (uint64_t{1} << kept_a) | (uint64_t{1} << kept_b);
        memcpy(b.data() + key.at, &mask, sizeof mask);
        break;
    }
    case KEY_FLAGS:
        memset(b.data() + key.at, '0', 64);
        b[key.at + kept_a] = '1';
        b[key.at + kept_b] = '1';
        break;
    case KEY_LIST:
        for (size_t i = 0; i < 64; ++i)
            put_int(b, key.at + 4 * i, i == 0 ? kept_a : i == 1 ? kept_b : -1);
        if (key.count_at != KEEP_NOWHERE)
            put_int(b, key.count_at, 2);
        break;
    case KEY_TEXT:
        memset(b.data() + key.at, 0, key.size);
        if (change || channel != untouched)
            memcpy(b.data() + key.at, camera_address, strlen(camera_address));
        break;
    }
}

bool names_two_channels(const keep_key &key)
{
    return key.kind == KEY_MASK || key.kind == KEY_FLAGS || key.kind == KEY_LIST;
}

// The size a read's request has on the pages; most send the key alone.
size_t read_size(const keep_row &row)
{
    switch (row.get_code) {
    case REQ_GET_IPC_PARAM:
        return sizeof(camera_http_param_req);
    case REQ_CHECK_FISHEYE_INFO:
        return sizeof(fisheye_camera);
    case REQ_GET_TRANSCODING:
        return sizeof(transcoding_get_req);
    case REQ_GET_EVENT_STREAM:
        return sizeof(event_stream_req);
    }
    return row.get_key.kind == KEY_NONE ? 0 : row.get_key.at + 4;
}

// A change whose every byte differs from its neighbours and is no part of a
// -1 word, with its key and form in place.
Bytes change_of(const keep_row &row)
{
    Bytes b(row.set_size);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<unsigned char>(0x20 + (i * 37 + static_cast<size_t>(row.set_code)) % 0x5d);
    put_key(b, row.set_key, true, kept_a);
    if (row.only_at != KEEP_NOWHERE)
        put_int(b, row.only_at, row.only_value);
    return b;
}

// The read of `channel`: for a key of raw bytes, the change's own bytes.
Bytes read_of(const keep_row &row, const Bytes &change, int32_t channel)
{
    Bytes b(read_size(row));
    if (row.get_key.kind == KEY_BYTES) {
        if (channel != untouched)
            memcpy(b.data() + row.get_key.at, change.data() + row.set_key.at, row.get_key.size);
        return b;
    }
    put_key(b, row.get_key, false, channel);
    return b;
}

// The answer after the change: the spans hold the change's bytes, every
// other byte is the built-in answer's.
Bytes expected_answer(const keep_row &row, const Bytes &change, Bytes before)
{
    for (const keep_span &s : row.spans)
        memcpy(before.data() + s.to, change.data() + s.from, s.size);
    return before;
}

std::string row_name(const keep_row &row)
{
    return std::to_string(row.set_code) + " -> " + std::to_string(row.get_code);
}

using DaemonKeeps = IpcTest;

// The rows whose answer a function changes: they have cases of their own below.
const std::set<int> own_cases = {REQ_SET_QUOTA, REQ_CREATE_RAID, REQ_REMOVE_RAID, REQ_DEL_DISK,
                                 REQ_SET_ESATA_BACKUP};

TEST_F(DaemonKeeps, EveryRowIsReadBackAfterItsChange)
{
    enter();
    ASSERT_TRUE(daemon.start());
    RawLink link;
    ASSERT_TRUE(link.connected());
    for (const keep_row &row : keep_rows()) {
        SCOPED_TRACE(row_name(row));
        if (row.apply) {
            EXPECT_EQ(1u, own_cases.count(row.set_code)) << "a row changed by a function needs its own case";
            continue;
        }
        ASSERT_FALSE(row.spans.empty());
        const Bytes change = change_of(row);
        std::vector<int32_t> channels = {kept_a};
        if (names_two_channels(row.set_key))
            channels.push_back(kept_b);
        std::vector<Bytes> before;
        for (int32_t ch : channels)
            before.push_back(link.ask(row.get_code, read_of(row, change, ch)));
        const Bytes other_before = link.ask(row.get_code, read_of(row, change, untouched));
        ASSERT_FALSE(other_before.empty());

        link.send(row.set_code, change);
        for (size_t i = 0; i < channels.size(); ++i) {
            ASSERT_FALSE(before[i].empty());
            EXPECT_EQ(expected_answer(row, change, before[i]),
                      link.ask(row.get_code, read_of(row, change, channels[i])))
                << "channel " << channels[i];
        }
        if (row.set_key.kind != KEY_NONE) {
            EXPECT_EQ(other_before, link.ask(row.get_code, read_of(row, change, untouched)));
        }
    }
}

TEST_F(DaemonKeeps, WhatIsNotTheReadsRecordIsNotKept)
{
    enter();
    ASSERT_TRUE(daemon.start());
    RawLink link;
    ASSERT_TRUE(link.connected());
    for (const keep_row &row : keep_rows()) {
        if (row.apply || row.set_key.kind == KEY_BYTES)
            continue;
        SCOPED_TRACE(row_name(row));
        const Bytes change = change_of(row);
        const Bytes read = read_of(row, change, kept_a);
        const Bytes before = link.ask(row.get_code, read);
        // A payload of another size, and a change of another form.
        Bytes longer = change;
        longer.push_back(0);
        link.send(row.set_code, longer);
        if (row.only_at != KEEP_NOWHERE) {
            Bytes other_form = change;
            put_int(other_form, row.only_at, row.only_value + 1);
            link.send(row.set_code, other_form);
        }
        EXPECT_EQ(before, link.ask(row.get_code, read));
    }
}

// A stream value of -1 keeps the camera's, also what an earlier change set.
TEST_F(DaemonKeeps, StreamChangesKeepWhatTheySendAsMinusOne)
{
    enter();
    ASSERT_TRUE(daemon.start());
    RawLink link;
    ASSERT_TRUE(link.connected());
    stream_params_req set;
    memset(&set, 0xff, sizeof set);
    memset(set.channels, '0', 64);
    set.channels[3] = '1';
    set.mainBitrate = 2048;
    link.send(REQ_SET_STREAM_PARAMS, record_bytes(set));
    set.mainBitrate = -1;
    set.mainFramerate = 12;
    link.send(REQ_SET_STREAM_PARAMS, record_bytes(set));
    const Bytes answer = link.ask(REQ_GET_STREAM_PARAMS, record_bytes(int32_t{3}));
    ASSERT_EQ(sizeof(stream_params_reply), answer.size());
    stream_params_reply r;
    memcpy(&r, answer.data(), sizeof r);
    EXPECT_EQ(2048, r.main.bitrate);
    EXPECT_EQ(12, r.main.framerate);
    EXPECT_EQ(2560, r.main.width);   // never sent
    EXPECT_EQ(512, r.sub.bitrate);
}

std::vector<quota_entry> quota_entries(const Bytes &answer, quota_head &head)
{
    memcpy(&head, answer.data(), sizeof head);
    std::vector<quota_entry> entries((answer.size() - sizeof head) / sizeof(quota_entry));
    memcpy(entries.data(), answer.data() + sizeof head, entries.size() * sizeof(quota_entry));
    return entries;
}

// Quotas merge by channel: a later change of other channels keeps the
// earlier ones; the space used stays the daemon's.
TEST_F(DaemonKeeps, QuotasMergeByChannel)
{
    enter();
    ASSERT_TRUE(daemon.start());
    RawLink link;
    ASSERT_TRUE(link.connected());
    quota_head head;
    const std::vector<quota_entry> before = quota_entries(link.ask(REQ_GET_QUOTA, {}), head);
    ASSERT_EQ(1, head.enable);
    ASSERT_GT(before.size(), 4u);

    quota_list set;
    memset(&set, 0, sizeof set);
    set.count = 2;
    set.entries[0] = quota_entry{2, {}, 300, 30, 0, 0};
    set.entries[1] = quota_entry{3, {}, 400, 40, 0, 0};
    link.send(REQ_SET_QUOTA, record_bytes(set));
    set.enable = 0;
    set.count = 1;
    set.entries[0] = quota_entry{3, {}, 500, 50, 0, 0};
    link.send(REQ_SET_QUOTA, record_bytes(set));

    const std::vector<quota_entry> after = quota_entries(link.ask(REQ_GET_QUOTA, {}), head);
    EXPECT_EQ(0, head.enable);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < after.size(); ++i) {
        const int video = i == 2 ? 300 : i == 3 ? 500 : before[i].video_quota;
        const int picture = i == 2 ? 30 : i == 3 ? 50 : before[i].picture_quota;
        EXPECT_EQ(video, after[i].video_quota) << i;
        EXPECT_EQ(picture, after[i].picture_quota) << i;
        EXPECT_EQ(before[i].video_used, after[i].video_used) << i;
    }
}

std::vector<disk_info_reply> disks(RawLink &link)
{
    const Bytes answer = link.ask(REQ_GET_DISKS, {});
    std::vector<disk_info_reply> list(answer.size() / sizeof(disk_info_reply));
    memcpy(list.data(), answer.data(), list.size() * sizeof(disk_info_reply));
    return list;
}

std::vector<int> ports(const std::vector<disk_info_reply> &list)
{
    std::vector<int> out;
    for (const disk_info_reply &d : list)
        out.push_back(d.port);
    return out;
}

// Arrays are added and removed, deleted disks leave the list, and the
// newest change of a port counts.
TEST_F(DaemonKeeps, DiskListFollowsArraysAndDeletions)
{
    enter();
    ASSERT_TRUE(daemon.start());
    RawLink link;
    ASSERT_TRUE(link.connected());
    ASSERT_EQ((std::vector<int>{1, 2, 10}), ports(disks(link)));

    raid_record raid;
    memset(&raid, 0, sizeof raid);
    raid.id = 11;
    raid.enable = 1;
    raid.level = 5;
    raid.sata_cnt = 3;
    raid.sata_port[0] = 5;
    raid.sata_port[1] = 6;
    raid.sata_port[2] = 7;
    link.send(REQ_CREATE_RAID, record_bytes(raid));
    link.send(REQ_DEL_DISK, record_bytes(int32_t{2}));
    raid_record removal;
    memset(&removal, 0, sizeof removal);
    removal.id = 10;
    link.send(REQ_REMOVE_RAID, record_bytes(removal));
    std::vector<disk_info_reply> list = disks(link);
    ASSERT_EQ((std::vector<int>{1, 11}), ports(list));
    EXPECT_EQ(DISK_TYPE_RAID, list[1].hddType);
    EXPECT_EQ(5, list[1].raid_level);
    EXPECT_EQ(3, list[1].raid_sata_cnt);
    EXPECT_EQ(7, list[1].raid_sata_port[2]);
    EXPECT_STREQ("RAID5", list[1].vendor);

    // Created again after its removal, the array is back.
    raid.id = 10;
    link.send(REQ_CREATE_RAID, record_bytes(raid));
    removal.id = 11;
    link.send(REQ_REMOVE_RAID, record_bytes(removal));
    EXPECT_EQ((std::vector<int>{1, 10}), ports(disks(link)));
}

TEST_F(DaemonKeeps, EsataBackupRunsOnceStartedAndIdlesOnceStopped)
{
    enter();
    ASSERT_TRUE(daemon.start());
    RawLink link;
    ASSERT_TRUE(link.connected());
    auto status = [&] {
        esata_backup_status s;
        memset(&s, 0, sizeof s);
        const Bytes answer = link.ask(REQ_GET_ESATA_BACKUP_STATUS, {});
        memcpy(&s, answer.data(), std::min(answer.size(), sizeof s));
        return s;
    };
    const esata_backup_status idle = status();
    link.send(REQ_SET_ESATA_BACKUP, record_bytes(int32_t{0}));
    const esata_backup_status running = status();
    EXPECT_EQ(1, running.status);
    EXPECT_EQ(0.0f, running.percent);
    EXPECT_STREQ(idle.last_time, running.last_time);
    link.send(REQ_SET_ESATA_BACKUP, record_bytes(int32_t{1}));
    EXPECT_EQ(0, status().status);
}

// A script entry takes the place of keeping: a scripted change is not kept,
// a scripted read answers the script.
TEST_F(DaemonKeeps, AScriptEntryTakesThePlaceOfKeeping)
{
    enter();
    const recycle_mode scripted = {7, 7};
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_SET_QUOTA, record_bytes(int32_t{0}))
                                 .reply_record(REQ_GET_RECYCLE, scripted)));
    RawLink link;
    ASSERT_TRUE(link.connected());
    const Bytes before = link.ask(REQ_GET_QUOTA, {});
    quota_list set;
    memset(&set, 0, sizeof set);
    set.count = 1;
    set.entries[0] = quota_entry{0, {}, 1, 1, 0, 0};
    link.send(REQ_SET_QUOTA, record_bytes(set));
    EXPECT_EQ(before, link.ask(REQ_GET_QUOTA, {}));

    link.send(REQ_SET_RECYCLE, record_bytes(recycle_mode{0, 1}));
    EXPECT_EQ(record_bytes(scripted), link.ask(REQ_GET_RECYCLE, record_bytes(int32_t{0})));
}

} // namespace
