// Network disks: adding, changing and deleting shares, and the share search.
#include "storage_fixture.h"

#include <string>
#include <vector>

namespace {

using Nas = StorageTest;

// Items are joined as they are, so texts must already carry their JSON quotes. An empty vector
// gives "[]".
std::string json_list(const std::vector<std::string> &items)
{
    std::string s = "[";
    for (size_t i = 0; i < items.size(); ++i)
        s += (i ? "," : "") + items[i];
    return s + "]";
}

// An add request of ports first .. first + n - 1, each with its own texts.
std::string add_body(int first, int n, const std::string &type = "")
{
    std::vector<std::string> ports, vendors, addresses, dirs, users, passwords;
    for (int i = 0; i < n; ++i) {
        const std::string k = std::to_string(first + i);
        ports.push_back(k);
        vendors.push_back("\"v" + k + "\"");
        addresses.push_back("\"10.0.0." + k + "\"");
        dirs.push_back("\"/share" + k + "\"");
        users.push_back("\"user" + k + "\"");
        passwords.push_back("\"pw" + k + "\"");
    }
    // The type argument is pasted straight after the number, so a caller that passes one must
    // begin it with a comma, as in ,"type":10. The empty default leaves the key out.
    return "{\"num\":" + std::to_string(n) + type + ",\"port\":" + json_list(ports) +
           ",\"vendor\":" + json_list(vendors) + ",\"address\":" + json_list(addresses) +
           ",\"directory\":" + json_list(dirs) + ",\"userName\":" + json_list(users) +
           ",\"password\":" + json_list(passwords) + "}";
}

TEST_F(Nas, AddStoresAndListsAtMostThirtyThreeShares)
{
    // Ports 1 to 40: only the first 33 entries are taken, ports 37 to 40
    // would not be disk ports anyway.
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(JSON_HEADER "{ \"status\": 0, \"res\": 0 }", run(page_post("/6201", add_body(1, 40))).out);
    std::vector<JournalEntry> j = new_requests();
    // One add request carries all the ports, followed by one log entry for each of the 33 shares
    // taken.
    ASSERT_EQ(1u + 33u, j.size());
    EXPECT_EQ(REQ_ADD_NAS, j[0].code);
    nas_port_list list = journal_record<nas_port_list>(j[0]);
    EXPECT_EQ(33, list.count);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(i + 1, list.port[i]);
    std::vector<op_log_record> logs = log_entries(j);
    ASSERT_EQ(33u, logs.size());
    for (int i = 0; i < 33; ++i) {
        EXPECT_EQ(219, logs[i].subType);
        EXPECT_EQ(0, logs[i].parameter);
        EXPECT_EQ(i + 1, logs[i].chanNo);
        disk_log_detail d = log_detail<disk_log_detail>(logs[i]);
        EXPECT_STREQ("NFS", d.kind);   // without "type"
        EXPECT_EQ("10.0.0." + std::to_string(i + 1), d.address);
        EXPECT_EQ("/share" + std::to_string(i + 1), d.directory);
    }
    disk want = share_row(7, DISK_TYPE_NFS, "10.0.0.7", "/share7", "user7", "pw7");
    // The whole row is compared with memcmp, so bytes behind the terminating NUL count too.
    // Writing "v7" alone could leave the rest of a longer vendor text in place, hence the clearing
    // first.
    memset(want.vendor, 0, sizeof want.vendor);
    snprintf(want.vendor, sizeof want.vendor, "v7");
    disk got = stored_disk(db, 7);
    EXPECT_EQ(0, memcmp(&want, &got, sizeof want));
    // Port 34 was in the body and is a valid disk port, but it is the 34th entry, so its row must
    // stay disabled.
    EXPECT_EQ(0, stored_disk(db, 34).enable);
}

// A "num" far beyond the port list (2^31 reads as the largest int) takes the
// list's entries and ends at once.
TEST_F(Nas, NumBeyondThePortListReadsOnlyItsEntries)
{
    for (const char *num : {"2147483648", "1000000"}) {
        ASSERT_TRUE(daemon.start());
        CgiRequest req = page_post("/6201", R"({"num":)" + std::string(num) + R"(,"port":[3,5],"directory":["/a","/b"]})");
        // If the page looped up to "num" instead of stopping at the list's end, the limit of 30
        // seconds would turn that into a failed check rather than a test that hangs.
        req.time_limit_ms = 30000;
        const CgiResult r = run(req);
        EXPECT_FALSE(r.timed_out) << num;
        EXPECT_EQ(JSON_HEADER "{ \"status\": 0, \"res\": 0 }", r.out) << num;
        std::vector<JournalEntry> j = new_requests();
        // Stops the test before j[0] is used on an empty journal.
        ASSERT_FALSE(j.empty()) << num;
        nas_port_list list = journal_record<nas_port_list>(j[0]);
        EXPECT_EQ(2, list.count) << num;
        // Port 5 is the second entry, so this also shows that directories are matched to ports by
        // position.
        EXPECT_EQ("/b", std::string(stored_disk(db, 5).directory)) << num;
    }
}

TEST_F(Nas, UserAndPasswordAreDecodedWholeThenCut)
{
    db.record("disk", 4, share_row(4, DISK_TYPE_SMB, "old", "/old", "olduser", "stored secret"));
    // Twelve "%21" escapes are 36 characters that decode to 12 exclamation marks. Cut to the
    // field's 32 characters before decoding, they would leave only ten whole escapes and a broken
    // "%2", so the order of the two steps shows in the stored password.
    const std::string bang12 = [] {
        std::string s;
        for (int i = 0; i < 12; ++i)
            s += "%21";
        return s;
    }();
    // With its slash the path has 131 characters. The row is expected to keep the first 127, the
    // slash and 126 times 'x'.
    const std::string long_dir = "/" + std::string(130, 'x');
    struct Case {
        const char *what;
        std::string user, password;
        std::string stored_user, stored_password;
    } cases[] = {
        {"36 encoded characters", "a%40b", bang12, "a@b", std::string(12, '!')},
        {"longer than the field once decoded", std::string(40, 'u'), std::string(33, 'p'),
         std::string(32, 'u'), std::string(32, 'p')},
        {"empty password keeps the stored one", "x", "", "x", "stored secret"},
    };
    for (const Case &c : cases) {
        // Every case starts from the same row. Otherwise the last case, which expects "stored
        // secret" to survive, would find the 32 letters left by the case before it.
        db.record("disk", 4, share_row(4, DISK_TYPE_SMB, "old", "/old", "olduser", "stored secret"));
        ASSERT_TRUE(daemon.start());
        const std::string body = "{\"num\":1,\"type\":10,\"port\":[4],\"vendor\":[\"v\"],\"address\":[\"a\"],"
                                 "\"directory\":[\"" + long_dir + "\"],\"userName\":[\"" + c.user +
                                 "\"],\"password\":[\"" + c.password + "\"]}";
        EXPECT_EQ(JSON_HEADER "{ \"status\": 0, \"res\": 0 }", run(page_post("/6201", body)).out) << c.what;
        disk got = stored_disk(db, 4);
        EXPECT_EQ(c.stored_user, got.userName) << c.what;
        EXPECT_EQ(c.stored_password, got.password) << c.what;
        EXPECT_EQ(DISK_TYPE_SMB, got.type);
        EXPECT_EQ(long_dir.substr(0, 127), got.directory);
        std::vector<op_log_record> logs = log_entries(new_requests());
        ASSERT_EQ(1u, logs.size());
        // Type 10 in the body is logged under this name, while the add request without a type
        // above is logged as "NFS".
        EXPECT_STREQ("SMB/CIFS", log_detail<disk_log_detail>(logs[0]).kind);
    }
}

TEST_F(Nas, UnansweredRequestsLeaveTheRowsAndLogNothing)
{
    for (const char *path : {"/6201", "/6203", "/6200"}) {
        // path[4] is the last digit of the page number: '1' adds, '3' changes and '0' deletes. The
        // same test picks the matching body below.
        const int code = path[4] == '1' ? REQ_ADD_NAS : path[4] == '3' ? REQ_UPDATE_NAS : REQ_DEL_NAS;
        // The daemon still journals the request but sends no reply, so the page has to give up by
        // itself and answer with the error text.
        ASSERT_TRUE(daemon.start(DaemonScript().silent(code)));
        const std::string body = path[4] == '3'
                                     ? R"({"port":9,"type":3,"address":"10.0.0.9","directory":"/n"})"
                                     : path[4] == '1' ? add_body(9, 1) : R"({"num":1,"port":[9]})";
        EXPECT_EQ(TEXT_ERROR, run(page_post(path, body)).out) << path;
        std::vector<JournalEntry> j = new_requests();
        // The request must be the only entry. A log entry would add a second code and claim a
        // change that the daemon never confirmed.
        EXPECT_EQ((std::vector<int>{code}), journal_codes(j)) << path;
        // The row must read as enabled after each of the three failures. The add runs first, so
        // the change and the delete that follow name the port it used.
        EXPECT_EQ(1, stored_disk(db, 9).enable) << path;
    }
}

TEST_F(Nas, ChangeLogsTheKindOfItsType)
{
    // Type 4 has no kind name, so its log entry carries an empty text, yet the type itself is
    // still stored as given.
    struct Case {
        int type;
        const char *kind;
    } cases[] = {{3, "NFS"}, {10, "SMB/CIFS"}, {4, ""}};
    for (const Case &c : cases) {
        // The row is put back for each case with the password "kept". The body sends an empty
        // password, which must leave that one in place while the user name changes to "new".
        db.record("disk", 6, share_row(6, DISK_TYPE_NFS, "old", "/old", "u", "kept"));
        ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_UPDATE_NAS, int_reply(-4))));
        const std::string body = "{\"port\":6,\"type\":" + std::to_string(c.type) +
                                 ",\"vendor\":\"v\",\"address\":\"10.0.0.6\",\"directory\":\"/six\","
                                 "\"userName\":\"new\",\"password\":\"\"}";
        // An answered refusal differs from no answer: the daemon's -4 is passed on as "res", and
        // the row is still stored and the change logged.
        EXPECT_EQ(JSON_HEADER "{ \"status\": 0, \"res\": -4 }", run(page_post("/6203", body)).out);
        std::vector<JournalEntry> j = new_requests();
        ASSERT_EQ((std::vector<std::string>{"3439", "3485:221/0"}), sent_codes(j)) << c.type;
        EXPECT_EQ(6, journal_record<int32_t>(j[0]));
        op_log_record log = log_entries(j)[0];
        EXPECT_EQ(6, log.chanNo);
        disk_log_detail d = log_detail<disk_log_detail>(log);
        EXPECT_STREQ(c.kind, d.kind);
        EXPECT_STREQ("10.0.0.6", d.address);
        EXPECT_STREQ("/six", d.directory);
        disk got = stored_disk(db, 6);
        EXPECT_EQ(c.type, got.type);
        EXPECT_STREQ("new", got.userName);
        EXPECT_STREQ("kept", got.password);
    }
    ASSERT_TRUE(daemon.start());
    // A missing port, port 0, port 37 and a body that is not JSON all end with no output and, as
    // the empty journal shows, without a request or a log entry.
    for (const char *body : {R"({"type":3})", R"({"port":0,"type":3})", R"({"port":37})", "port=6"})
        EXPECT_EQ("", run(page_post("/6203", body)).out) << body;
    EXPECT_TRUE(new_requests().empty());
}

