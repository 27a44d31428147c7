// Log search (/1002) and log detail (/1021).
#include "json_owner.h"
#include "json_reply.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "log_records.h"
#include "system/system.h"

#include <json-c/json.h>

#include <string>
#include <vector>

namespace {

// Central European time with its summer time, without the zone database.
const std::pair<std::string, std::string> kLogsZone = {"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"};

// A complete search that passes every check; tests spoil one part of it through with(). The extra
// text goes in just before the closing brace, so it has to begin with a comma.
std::string search_body(const std::string &extra = "")
{
    return "{\"language\":\"en-US\",\"mainType\":4,\"subTypeArr\":[10],"
           "\"startTime\":\"2024-01-15 08:30:00\",\"endTime\":\"2024-07-01 12:00:00\","
           "\"curPageNum\":1,\"chnMask\":\"\",\"searchNoChn\":1" +
           extra + "}";
}

// `text` with its first `from` replaced by `to`.
std::string with(std::string text, const std::string &from, const std::string &to)
{
    // When the text to replace is missing, the test is marked as failed and the text comes back
    // unchanged. Otherwise a refusal case could run with a valid body unnoticed.
    std::string::size_type at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Builds a record from zeroed bytes, so fields not set here are 0 and tests can compare them. The
// default time, 1719828000, is 2024-07-01 12:00:00 in kLogsZone. Texts too long for their field
// are cut and still end in a NUL.
op_log_record log_entry(int main_type, int64_t sub_type, int parameter, const char *ip,
                        const char *user, int32_t pts = 1719828000)
{
    op_log_record e;
    memset(&e, 0, sizeof e);
    e.mainType = main_type;
    e.subType = sub_type;
    e.parameter = parameter;
    e.pts = pts;
    e.remote = 1;
    e.chanNo = 3;
    snprintf(e.ip, sizeof e.ip, "%s", ip);
    snprintf(e.user, sizeof e.user, "%s", user);
    return e;
}

// Packs a daemon reply. The count and num values are taken as given and not derived from the
// entries, so a test can announce more or fewer rows than it supplies. Rows past the page size are
// dropped and unused ones stay zero.
Bytes search_reply(int count, int num, const std::vector<op_log_record> &entries)
{
    log_search_reply r;
    memset(&r, 0, sizeof r);
    r.count = count;
    r.num = num;
    for (size_t i = 0; i < entries.size() && i < LOG_PAGE_ENTRIES; ++i)
        r.log[i] = entries[i];
    return record_bytes(r);
}

// Returns the keys in the order json-c holds them, which is the order they were added, so
// comparing the result also checks the order of the printed fields.
std::vector<std::string> keys_of(json_object *o)
{
    std::vector<std::string> keys;
    json_object_object_foreach(o, k, v)
    {
        (void)v;
        keys.push_back(k);
    }
    return keys;
}

std::string text_of(json_object *o, const char *key)
{
    // A null string from json-c becomes an empty text, since a std::string must not be built from
    // a null pointer. An expected empty text therefore does not prove that the key is there.
    const char *s = json_object_get_string(at(o, key));
    return s ? s : "";
}

TEST(LogSearchCheck, AcceptsOnlyWholeSearchObjects)
{
    // The times are not dates, yet the first two cases pass: this check only wants them present. A
    // time in the wrong pattern is refused later, as the case in
    // RefusedBodiesShortRepliesAndTimeOut shows.
    const std::string base_rest = "\"startTime\":\"a\",\"endTime\":\"b\",\"curPageNum\":1";
    // The rows sit on the limits: main type 64 passes while 0 and 65 do not, and a first sub-type
    // of 10 passes while 9 does not. A language may hold a hyphen or an underscore but no slash,
    // dot or space. The last three rows leave out the page number, the start time and the
    // sub-types in turn.
    struct Case {
        std::string json;
        int want;
    } cases[] = {
        {"{\"language\":\"en-US\",\"mainType\":4,\"subTypeArr\":[10]," + base_rest + "}", 0},
        {"{\"language\":\"zh_CN\",\"mainType\":64,\"subTypeArr\":[600,601]," + base_rest + "}", 0},
        {"{\"language\":\"en\",\"mainType\":1,\"subTypeArr\":[9]," + base_rest + "}", -1},
        {"{\"language\":\"en\",\"mainType\":1,\"subTypeArr\":[]," + base_rest + "}", -1},
        {"{\"language\":\"en\",\"mainType\":0,\"subTypeArr\":[10]," + base_rest + "}", -1},
        {"{\"language\":\"en\",\"mainType\":65,\"subTypeArr\":[10]," + base_rest + "}", -1},
        {"{\"language\":\"en\",\"subTypeArr\":[10]," + base_rest + "}", -1},
        {"{\"mainType\":4,\"subTypeArr\":[10]," + base_rest + "}", -1},
        {"{\"language\":\"\",\"mainType\":4,\"subTypeArr\":[10]," + base_rest + "}", -1},
        {"{\"language\":\"../en\",\"mainType\":4,\"subTypeArr\":[10]," + base_rest + "}", -1},
        {"{\"language\":\"en us\",\"mainType\":4,\"subTypeArr\":[10]," + base_rest + "}", -1},
        {"{\"language\":\"en\",\"mainType\":4,\"subTypeArr\":[10],\"startTime\":\"a\",\"endTime\":\"b\"}", -1},
        {"{\"language\":\"en\",\"mainType\":4,\"subTypeArr\":[10],\"endTime\":\"b\",\"curPageNum\":1}", -1},
        {"{\"language\":\"en\",\"mainType\":4,\"startTime\":\"a\",\"endTime\":\"b\",\"curPageNum\":1}", -1},
    };
    for (const Case &c : cases) {
        JsonPtr obj(json_tokener_parse(c.json.c_str()));
        ASSERT_TRUE(obj) << c.json;
        EXPECT_EQ(c.want, check_log_search_info(obj.get())) << c.json;
    }
}

TEST(LogSearchCheck, ShownClientAddress)
{
    // The ::ffff: prefix goes only when a dotted IPv4 address follows it, so ::ffff:abcd stays
    // whole. A zone such as %eth0 is cut off at the percent sign.
    struct Case {
        const char *stored, *shown;
    } cases[] = {
        {"::ffff:192.168.1.10", "192.168.1.10"},
        {"fe80::1%eth0", "fe80::1"},
        {"::ffff:abcd", "::ffff:abcd"},
        {"2001:db8::5", "2001:db8::5"},
        {"10.0.0.7", "10.0.0.7"},
    };
    for (const Case &c : cases) {
        char field[OP_LOG_IP_LEN] = {};
        snprintf(field, sizeof field, "%s", c.stored);
        EXPECT_EQ(c.shown, log_display_ip(field, sizeof field)) << c.stored;
    }
    // A field without its NUL is read within its bytes.
    char full[OP_LOG_IP_LEN];
    // Every byte is filled, so only the size passed along can stop the read.
    memset(full, '7', sizeof full);
    EXPECT_EQ(std::string(OP_LOG_IP_LEN, '7'), log_display_ip(full, sizeof full));
}

using LogSearch = PageTest;

TEST_F(LogSearch, RequestCarriesTheSearch)
{
    // An empty result is enough here, since the test is about what the daemon is sent.
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_SEARCH_LOG, search_reply(0, 0, {}))));
    // The character at position i stands for bit i. Positions 0 and 40 give the mask checked
    // below, and the x at 41 must leave its bit clear.
    std::string mask(64, '0');
    mask[0] = '1';
    mask[40] = '1';
    mask[41] = 'x';
    // The -3 stands second on purpose: the lower limit applies to the first sub-type only, and
    // later ones go to the daemon as they are.
    CgiRequest req = page_post("/1002",
                               "{\"language\":\"en-US\",\"mainType\":8,\"subTypeArr\":[500,-3,10],"
                               "\"startTime\":\"2024-01-15 08:30:00\",\"endTime\":\"2024-07-01 12:00:00\","
                               "\"curPageNum\":3,\"chnMask\":\"" + mask + "\",\"searchNoChn\":1}");
    // The times in the body are local, so the zone is fixed for the CGI process; without it the
    // expected seconds would depend on the machine.
    req.env = {kLogsZone};
    CgiResult r = run(req);

    JsonPtr page(json_tokener_parse(r.body().c_str()));
    ASSERT_TRUE(page) << r.out;
    EXPECT_EQ(0u, r.out.find(JSON_HEADER));
    EXPECT_EQ((std::vector<std::string>{"count", "num", "curPageNum", "log"}), keys_of(page.get()));
    // The page number comes from the request, as the scripted reply carries none.
    EXPECT_EQ(3, json_object_get_int(at(page.get(), "curPageNum")));
    EXPECT_EQ(0u, json_object_array_length(at(page.get(), "log")));

    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(1u, j.size());
    ASSERT_EQ(REQ_SEARCH_LOG, j[0].code);
    log_search_req s = journal_record<log_search_req>(j[0]);
    // 08:30 local time is 07:30 UTC in January, while 12:00 on 1 July is 10:00 UTC, so one fixed
    // offset cannot satisfy both checks.
    EXPECT_EQ(1705303800, s.startTime);   // winter time, UTC+1
    EXPECT_EQ(1719828000, s.endTime);     // summer time, UTC+2
    EXPECT_EQ(8, s.mainType);
    EXPECT_EQ(3, s.subTypeNum);
    EXPECT_EQ(500, s.subType[0]);
    EXPECT_EQ(-3, s.subType[1]);
    EXPECT_EQ(10, s.subType[2]);
    // Slots past the announced number of sub-types are sent as 0.
    EXPECT_EQ(0, s.subType[3]);
    EXPECT_EQ(3, s.page);
    EXPECT_EQ((uint64_t(1) << 40) | 1u, s.chnMask);
    EXPECT_EQ(1, s.noChn);
}

