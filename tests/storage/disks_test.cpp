// The disk list, disk properties, formatting, the recycling mode, S.M.A.R.T.
// and disk deletion.
#include "storage_fixture.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using DiskList = StorageTest;

// Sizes arrive in bytes and are printed in units of 1048576, rounded down. The raw output is
// compared, so names, order and spacing are all fixed.
TEST_F(DiskList, ALocalDiskPrintsAllItsMembersInOrder)
{
    disk_info_reply d = reported_disk(1, 1, 2000398934016ull);
    snprintf(d.vendor, sizeof d.vendor, "ST2000");
    // Three units and five bytes, which must print as 3. The five bytes also shorten the free
    // size, whose remainder is dropped in the same way: 1907726.
    d.usedSize = 1048576ull * 3 + 5;
    d.freeSize = 2000398934016ull - d.usedSize;
    d.group = 2;
    d.property = 1;
    // The daemon does report a password, but the page has to print the member empty.
    snprintf(d.password, sizeof d.password, "never shown");
    // This value comes from the database and not from the daemon's record.
    db.param("esata_type", 1);
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_DISKS, d)));
    EXPECT_EQ(JSON_HEADER "{ \"resultString\": \"OK\", \"esataType\": 1, \"HDD\": [ { \"portId\": 1, "
                          "\"vendorName\": \"ST2000\", \"address\": \"\", \"directory\": \"\", "
                          "\"totalSize\": 1907729, \"usedSize\": 3, \"freeSize\": 1907726, \"hddType\": 1, "
                          "\"state\": 1, \"group\": 2, \"property\": 1, \"bUsable\": 1, \"raid_id\": 1, "
                          "\"raid_level\": 0, \"raid_state\": 0, \"raid_progress\": 0, \"raid_sata_cnt\": 0, "
                          "\"raid_task\": 0, \"userName\": \"\", \"password\": \"\", \"raid_sata_port\": 0 } ], "
                          "\"maxDiskNum\": 36 }",
              run(page_get("/6100")).out);
}

