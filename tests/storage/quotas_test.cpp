// Disk groups and recording quotas.
#include "storage_fixture.h"

#include <string>
#include <vector>

namespace {

using Groups = StorageTest;

group group_row(int id, const std::string &name, const std::string &channels)
{
    // Zeroed before it is filled, so that the unused tails of the texts are equal when whole
    // records are compared with memcmp.
    group g;
    memset(&g, 0, sizeof g);
    g.id = id;
    snprintf(g.name, sizeof g.name, "%s", name.c_str());
    snprintf(g.channels, sizeof g.channels, "%s", channels.c_str());
    return g;
}

TEST_F(Groups, SendsEachListedGroupWithItsStoredIdAndName)
{
    // The channel text "stored" can never be mistaken for a posted mask, so it shows whether a
    // mask came from the body or from the row.
    for (int i = 0; i < GROUP_ROWS; ++i)
        db.record("group", i, group_row(i, "group" + std::to_string(i), "stored"));
    // A mode request is sent only when the mode differs from the stored one, and it goes first.
    // Then follows one request per listed group and a single one to say that the groups changed.
    // Switching off sends the mode alone, even when the body lists channels.
    struct Case {
        const char *what;
        int stored_mode;
        std::string body;
        std::vector<int> codes;
        std::string mode_after;
    } cases[] = {
        {"mode already on", 1, R"({"group_enable":1,"channel":["1100","0011"]})",
         {REQ_SET_GROUP, REQ_SET_GROUP, REQ_GROUPS_CHANGED}, "1"},
        {"mode switched on", 0, R"({"group_enable":2,"channel":["1"]})",
         {REQ_SET_GROUP_MODE, REQ_SET_GROUP, REQ_GROUPS_CHANGED}, "2"},
        {"mode switched off", 1, R"({"group_enable":0,"channel":["1"]})", {REQ_SET_GROUP_MODE}, "0"},
        {"no key is off", 1, R"({})", {REQ_SET_GROUP_MODE}, "0"},
    };
    for (const Case &c : cases) {
        db.param("group_mode", c.stored_mode);
        ASSERT_TRUE(daemon.start());
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6210", c.body)).out) << c.what;
        std::vector<JournalEntry> j = new_requests();
        EXPECT_EQ(c.codes, journal_codes(j)) << c.what;
        EXPECT_EQ(c.mode_after, db.param("group_mode").value_or("")) << c.what;
        // With a mode request in front, the number sent to the daemon must match the mode that
        // ends up in the database. In the first case the mode is unchanged and j[0] is a group
        // request instead.
        if (j[0].code == REQ_SET_GROUP_MODE) {
            EXPECT_EQ(std::stoi(c.mode_after), journal_record<int32_t>(j[0])) << c.what;
        }
    }
    // The first case once more, with the groups' payloads.
    db.param("group_mode", 1);
    ASSERT_TRUE(daemon.start());
    // Six characters too many: the second group is expected to carry the first 64.
    const std::string long_mask(70, '1');
    run(page_post("/6210", "{\"group_enable\":1,\"channel\":[\"1100\",\"" + long_mask + "\"]}"));
    std::vector<JournalEntry> j = sent(new_requests(), REQ_SET_GROUP);
    ASSERT_EQ(2u, j.size());
    group first = journal_record<group>(j[0]), second = journal_record<group>(j[1]);
    // The position in the posted list picks the group. Entry 0 takes its id and name from row 0
    // and only its channels from the body.
    group want = group_row(0, "group0", "1100");
    EXPECT_EQ(0, memcmp(&want, &first, sizeof want));
    want = group_row(1, "group1", std::string(64, '1'));
    EXPECT_EQ(0, memcmp(&want, &second, sizeof want));
    // The page leaves the rows to the daemon.
    EXPECT_STREQ("stored", db.read<group>("group", 0)->channels);
    EXPECT_EQ("", run(page_post("/6210", "group_enable=1")).out);
}

using Quotas = StorageTest;

std::string quota_entry_json(int channel)
{
    // The quotas are derived from the channel so that mixed-up entries show: channel 5 gives 105
    // for video and 5 for pictures. The used amount of 9 is there to be ignored.
    return "{\"channel\":" + std::to_string(channel) + ",\"video_quota\":" + std::to_string(100 + channel) +
           ",\"picture_quota\":" + std::to_string(channel) + ",\"video_used\":9}";
}

TEST_F(Quotas, SetSendsAtMostSixteenEntries)
{
    std::string list;
    // Twenty entries are four more than the request takes. The comma goes in front of every entry
    // but the first.
    for (int i = 0; i < 20; ++i)
        list += std::string(i ? "," : "") + quota_entry_json(i);
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_SET_QUOTA, int_reply(0))));
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6209", "{\"enable\":1,\"quota_array\":[" + list + "]}")).out);
    quota_list q = journal_record<quota_list>(new_requests()[0]);
    EXPECT_EQ(1, q.enable);
    EXPECT_EQ(16, q.count);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(i, q.entries[i].channel);
        EXPECT_EQ(100 + i, q.entries[i].video_quota);
        EXPECT_EQ(i, q.entries[i].picture_quota);
        // The posted 9 must not be passed on. The used amount stays 0 in the request.
        EXPECT_EQ(0, q.entries[i].video_used);
    }

    // A channel beyond the 64 is not wrapped into channel 0's byte.
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_SET_QUOTA, int_reply(5))));
    // A reply other than 0, here 5, makes the answer "Error". Of the four entries, channel 256,
    // which would become 0 in a byte, channel -1 and the one without a channel are dropped.
    // Channel 63, the last valid one, moves into the first slot.
    EXPECT_EQ(TEXT_HEADER "Error",
              run(page_post("/6209", "{\"enable\":0,\"quota_array\":[" + quota_entry_json(256) + "," +
                                         quota_entry_json(-1) + ",{\"video_quota\":3}," +
                                         quota_entry_json(63) + "]}"))
                  .out);
    q = journal_record<quota_list>(new_requests()[0]);
    EXPECT_EQ(1, q.count);
    EXPECT_EQ(63, q.entries[0].channel);

    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_SET_QUOTA, int_reply(0))));
    // A missing list is allowed and sends a count of 0, whereas the missing "enable" tried below
    // ends the page with no output.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6209", R"({"enable":1})")).out);
    EXPECT_EQ(0, journal_record<quota_list>(new_requests()[0]).count);
    for (const char *body : {R"({"quota_array":[]})", "enable=1"})
        EXPECT_EQ("", run(page_post("/6209", body)).out) << body;
}