TEST_F(LogSearch, PagePrintsEachEntry)
{
    op_log_record restart = log_entry(4, 200, 900, "::ffff:192.168.1.10", "admin");
    // Gives 'A', a NUL, then 2, 3, 4 and so on, wrapping after 255. The text ends after one
    // character while bytes continue behind it, which separates the two ways the detail is
    // printed.
    for (int i = 0; i < OP_LOG_DETAIL_LEN; ++i)
        restart.detail[i] = static_cast<char>(i == 0 ? 'A' : i == 1 ? 0 : i);
    restart.size = 1;
    // The upper half of the sub-type holds 7, which must not show in the printed value or disturb
    // the lookup of its text.
    op_log_record format = log_entry(4, (int64_t(7) << 32) | 207, 12345, "fe80::1%eth0", "op");
    op_log_record plain = log_entry(32, 402, 919, "::ffff:abcd", "guest");
    // The count of 250 is larger than the three rows sent, so it has to be passed on and not
    // worked out from the page.
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_SEARCH_LOG, search_reply(250, 3, {restart, format, plain}))));
    CgiRequest req = page_post("/1002", search_body());
    req.env = {kLogsZone};
    CgiResult r = run(req);

    JsonPtr page(json_tokener_parse(r.body().c_str()));
    ASSERT_TRUE(page) << r.out;
    EXPECT_EQ(250, json_object_get_int(at(page.get(), "count")));
    EXPECT_EQ(3, json_object_get_int(at(page.get(), "num")));
    json_object *log = at(page.get(), "log");
    ASSERT_EQ(3u, json_object_array_length(log));

    json_object *e0 = json_object_array_get_idx(log, 0);
    EXPECT_EQ((std::vector<std::string>{"no", "mainTypeValue", "mainType", "subTypeValue", "subType", "pts",
                                        "ptc", "parameterValue", "parameter", "remote", "chanNo", "disk",
                                        "size", "detail", "detail2", "ip", "user"}),
              keys_of(e0));
    // Rows are numbered from 0 within the page, so the next entry has 1.
    EXPECT_EQ(0, json_object_get_int(at(e0, "no")));
    EXPECT_EQ("Operation", text_of(e0, "mainType"));
    EXPECT_EQ("Restart", text_of(e0, "subType"));
    EXPECT_EQ("System", text_of(e0, "parameter"));
    EXPECT_EQ("2024-07-01 12:00:00", text_of(e0, "ptc"));
    EXPECT_EQ(1719828000, json_object_get_int(at(e0, "pts")));
    EXPECT_EQ(0, json_object_get_int(at(e0, "disk")));
    EXPECT_EQ("A", text_of(e0, "detail"));
    EXPECT_EQ("192.168.1.10", text_of(e0, "ip"));
    EXPECT_EQ("admin", text_of(e0, "user"));
    json_object *groups = at(e0, "detail2");
    // 128 groups of four bytes cover the 512 bytes of the detail field, regardless of the size of
    // 1 set in the record.
    ASSERT_EQ(128u, json_object_array_length(groups));
    // The first byte of each group is its most significant byte.
    EXPECT_EQ(0x41000203, json_object_get_int64(json_object_array_get_idx(groups, 0)));
    // Group 63 holds bytes 252 to 255. Its value is above the signed 32-bit range, so it must be
    // printed as a positive number and read back as 64 bits.
    EXPECT_EQ(0xfcfdfeffLL, json_object_get_int64(json_object_array_get_idx(groups, 63)));

    json_object *e1 = json_object_array_get_idx(log, 1);
    EXPECT_EQ(1, json_object_get_int(at(e1, "no")));
    EXPECT_EQ(207, json_object_get_int(at(e1, "subTypeValue")));   // the low 32 bits
    EXPECT_EQ("Disk Format", text_of(e1, "subType"));
    EXPECT_EQ("", text_of(e1, "parameter"));   // no text for 12345
    EXPECT_EQ(1, json_object_get_int(at(e1, "disk")));
    EXPECT_EQ("fe80::1", text_of(e1, "ip"));

    json_object *e2 = json_object_array_get_idx(log, 2);
    EXPECT_EQ("Exception", text_of(e2, "mainType"));
    EXPECT_EQ("Disk", text_of(e2, "parameter"));
    // Not a mapped IPv4 address, so the prefix stays in the page as well.
    EXPECT_EQ("::ffff:abcd", text_of(e2, "ip"));
}