// A share whose stored row cannot be read is never written over: the
// property page and both share pages answer their failure, store nothing
// and tell no one.
TEST_F(Nas, AStoredShareThatCannotBeReadIsKept)
{
    const disk stored = share_row(5, DISK_TYPE_SMB, "10.0.0.5", "/five", "user5", "secret5");
    // The share bodies send an empty password, which means keeping the stored one. That needs the
    // old row, so going on without it would lose "secret5".
    struct Case {
        const char *path, *body, *answer;
    } const cases[] = {
        {"/6101", R"({"portId":5,"property":0,"group":2})", ""},
        {"/6201", R"({"num":1,"type":10,"port":[5],"address":["10.0.0.9"],"password":[""]})", TEXT_ERROR},
        {"/6203", R"({"port":5,"type":10,"address":"10.0.0.9","password":""})", TEXT_ERROR},
    };
    for (const Case &c : cases)
        for (const char *fault : {"read:disk", "lookup:disk"}) {
            // Writing the row anew keeps damage done in one run from showing up as a failure of
            // the next.
            db.record("disk", 5, stored);
            ASSERT_TRUE(daemon.start());
            CgiRequest req = page_post(c.path, c.body);
            // The fault is set in the environment of this request only, so the test's own read of
            // the row below is not meant to fail.
            req.env.emplace_back("NVR_KXDB_FAULT", fault);
            EXPECT_EQ(c.answer, run(req).out) << c.path << " " << fault;
            EXPECT_TRUE(new_requests().empty()) << c.path << " " << fault;
            const disk got = stored_disk(db, 5);
            EXPECT_EQ(0, memcmp(&stored, &got, sizeof got)) << c.path << " " << fault;
        }
}