TEST_F(DiskList, MergesTheDaemonsDisksWithTheConfiguredRows)
{
    // The slash and 99 letters make a path of 100 characters, which must come through the row and
    // the page uncut.
    const std::string long_dir = "/" + std::string(99, 'd');
    // Port 40 is above the 36 disks the page knows and must be dropped. Port 1 appears twice, to
    // show that the later record wins.
    std::vector<disk_info_reply> list = {reported_disk(1), reported_disk(2, DISK_TYPE_RAID),
                                         reported_disk(5, DISK_TYPE_NFS), reported_disk(40),
                                         reported_disk(1)};
    list[0].state = 7;   // replaced by the later record of port 1
    // The expected output shows this value under "raid_task".
    list[1].raid_progress = 42;
    // The first three ports count and are packed into one number as bits: ports 1 and 2 give 2 + 4
    // = 6. Port 35 adds nothing to it, and the fourth entry would add 16 if the count were
    // ignored.
    list[1].raid_sata_cnt = 3;
    list[1].raid_sata_port[0] = 1;
    list[1].raid_sata_port[1] = 2;
    list[1].raid_sata_port[2] = 35;
    list[1].raid_sata_port[3] = 4;   // beyond the count
    // The daemon's own texts for share 5 are set so that they can lose: for a network share, the
    // user, address and directory of the stored row replace them.
    snprintf(list[2].userName, sizeof list[2].userName, "daemon");
    snprintf(list[2].address, sizeof list[2].address, "10.0.0.1");
    // The daemon does not report port 3, so the entry is made from the row alone and shows state
    // 2. The user name has an at sign and a space to show that it is percent-encoded.
    db.record("disk", 3, share_row(3, DISK_TYPE_SMB, "10.0.0.3", long_dir, "u@x y", "pw3"));
    db.record("disk", 5, share_row(5, DISK_TYPE_NFS, "10.0.0.5", "/five", "rowuser", "pw5"));
    // Disabled, so it must not be listed although the row is otherwise complete.
    disk off = share_row(6, DISK_TYPE_NFS, "10.0.0.6", "/six");
    off.enable = 0;
    db.record("disk", 6, off);
    // Row 0 is stored (the property page may write it) but no list shows it.
    db.record("disk", 0, share_row(0, DISK_TYPE_NFS, "10.0.0.0", "/zero"));
    // A configured local disk the daemon reports keeps the daemon's texts.
    disk local = share_row(1, 1, "row", "/row");
    db.record("disk", 1, local);
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_DISKS, record_bytes(list))));
    CgiResult r = run(page_get("/6100"));
    JsonPtr page = page_json(r);
    ASSERT_TRUE(page) << r.out;
    EXPECT_EQ("\"OK\"", member_json(page.get(), "resultString"));
    json_object *hdd = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(page.get(), "HDD", &hdd));
    // Ports 1, 2, 3 and 5 remain, sorted by port no matter which source they came from. The checks
    // below index into the list, hence the ASSERT.
    ASSERT_EQ(4u, json_object_array_length(hdd));
    struct Want {
        const char *key;
        std::string value;
    };
    // One row per listed disk, with only the members that show where a value came from. Both
    // stored passwords must print empty.
    const std::vector<std::vector<Want>> want = {
        {{"portId", "1"}, {"state", "1"}, {"address", "\"\""}, {"directory", "\"\""}},
        {{"portId", "2"}, {"hddType", "4"}, {"raid_id", "2"}, {"raid_task", "42"},
         {"raid_sata_port", "6"}},
        {{"portId", "3"}, {"state", "2"}, {"hddType", "10"}, {"property", "1"},
         {"vendorName", "\"nas3\""}, {"address", "\"10.0.0.3\""}, {"directory", "\"" + long_dir + "\""},
         {"userName", "\"u%40x%20y\""}, {"password", "\"\""}},
        {{"portId", "5"}, {"state", "1"}, {"userName", "\"rowuser\""}, {"address", "\"10.0.0.5\""},
         {"directory", "\"/five\""}, {"password", "\"\""}},
    };
    for (size_t i = 0; i < want.size(); ++i)
        for (const Want &w : want[i])
            EXPECT_EQ(w.value, member_json(json_object_array_get_idx(hdd, i), w.key))
                << "disk " << i << " " << w.key;
}

TEST_F(DiskList, NoDisksAndNoRowsSayNo)
{
    // Less than one record is a list without records; no payload at all is no answer.
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_DISKS, Bytes(4, 0))));
    // An empty list is still a full answer, with "NO" as its result and the number of disks at its
    // end.
    EXPECT_EQ(JSON_HEADER "{ \"resultString\": \"NO\", \"esataType\": 0, \"HDD\": [ ], \"maxDiskNum\": 36 }",
              run(page_get("/6100")).out);
    daemon.stop();
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_DISKS, {})));
    EXPECT_EQ(JSON_ERROR, run(page_get("/6100")).out);
}

using DiskProperty = StorageTest;