TEST_F(LogSearch, NumberOfEntriesStaysWithinThePage)
{
    // The number from the daemon is brought into the range 0 to 100 before rows are read: 150
    // shows 100 rows and -4 shows none. Without that, a bad reply would lead past the end of the
    // row array.
    struct Case {
        int num;
        size_t shown;
    } cases[] = {{150, 100}, {-4, 0}, {100, 100}, {1, 1}};
    for (const Case &c : cases) {
        TestRoot fresh;
        DaemonHarness d(fresh);
        // All rows are filled, so the number shown depends on num alone.
        std::vector<op_log_record> rows(LOG_PAGE_ENTRIES, log_entry(4, 201, 900, "1.2.3.4", "u"));
        ASSERT_TRUE(d.start(DaemonScript().reply(REQ_SEARCH_LOG, search_reply(500, c.num, rows))));
        CgiRequest req = page_post("/1002", search_body());
        // Each case has a root of its own, so the session has to be made there; one from the
        // fixture's root would be unknown to it.
        req.cookie = session_cookie(fresh, "admin");
        CgiResult r = cgi_run(fresh, req);
        JsonPtr page(json_tokener_parse(r.body().c_str()));
        ASSERT_TRUE(page) << r.out;
        EXPECT_EQ(static_cast<int>(c.shown), json_object_get_int(at(page.get(), "num"))) << c.num;
        json_object *log = at(page.get(), "log");
        ASSERT_EQ(c.shown, json_object_array_length(log)) << c.num;
        // The index is unsigned, so taking 1 from 0 would wrap around to a huge row number.
        if (c.shown > 0) {
            EXPECT_EQ(static_cast<int>(c.shown) - 1,
                      json_object_get_int(at(json_object_array_get_idx(log, c.shown - 1), "no")));
        }
    }
}

