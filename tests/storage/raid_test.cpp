// RAID arrays and the RAID mode switch.
#include "storage_fixture.h"

#include <string>
#include <vector>

namespace {

using Raid = StorageTest;

raid_record array_of(int id, int level, int count, std::vector<int32_t> members)
{
    // The count is given apart from the members because the page forwards the two independently; a
    // case may ask for three disks and name two.
    raid_record r;
    memset(&r, 0, sizeof r);
    r.id = id;
    r.enable = 1;
    r.level = level;
    r.sata_cnt = count;
    for (size_t i = 0; i < members.size(); ++i)
        r.sata_port[i] = members[i];
    return r;
}

TEST_F(Raid, CreateSendsTheMembersOfTheMasksLowBits)
{
    // Mask 22 is binary 10110, so bits 1, 2 and 4 give ports {1, 2, 4}. Ids 10, 12 and 15 go
    // through, while 9 and 16 are refused, as are a negative level and a missing enable, sata_cnt
    // or sata_port.
    struct Case {
        std::string body;
        bool sent;
        raid_record want;
    } cases[] = {
        {R"({"id":10,"enable":1,"level":5,"sata_cnt":3,"sata_port":22})", true, array_of(10, 5, 3, {1, 2, 4})},
        // Bit 20 names no port; the count goes as the page sent it.
        {R"({"id":15,"enable":1,"level":1,"sata_cnt":3,"sata_port":1048582})", true, array_of(15, 1, 3, {1, 2})},
        {R"({"id":12,"enable":1,"level":0,"sata_cnt":16,"sata_port":65535})", true,
         array_of(12, 0, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})},
        {R"({"id":16,"enable":1,"level":5,"sata_cnt":3,"sata_port":22})", false, {}},
        {R"({"id":9,"enable":1,"level":5,"sata_cnt":3,"sata_port":22})", false, {}},
        {R"({"id":10,"level":5,"sata_cnt":3,"sata_port":22})", false, {}},
        {R"({"id":10,"enable":1,"level":-1,"sata_cnt":3,"sata_port":22})", false, {}},
        {R"({"id":10,"enable":1,"level":5,"sata_port":22})", false, {}},
        {R"({"id":10,"enable":1,"level":5,"sata_cnt":3})", false, {}},
        {"id=10", false, {}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_CREATE_RAID, int_reply(0))));
        // A refused body gets no output at all, not even the header, which tells it apart from a
        // daemon's error.
        EXPECT_EQ(c.sent ? TEXT_HEADER "OK" : "", run(page_post("/6104", c.body)).out) << c.body;
        std::vector<JournalEntry> j = new_requests();
        // Asserted rather than expected, because j[0] is read next and must exist.
        ASSERT_EQ(c.sent ? 1u : 0u, j.size()) << c.body;
        if (c.sent) {
            raid_record got = journal_record<raid_record>(j[0]);
            EXPECT_EQ(0, memcmp(&c.want, &got, sizeof got)) << c.body;
        }
    }
}

TEST_F(Raid, RemoveTakesIdsUpToSixteen)
{
    struct Case {
        const char *body;
        int32_t id;   // 0: nothing sent
    } cases[] = {{"16", 16}, {"10", 10}, {"9", 0}, {"17", 0}, {"x", 0}, {"", 0}};
    for (const Case &c : cases) {
        // The scripted result 3 is nonzero, so an accepted id shows as Error while a refused one
        // still shows as empty output.
        ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_REMOVE_RAID, int_reply(3))));
        EXPECT_EQ(c.id ? TEXT_HEADER "Error" : "", run(page_post("/6105", c.body)).out) << c.body;
        std::vector<JournalEntry> j = new_requests();
        ASSERT_EQ(c.id ? 1u : 0u, j.size()) << c.body;
        if (c.id) {
            // Removal sends a full raid_record in which the id alone is set; the comparison fails
            // if another field is filled.
            raid_record only_id;
            memset(&only_id, 0, sizeof only_id);
            only_id.id = c.id;
            raid_record got = journal_record<raid_record>(j[0]);
            EXPECT_EQ(0, memcmp(&only_id, &got, sizeof got));
        }
    }
    // With no reply the page gives TEXT_ERROR, a different text from the one for a nonzero result.
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_REMOVE_RAID)));
    EXPECT_EQ(TEXT_ERROR, run(page_post("/6105", "11")).out);
}

TEST_F(Raid, HotSpareAndRebuildForwardThePorts)
{
    // hotflag 2 sets the spare; 0 or a missing flag clears it. The port travels as sent, 99
    // included, and missing rebuild ports become 0.
    struct Case {
        const char *path, *body;
        int code;
        Bytes payload;
    } cases[] = {
        {"/6106", R"({"port":7,"hotflag":2})", REQ_SET_HOT_SPARE, int_reply(7)},
        {"/6106", R"({"port":7,"hotflag":0})", REQ_CLEAR_HOT_SPARE, int_reply(7)},
        {"/6106", R"({"port":99})", REQ_CLEAR_HOT_SPARE, int_reply(99)},
        {"/6107", R"({"diskport":3,"raidport":11})", REQ_REBUILD_RAID, record_bytes(raid_rebuild_req{3, 11})},
        {"/6107", R"({})", REQ_REBUILD_RAID, record_bytes(raid_rebuild_req{0, 0})},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(daemon.start());
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post(c.path, c.body)).out) << c.body;
        std::vector<JournalEntry> j = new_requests();
        ASSERT_EQ(1u, j.size()) << c.body;
        EXPECT_EQ(c.code, j[0].code) << c.body;
        EXPECT_EQ(c.payload, j[0].payload) << c.body;
    }
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_REBUILD_RAID, int_reply(-2))));
    EXPECT_EQ(TEXT_HEADER "Error", run(page_post("/6107", R"({"diskport":3,"raidport":11})")).out);
    EXPECT_EQ("", run(page_post("/6106", "port=1")).out);
}

TEST_F(Raid, ModeIsZeroOrOne)
{
    EXPECT_EQ(TEXT_HEADER "0", run(page_get("/6108")).out);
    struct Case {
        const char *body;
        const char *stored;   // nullptr: no answer, nothing stored
    } cases[] = {{"1", "1"}, {"5", "0"}, {"1", "1"}, {"-3", "0"}, {"x", nullptr}, {"", nullptr}};
    for (const Case &c : cases) {
        // Seeding 7, a value the page does not store itself, shows whether a body was refused: 7
        // stays after x, while 5 turns it into 0.
        db.param("raidmode", 7);
        EXPECT_EQ(c.stored ? TEXT_HEADER "OK" : "", run(page_post("/6109", c.body)).out) << c.body;
        EXPECT_EQ(c.stored ? c.stored : "7", db.param("raidmode").value_or("")) << c.body;
    }
    db.param("raidmode", 1);
    EXPECT_EQ(TEXT_HEADER "1", run(page_get("/6108")).out);
}

} // namespace