TEST_F(DiskProperty, StoresTheRowAndTellsTheDaemon)
{
    // The row has texts besides the property and the group, so that a request that overwrote them
    // would be noticed.
    disk stored = share_row(3, DISK_TYPE_NFS, "10.0.0.3", "/d", "u", "p");
    db.record("disk", 3, stored);
    ASSERT_TRUE(daemon.start());
    // Accepted are ports 0 to 35 with a property of 0 or 1, and both members must be present.
    // Group and "private" may be left out, as the second case does.
    struct Case {
        const char *body;
        bool accepted;
    } cases[] = {
        {R"({"portId":3,"property":0,"group":4,"private":1})", true},
        {R"({"portId":0,"property":1})", true},   // port numbers of the page start at 0
        {R"({"portId":36,"property":1})", false},
        {R"({"portId":-1,"property":1})", false},
        {R"({"portId":3,"property":2})", false},
        {R"({"property":1})", false},
        {R"({"portId":3})", false},
        {"portId=3", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.accepted ? TEXT_HEADER "OK" : "", run(page_post("/6101", c.body)).out) << c.body;
    std::vector<JournalEntry> j = new_requests();
    // Two accepted bodies give two pairs: the disk request, then its log entry. The six refused
    // bodies send nothing.
    EXPECT_EQ((std::vector<std::string>{"3435", "3485:204/919", "3435", "3485:204/919"}), sent_codes(j));
    disk_set_req req = journal_record<disk_set_req>(sent(j, REQ_SET_DISK)[0]);
    EXPECT_EQ(3, req.port);
    EXPECT_EQ(0, req.property);
    EXPECT_EQ(4, req.group);
    EXPECT_EQ(1, req.private_);
    EXPECT_EQ(3, log_entries(j)[0].chanNo);
    // Comparing the complete row with the old one plus the two changes proves that address,
    // directory and login data survive.
    disk want = stored;
    want.property = 0;
    want.group = 4;
    disk got = stored_disk(db, 3);
    EXPECT_EQ(0, memcmp(&want, &got, sizeof want));
    // Row 0 was not stored beforehand; the accepted request writes it.
    EXPECT_EQ(1, stored_disk(db, 0).property);
}

using Format = StorageTest;

TEST_F(Format, AnswersTheResultAndLogsWhetherTheDiskWasFormatted)
{
    // The answer has a text for each known result, but the log knows only two outcomes: 1 for
    // result 0 and -1 for all others. An unknown result such as 7 gives an empty answer and is
    // still logged as failed.
    struct Case {
        int32_t result;
        std::string answer;
        int32_t logged;
    } cases[] = {
        {0, TEXT_HEADER "OK", 1},
        {1, TEXT_HEADER "USING", -1},
        {-1, TEXT_HEADER "ERROR FORMAT", -1},
        {-3, TEXT_HEADER "NAS LOW CAP", -1},
        {7, "", -1},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_FORMAT_DISK, int_reply(c.result))));
        EXPECT_EQ(c.answer, run(page_post("/6102", "3")).out) << c.result;
        std::vector<JournalEntry> j = new_requests();
        // The log entry comes after the format request, since it holds the outcome. The test stops
        // here on a mismatch because j[0] is read next.
        ASSERT_EQ((std::vector<std::string>{"3434", "3485:207/900"}), sent_codes(j)) << c.result;
        EXPECT_EQ(3, journal_record<int32_t>(j[0]));
        op_log_record log = log_entries(j)[0];
        EXPECT_EQ(3, log.chanNo);
        format_log_detail d = log_detail<format_log_detail>(log);
        EXPECT_EQ(3, d.port);
        EXPECT_EQ(c.logged, d.result) << c.result;
        // The length is given explicitly on both sides, so all 64 bytes are compared instead of
        // stopping at the first zero.
        EXPECT_EQ(std::string(64, '\0'), std::string(reinterpret_cast<char *>(d.reserved), 64));
    }
    // No answer: the error, and the entry of a failed format.
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_FORMAT_DISK)));
    // 36 is the highest port this page takes; the next test sees 37 refused.
    EXPECT_EQ(JSON_ERROR, run(page_post("/6102", "36")).out);
    std::vector<op_log_record> logs = log_entries(new_requests());
    ASSERT_EQ(1u, logs.size());
    EXPECT_EQ(-1, log_detail<format_log_detail>(logs[0]).result);
}

TEST_F(Format, OnlyAWholePortNumberIsFormatted)
{
    ASSERT_TRUE(daemon.start());
    // The whole body must be a number in range. A lenient conversion would read 3 from "3x" and "
    // 3" and format that disk, and the last value does not fit in 32 bits.
    for (const char *body : {"", "x", "3x", " 3", "37", "-1", "99999999999"})
        EXPECT_EQ("", run(page_post("/6102", body)).out) << "[" << body << "]";
    // This page has its own, lower limit: 17 is refused and 16, below, is accepted.
    for (const char *body : {"", "x", "17", "-1"})
        EXPECT_EQ("", run(page_post("/6103", body)).out) << "[" << body << "]";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6103", "16")).out);
    // Nothing may reach the daemon, neither for the refused bodies nor for the accepted one of
    // /6103.
    EXPECT_TRUE(new_requests().empty());
}