TEST_F(LogSearch, RefusedBodiesShortRepliesAndTimeOut)
{
    // The valid first sub-type 10 and a hundred times 11 make 101 entries, one more than is
    // accepted.
    const std::string many = [] {
        std::string s = "[10";
        for (int i = 0; i < 100; ++i)
            s += ",11";
        return s + "]";
    }();
    // The last member tells whether the request gets as far as the daemon; refused bodies must be
    // stopped before that.
    struct Case {
        std::string what, body, out;
        bool sent;
    } cases[] = {
        {"no body", "", JSON_ERROR, false},
        {"not JSON", "mainType=4", JSON_ERROR, false},
        {"first sub-type 9", with(search_body(), "[10]", "[9]"), JSON_ERROR, false},
        {"language with a slash", with(search_body(), "en-US", "en/../x"), JSON_ERROR, false},
        {"101 sub-types", with(search_body(), "[10]", many), JSON_ERROR, false},
        {"time not in its pattern", with(search_body(), "2024-01-15 08:30:00", "2024-01-15T08:30:00"),
         JSON_ERROR, false},
        {"short reply", search_body(), JSON_HEADER "ERROR", true},
    };
    // A reply too short for the search record; only the last case gets to see it.
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_SEARCH_LOG, Bytes(67207, 0))));
    size_t sent = 0;
    for (const Case &c : cases) {
        // An empty body is sent as a GET, so that case has no posted data at all.
        CgiResult r = run(c.body.empty() ? page_get("/1002") : page_post("/1002", c.body));
        EXPECT_EQ(c.out, r.out) << c.what;
        // Adds 0 or 1, so the expected number of journal entries follows the table.
        sent += c.sent;
    }
    EXPECT_EQ(sent, journal().size());

    // Started again with a daemon that never answers, after the journal of the first run has been
    // checked.
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_SEARCH_LOG)));
    EXPECT_EQ(JSON_ERROR, run(page_post("/1002", search_body())).out);
}