using NasBareRoot = BareRootPageTest;

TEST_F(NasBareRoot, DeleteLogsOnlyTheSharesItFound)
{
    // Of the posted ports, 3 and 8 have rows, 5 has none and "x" is no number. The daemon is sent
    // 3, 5 and 8, but only 3 and 8 are logged.
    db.record("disk", 3, share_row(3, DISK_TYPE_NFS, "10.0.0.3", "/three"));
    db.record("disk", 8, share_row(8, DISK_TYPE_SMB, "10.0.0.8", "/eight"));
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_DEL_NAS, int_reply(0))));
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6200", R"({"num":4,"port":[3,5,"x",8]})")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<std::string>{"3508", "3485:220/0", "3485:220/0"}), sent_codes(j));
    nas_port_list list = journal_record<nas_port_list>(j[0]);
    EXPECT_EQ(3, list.count);
    // The text entry takes no slot: 8 moves up to the third place and the fourth stays 0, although
    // "num" said 4.
    EXPECT_EQ((std::vector<int32_t>{3, 5, 8, 0}), std::vector<int32_t>(list.port, list.port + 4));
    std::vector<op_log_record> logs = log_entries(j);
    EXPECT_EQ(3, logs[0].chanNo);
    EXPECT_STREQ("NFS", log_detail<disk_log_detail>(logs[0]).kind);
    EXPECT_EQ(8, logs[1].chanNo);
    EXPECT_STREQ("SMB/CIFS", log_detail<disk_log_detail>(logs[1]).kind);
    EXPECT_STREQ("/eight", log_detail<disk_log_detail>(logs[1]).directory);
    // The page leaves the rows to the daemon.
    EXPECT_EQ(1, db.read<disk>("disk", 3)->enable);
}