using Recycle = StorageTest;

TEST_F(Recycle, OnlyATakenModeAnswersOk)
{
    ASSERT_TRUE(daemon.start(DaemonScript()
                                 .reply(REQ_SET_RECYCLE, int_reply(0))
                                 .reply_record(REQ_GET_RECYCLE, recycle_mode{1, 2})));
    EXPECT_EQ(JSON_HEADER "{ \"status\": \"OK\" }", run(page_post("/6204", R"({"mode":1,"esata":1})")).out);
    daemon.stop();
    ASSERT_TRUE(daemon.start(DaemonScript()
                                 .reply(REQ_SET_RECYCLE, int_reply(-1))
                                 .reply_record(REQ_GET_RECYCLE, recycle_mode{1, 2})));
    // A result other than 0 is printed as a number in place of the text "OK". The mode 3 is not
    // refused by the page; the daemon decides.
    EXPECT_EQ(JSON_HEADER "{ \"status\": -1 }", run(page_post("/6204", R"({"mode":3})")).out);
    EXPECT_EQ("", run(page_post("/6204", "mode=1")).out);
    EXPECT_EQ(JSON_HEADER "{ \"mode\": 1, \"esata\": 2 }", run(page_get("/6205")).out);
    // Read once at the end, the requests cover both runs of the daemon. The body that is not JSON
    // left no trace among them.
    std::vector<JournalEntry> j = new_requests();
    ASSERT_EQ((std::vector<int>{REQ_SET_RECYCLE, REQ_SET_RECYCLE, REQ_GET_RECYCLE}), journal_codes(j));
    recycle_mode first = journal_record<recycle_mode>(j[0]), second = journal_record<recycle_mode>(j[1]);
    EXPECT_EQ(1, first.mode);
    EXPECT_EQ(1, first.esata);
    EXPECT_EQ(3, second.mode);
    // The second body had no "esata", which is sent as 0.
    EXPECT_EQ(0, second.esata);
    // Unlike a bare code, the read request carries an integer, which is 0.
    EXPECT_EQ(0, journal_record<int32_t>(j[2]));
}

TEST_F(Recycle, DaemonKeepsTheMode)
{
    // With no scripted replies, the read can return these values only if the daemon kept what the
    // first request set.
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(JSON_HEADER "{ \"status\": \"OK\" }", run(page_post("/6204", R"({"mode":0,"esata":1})")).out);
    EXPECT_EQ(JSON_HEADER "{ \"mode\": 0, \"esata\": 1 }", run(page_get("/6205")).out);
}

using Smart = StorageTest;

TEST_F(Smart, QueriesTheLastListedPort)
{
    // The verdict is a search for PASSED within the text member only. Both records are cleared
    // first, so nothing but the bytes copied below can match.
    smart_reply passed, failed;
    memset(&passed, 0, sizeof passed);
    memset(&failed, 0, sizeof failed);
    // The word stands after other text, so a comparison with the start of the member would not
    // find it.
    memcpy(passed.text, "result: PASSED", 14);
    memcpy(passed.reserved, "PASSED", 6);   // before the text: not read
    // Here the word is only in the reserved bytes. A search over the whole record would report 1
    // instead of 0.
    memcpy(failed.reserved, "PASSED", 6);
    memcpy(failed.text, "FAILED", 6);
    struct Case {
        const char *body;
        int32_t port;
        // A reference, so the two records above must outlive the cases.
        const smart_reply &reply;
        int evaluation;
    } cases[] = {
        {R"({"num":2,"port":[1,4]})", 4, passed, 1},
        {R"({"num":1,"port":[1,4]})", 1, failed, 0},
        {R"({"num":0,"port":[1,4]})", 0, passed, 1},
        {R"({"num":3,"port":[6]})", 6, failed, 0},
        {R"({"num":2,"port":[6,"x"]})", 6, failed, 0},
    };
    // The port asked for is the last valid one among the first "num" entries: 4 for two entries, 1
    // for one. With "num" 0 it is 0. A "num" beyond the list stops at its end, and an entry that
    // is not a number leaves the 6 before it in place.
    for (const Case &c : cases) {
        ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_SMART, c.reply)));
        EXPECT_EQ(JSON_HEADER "{ \"selfEvaluation\": " + std::to_string(c.evaluation) + " }",
                  run(page_post("/6206", c.body)).out)
            << c.body;
        std::vector<JournalEntry> j = new_requests();
        ASSERT_EQ(1u, j.size());
        EXPECT_EQ(c.port, journal_record<int32_t>(j[0])) << c.body;
    }
}