TEST_F(LogSearch, FindsWhatThePagesLogged)
{
    // No script here: the daemon's built-in handling has to store what the pages log and find it
    // again.
    ASSERT_TRUE(daemon.start());
    CgiRequest restart = page_get("/1004");
    restart.remote_addr = "::ffff:10.1.2.3";
    EXPECT_EQ(TEXT_HEADER "OK", run(restart).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/1006", "{\"keepIp\":1}")).out);

    time_t now = time(nullptr);
    char from[32], to[32];
    struct tm tm;
    // An hour on either side keeps the entries inside the window however the seconds fall. The
    // texts are in the local time of the test process, and the request sets no zone of its own, so
    // both sides have to use the same one.
    time_t start = now - 3600, end = now + 3600;
    strftime(from, sizeof from, "%Y-%m-%d %H:%M:%S", localtime_r(&start, &tm));
    strftime(to, sizeof to, "%Y-%m-%d %H:%M:%S", localtime_r(&end, &tm));
    // Sub-type 10 finds both entries although they are of different kinds, whereas 201 below finds
    // neither.
    CgiResult r = run(page_post("/1002", std::string("{\"language\":\"en\",\"mainType\":4,\"subTypeArr\":[10],"
                                                     "\"startTime\":\"") + from + "\",\"endTime\":\"" + to +
                                             "\",\"curPageNum\":1,\"chnMask\":\"\",\"searchNoChn\":1}"));
    JsonPtr page(json_tokener_parse(r.body().c_str()));
    ASSERT_TRUE(page) << r.out;
    EXPECT_EQ(2, json_object_get_int(at(page.get(), "count")));
    json_object *log = at(page.get(), "log");
    ASSERT_EQ(2u, json_object_array_length(log));
    json_object *first = json_object_array_get_idx(log, 0);
    // The entries come back in the order they were logged, the restart first.
    EXPECT_EQ("Restart", text_of(first, "subType"));
    EXPECT_EQ("admin", text_of(first, "user"));
    EXPECT_EQ("10.1.2.3", text_of(first, "ip"));
    EXPECT_EQ("Restore Defaults", text_of(json_object_array_get_idx(log, 1), "subType"));

    // Another sub-type finds neither.
    r = run(page_post("/1002", std::string("{\"language\":\"en\",\"mainType\":4,\"subTypeArr\":[201],"
                                           "\"startTime\":\"") + from + "\",\"endTime\":\"" + to +
                                   "\",\"curPageNum\":1}"));
    // Replaces the first page, which owned the entries looked at above, so log and first must not
    // be used from here on.
    page.reset(json_tokener_parse(r.body().c_str()));
    ASSERT_TRUE(page) << r.out;
    EXPECT_EQ(0, json_object_get_int(at(page.get(), "count")));
}