TEST_F(Nas, SearchListsTheServersShares)
{
    nas_search_reply two;
    memset(&two, 0, sizeof two);
    // The third path is filled in but lies beyond the count, so it must not appear in the answer.
    two.count = 2;
    snprintf(two.filePath[0], sizeof two.filePath[0], "/export/a");
    memset(two.filePath[1], 'p', sizeof two.filePath[1]);   // no NUL: read within the field
    snprintf(two.filePath[2], sizeof two.filePath[2], "/not/counted");
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_SEARCH_NAS, two)));
    // The address is 70 characters long, and the daemon is expected to receive the first 63 of
    // them.
    const std::string addr(70, '9');
    // Slashes come out escaped as "\/". The path without a NUL gives exactly 256 characters, so
    // nothing from the next path, "/not/counted", may run into it.
    EXPECT_EQ(JSON_HEADER "{ \"resultString\": \"OK\", \"NAS\": [ { \"filePath\": \"\\/export\\/a\" }, "
                          "{ \"filePath\": \"" + std::string(256, 'p') + "\" } ] }",
              run(page_post("/6202", "{\"port\":5,\"serverAddr\":\"" + addr + "\"}")).out);
    std::vector<JournalEntry> j = new_requests();
    nas_search_req req = journal_record<nas_search_req>(j[0]);
    EXPECT_EQ(5, req.port);
    EXPECT_EQ(std::string(63, '9'), req.serverAddr);
    nas_search_reply none;
    memset(&none, 0, sizeof none);
    // A negative count must be treated like an empty list, giving "NO" and no shares.
    none.count = -1;
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_SEARCH_NAS, none)));
    EXPECT_EQ(JSON_HEADER "{ \"resultString\": \"NO\", \"NAS\": [ ] }",
              run(page_post("/6202", R"({"port":5,"serverAddr":"10.0.0.9"})")).out);
}

} // namespace