using DeleteDisk = StorageTest;

TEST_F(DeleteDisk, SendsTheRequestOfTheDisksType)
{
    // Group 3 and property 0 both differ from a reset row, so a reset cannot go unnoticed.
    disk configured = share_row(2, 1, "", "");
    configured.group = 3;
    configured.property = 0;
    // The type chooses the request: 4 removes an array, 3 and 10 delete a share, and 1 or no type
    // at all deletes a local disk. Only the last of these, and only with result 0, resets the
    // stored row. Share deletions are not logged, while the other two are logged even when they
    // fail.
    struct Case {
        const char *body;
        int32_t result;
        std::string answer;
        std::vector<std::string> codes;
        bool reset;
    } cases[] = {
        {R"({"port":11,"hddType":4})", 0, TEXT_HEADER "OK", {"3421", "3485:224/900"}, false},
        {R"({"port":5,"hddType":3})", 0, TEXT_HEADER "OK", {"3508"}, false},
        {R"({"port":5,"hddType":10})", 1, TEXT_HEADER "Error", {"3508"}, false},
        {R"({"port":2,"hddType":1})", 0, TEXT_HEADER "OK", {"3496", "3485:224/900"}, true},
        {R"({"port":2})", -1, TEXT_HEADER "Error", {"3496", "3485:224/900"}, false},
        {R"({"hddType":1})", 0, "", {}, false},
        {R"({"port":0,"hddType":1})", 0, "", {}, false},
        {R"({"port":37,"hddType":4})", 0, "", {}, false},
        {"port=2", 0, "", {}, false},
    };
    for (const Case &c : cases) {
        // Stored again for each case, because a successful deletion in an earlier one resets the
        // row.
        db.record("disk", 2, configured);
        DaemonScript script;
        // All three requests get the same result, so a wrong choice shows in the recorded codes
        // and not as a missing reply.
        for (int code : {REQ_REMOVE_RAID, REQ_DEL_NAS, REQ_DEL_DISK})
            script.reply(code, int_reply(c.result));
        ASSERT_TRUE(daemon.start(script));
        EXPECT_EQ(c.answer, run(page_post("/6207", c.body)).out) << c.body;
        std::vector<JournalEntry> j = new_requests();
        EXPECT_EQ(c.codes, sent_codes(j)) << c.body;
        disk want = configured;
        // A reset row is all zero except for its port and a property of 1.
        if (c.reset) {
            memset(&want, 0, sizeof want);
            want.port = 2;
            want.property = 1;
        }
        disk got = stored_disk(db, 2);
        EXPECT_EQ(0, memcmp(&want, &got, sizeof want)) << c.body;
        // Refused bodies send nothing, so there is no first entry to look at below.
        if (c.codes.empty())
            continue;
        if (j[0].code == REQ_REMOVE_RAID) {
            raid_record raid = journal_record<raid_record>(j[0]);
            // Apart from the id the record must be zero. memset also clears any padding, which
            // memcmp would otherwise compare.
            raid_record only_id;
            memset(&only_id, 0, sizeof only_id);
            only_id.id = 11;
            EXPECT_EQ(0, memcmp(&only_id, &raid, sizeof raid));
        } else if (j[0].code == REQ_DEL_NAS) {
            nas_port_list list = journal_record<nas_port_list>(j[0]);
            // The share request takes a list of ports even for a single one: a count of 1, the
            // port in front and a zero after it.
            EXPECT_EQ(1, list.count);
            EXPECT_EQ(5, list.port[0]);
            EXPECT_EQ(0, list.port[1]);
        } else {
            EXPECT_EQ(2, journal_record<int32_t>(j[0]));
        }
        // The entry names the array's id or the disk's port. For shares there are no entries and
        // the loop does nothing.
        for (const op_log_record &log : log_entries(j))
            EXPECT_EQ(j[0].code == REQ_REMOVE_RAID ? 11 : 2, log.chanNo) << c.body;
    }
}