using LogDetail = PageTest;

TEST_F(LogDetail, EntrySentBackIsRestoredExactly)
{
    // The negative sub-type goes out as 32 bits and has to come back as the same negative 64-bit
    // value, not as a large positive one.
    op_log_record e = log_entry(4, -5, 913, "10.0.0.9", "operator");
    e.chanNo = 12;
    e.size = 512;
    // Runs from 255 down to 0 and starts over, so every byte value occurs, including NUL and those
    // with the top bit set.
    for (int i = 0; i < OP_LOG_DETAIL_LEN; ++i)
        e.detail[i] = static_cast<char>(255 - i % 256);
    // The reply text ends at its NUL, so the x behind it must not be printed.
    ASSERT_TRUE(daemon.start(DaemonScript()
                                 .reply(REQ_SEARCH_LOG, search_reply(1, 1, {e}))
                                 .reply(REQ_GET_LOG_DETAIL, Bytes{'c', 'h', 'a', 'n', 'g', 'e', 'd', 0, 'x'})));
    CgiResult listed = run(page_post("/1002", search_body()));
    JsonPtr page(json_tokener_parse(listed.body().c_str()));
    ASSERT_TRUE(page) << listed.out;
    // The entry still belongs to the page, which has to live until the entry has been posted.
    json_object *entry = json_object_array_get_idx(at(page.get(), "log"), 0);
    ASSERT_NE(nullptr, entry);

    CgiResult r = run(page_post("/1021", json_object_to_json_string(entry)));
    EXPECT_EQ(TEXT_HEADER "changed", r.out);
    std::vector<JournalEntry> j = journal();
    // The search comes first and the detail request second, so the restored record is at index 1.
    ASSERT_EQ(2u, j.size());
    ASSERT_EQ(REQ_GET_LOG_DETAIL, j[1].code);
    op_log_record sent = journal_record<op_log_record>(j[1]);
    // Compared as bytes because the detail contains NULs. The printed text stops at the first one,
    // so the rest can only come back through the number groups.
    EXPECT_EQ(0, memcmp(e.detail, sent.detail, sizeof e.detail));
    EXPECT_EQ(-5, sent.subType);
    EXPECT_EQ(4, sent.mainType);
    EXPECT_EQ(e.pts, sent.pts);
    EXPECT_EQ(913, sent.parameter);
    EXPECT_EQ(1, sent.remote);
    EXPECT_EQ(12, sent.chanNo);
    EXPECT_EQ(512, sent.size);
    EXPECT_STREQ("10.0.0.9", sent.ip);
    EXPECT_STREQ("operator", sent.user);
}

TEST_F(LogDetail, EmptyTextMissingGroupsRefusalsAndTimeOut)
{
    ASSERT_TRUE(daemon.start());
    // The daemon has no detail text for this entry; groups past the list are 0.
    EXPECT_EQ(TEXT_HEADER "N/A", run(page_post("/1021", "{\"mainTypeValue\":4,\"detail2\":[16909060]}")).out);
    EXPECT_EQ("", run(page_post("/1021", "detail")).out);
    EXPECT_EQ("", run(page_get("/1021")).out);
    std::vector<JournalEntry> j = journal();
    // Only the first request reaches the daemon; the body that is not JSON and the GET are dropped
    // without an answer.
    ASSERT_EQ(1u, j.size());
    op_log_record sent = journal_record<op_log_record>(j[0]);
    // 16909060 is 0x01020304, and its highest byte goes first into the detail.
    EXPECT_EQ(std::string("\x01\x02\x03\x04", 4), std::string(sent.detail, 4));
    EXPECT_EQ(std::string(OP_LOG_DETAIL_LEN - 4, '\0'), std::string(sent.detail + 4, OP_LOG_DETAIL_LEN - 4));

    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_GET_LOG_DETAIL)));
    // An empty object is enough for a request, so this error comes from the missing answer and not
    // from the body.
    EXPECT_EQ(TEXT_HEADER "CGI ERROR", run(page_post("/1021", "{}")).out);
}

} // namespace