TEST_F(Quotas, GetPrintsTheWholeEntriesAndTheGroups)
{
    group g = group_row(0, "g", "1010");
    db.record("group", 0, g);
    db.record("disk", 1, share_row(1, 1, "", ""));
    disk zero = share_row(0, 1, "", "");
    zero.group = 6;
    db.record("disk", 0, zero);   // listed nowhere: position i is port i + 1
    disk second = share_row(3, DISK_TYPE_NFS, "a", "/d");
    // Stored groups count from 0 and are printed from 1, so this 4 appears as 5 in the third place
    // of the disk list.
    second.group = 4;
    db.record("disk", 3, second);
    disk off = share_row(4, 1, "", "");
    // A disabled disk prints 0 whatever its group is. If the flag were ignored, group 2 would show
    // as 3 in the fourth place.
    off.enable = 0;
    off.group = 2;
    db.record("disk", 4, off);
    db.param("max_cameras", 16);
    db.param("group_mode", 1);
    // The head claims 3 entries; 2 whole ones and half of a third follow.
    std::vector<unsigned char> reply = record_bytes(quota_head{1, 3});
    // The used amounts differ by channel, 45 and 49 for video, so an entry read from the wrong
    // offset would show in the output.
    for (uint8_t ch : {5, 9}) {
        quota_entry e;
        memset(&e, 0, sizeof e);
        e.channel = ch;
        e.video_quota = 100;
        e.picture_quota = 10;
        e.video_used = 40 + ch;
        e.picture_used = ch;
        Bytes b = record_bytes(e);
        reply.insert(reply.end(), b.begin(), b.end());
    }
    // These bytes are too few for an entry. A page that trusted the claimed count of 3 would print
    // a third object from them and whatever lies behind.
    reply.insert(reply.end(), 10, 0x33);
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_QUOTA, reply)));
    // The first three ports: port 1 in the first group, port 2 without an enabled disk, and port 3
    // in the fifth group. The loops below fill up the rest, with empty masks for the other groups
    // and 0 for the remaining ports.
    std::string channels = "\"1010\"", disks = "1, 0, 5";
    for (int i = 1; i < GROUP_ROWS; ++i)
        channels += ", \"\"";
    for (int i = 3; i < DISK_PORTS; ++i)
        disks += ", 0";
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 1, \"quota_array\": [ "
                          "{ \"channel\": 5, \"video_used\": 45, \"video_quota\": 100, \"picture_used\": 5, \"picture_quota\": 10 }, "
                          "{ \"channel\": 9, \"video_used\": 49, \"video_quota\": 100, \"picture_used\": 9, \"picture_quota\": 10 } ], "
                          "\"channel\": [ " + channels + " ], \"disk\": [ " + disks +
                          " ], \"max_chan\": 16, \"group_enable\": 1 }",
              run(page_get("/6208")).out);
}

TEST_F(Quotas, CountsBeyondTheReplyOrBelowZeroPrintWhatIsThere)
{
    // The smaller of the claimed count and the whole entries present is printed, and a negative
    // count is taken as 0. So a claim of 5 with one entry prints 1, and a claim of 1 with two
    // entries also prints 1.
    struct Case {
        int32_t count;
        size_t entries;   // whole entries in the reply
        size_t printed;
    } cases[] = {{5, 1, 1}, {0, 2, 0}, {-4, 2, 0}, {1, 2, 1}};
    for (const Case &c : cases) {
        Bytes reply = record_bytes(quota_head{0, c.count});
        // Adds the entries as zero bytes, since only their number matters here.
        reply.resize(reply.size() + c.entries * sizeof(quota_entry), 0);
        ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_QUOTA, reply)));
        CgiResult r = run(page_get("/6208"));
        JsonPtr page = page_json(r);
        // Stops here with the raw output if the answer is not valid JSON, because the lookup below
        // needs an object.
        ASSERT_TRUE(page) << r.out;
        // This pointer is only borrowed from the page object. It must not be released separately
        // and is valid only as long as the page lives.
        json_object *list = nullptr;
        ASSERT_TRUE(json_object_object_get_ex(page.get(), "quota_array", &list));
        EXPECT_EQ(c.printed, json_object_array_length(list)) << c.count;
        daemon.stop();
    }
}

} // namespace