TEST_F(DeleteDisk, TheRowIsResetOnlyAfterTheDaemonDroppedTheDisk)
{
    disk configured = share_row(2, 1, "", "");
    configured.group = 3;
    configured.property = 0;
    db.record("disk", 2, configured);
    // The daemon drops the disk, the reset cannot be stored: no "OK", no
    // log entry, and the row as it was.
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_DEL_DISK, int_reply(0))));
    CgiRequest req = page_post("/6207", R"({"port":2,"hddType":1})");
    // The fault is set in the environment of this one request, so the row stored above and the
    // read below are not affected.
    req.env.emplace_back("NVR_KXDB_FAULT", "write");
    // The daemon's result was 0, but the request counts as failed until the row is stored too.
    EXPECT_EQ(TEXT_ERROR, run(req).out);
    EXPECT_EQ((std::vector<std::string>{"3496"}), sent_codes(new_requests()));
    disk got = stored_disk(db, 2);
    EXPECT_EQ(0, memcmp(&configured, &got, sizeof got));
}

// A property change made while the removal waits for the daemon: the
// daemon's refusal is held until the change is stored (it goes out when the
// daemon stops), so the two meet in that order every time.
TEST_F(DeleteDisk, ARefusalKeepsAChangeMadeDuringTheWait)
{
    disk configured = share_row(2, 1, "", "");
    configured.property = 0;
    db.record("disk", 2, configured);
    const DaemonScript script = DaemonScript().reply(REQ_DEL_DISK, int_reply(-1), 1, 60000);
    ASSERT_TRUE(daemon.start(script));
    CgiRequest removal = page_post("/6207", R"({"port":2,"hddType":1})");
    removal.env.emplace_back("NVR_TIME_SCALE", "1");   // a wait of 40 s: the refusal comes first
    CgiResult removed;
    // The thread writes `removed` through a reference, so it may be read only after the join.
    std::thread remover([&] { removed = run(removal); });
    // Waits until the daemon has the removal request, for at most 3000 steps of 10 ms. These 30
    // seconds stay below the 40 the request itself waits.
    for (int i = 0; i < 3000 && sent(daemon.journal(), REQ_DEL_DISK).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // EXPECT and not ASSERT: leaving the test here would destroy a thread that was not joined,
    // which ends the whole program.
    EXPECT_EQ(1u, sent(daemon.journal(), REQ_DEL_DISK).size());
    // What the wait leaves stored is what a request killed in it leaves.
    disk during = stored_disk(db, 2);
    // The row must be untouched at this point, so the reset cannot be done ahead of the daemon's
    // answer.
    EXPECT_EQ(0, memcmp(&configured, &during, sizeof during));
    // Only the group changes, from 0 to 3, which leaves one field to look for afterwards.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6101", R"({"portId":2,"property":0,"group":3,"private":0})")).out);
    // This lets the held refusal go. It must come after the change above has been stored, or the
    // two would not overlap.
    daemon.stop();
    EXPECT_TRUE(daemon.start(script));   // for the log entry that follows
    remover.join();
    EXPECT_EQ(TEXT_HEADER "Error", removed.out);
    // The group from the change must survive. Writing back a copy of the row read before the wait
    // would return it to 0.
    disk want = configured;
    want.group = 3;
    disk got = stored_disk(db, 2);
    EXPECT_EQ(0, memcmp(&want, &got, sizeof got)) << "group " << got.group << ", property " << got.property;
}

TEST_F(DeleteDisk, SilentDaemonAnswersTheTextError)
{
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_REMOVE_RAID)));
    // Without an answer the page gives the plain text error, not the JSON one that the format page
    // gives in the same situation.
    EXPECT_EQ(TEXT_ERROR, run(page_post("/6207", R"({"port":12,"hddType":4})")).out);
}

} // namespace
