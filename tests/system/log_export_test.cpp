// Log export as CSV (/1003), export state (/1022), log type catalogue (/1015).
#include "json_owner.h"
#include "kxdb.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "log_records.h"
#include "system/system.h"
#include "text_shape.h"

#include <json-c/json.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Drives the log pages against a scripted daemon. A posted export becomes a log_search_req, the
// daemon answers with the path of a binary file of log_export_entry records, and the page turns
// that file into CSV and removes it. While the export waits, the marker /tmp/log/log_web exists
// and /1022 answers OK. The helpers build request, reply and file, and parse_csv reads the answer
// back. The daemon has to be started with its script before the request runs; journal() then shows
// what reached it.
const std::pair<std::string, std::string> kZone = {"TZ", "CET-1CEST,M3.5.0,M10.5.0/3"};
// The comma after the last column gives every line an empty tenth cell.
const char kColumns[] = "Number,Time,Main,Sub,Parameter,User,Ip,Channel,Log information,\r\n";

// main_type and subs go in as raw JSON, ch as a quoted string that can hold a full 64-bit mask.
// The times name no zone, so their meaning depends on the TZ the page runs with. curPageNum is 4
// so that a page number copied from the request would show up in the daemon's record.
std::string export_body(const std::string &main_type, const std::string &subs, const std::string &ch = "0")
{
    return "{\"language\":\"en\",\"mainType\":" + main_type + ",\"subTypeArr\":" + subs +
           ",\"startTime\":\"2024-01-15T08:30:00\",\"endTime\":\"2024-07-01T12:00:00\","
           "\"curPageNum\":4,\"na\":1,\"ch\":\"" + ch + "\"}";
}

// The record travels as raw bytes, so it is zeroed first to keep the rest of path and any padding
// defined. With an empty path the page prints only the column heading.
Bytes export_reply(const std::string &path)
{
    log_export_reply r;
    memset(&r, 0, sizeof r);
    snprintf(r.path, sizeof r.path, "%s", path.c_str());
    return record_bytes(r);
}

// mainType is 4 whatever main type a test asks for, which shows that the Main column follows the
// entry and not the request.
log_export_entry export_entry(int32_t pts, int sub_type, int parameter, const char *user, const char *ip,
                              int chan, const char *detail)
{
    log_export_entry e;
    memset(&e, 0, sizeof e);
    e.log.mainType = 4;
    e.log.subType = sub_type;
    e.log.parameter = parameter;
    e.log.pts = pts;
    e.log.chanNo = chan;
    snprintf(e.log.user, sizeof e.log.user, "%s", user);
    snprintf(e.log.ip, sizeof e.log.ip, "%s", ip);
    snprintf(e.detail, sizeof e.detail, "%s", detail);
    return e;
}

// The daemon's export file: the count it claims, then the entries.
std::string export_file(int32_t n, const std::vector<log_export_entry> &entries)
{
    // n is kept apart from entries.size() so that a test can claim more than it supplies, such as
    // 5 with 2 entries.
    std::string data(reinterpret_cast<const char *>(&n), sizeof n);
    for (const log_export_entry &e : entries)
        data.append(reinterpret_cast<const char *>(&e), sizeof e);
    return data;
}

// The records of a CSV text as RFC 4180 reads them.
std::vector<std::vector<std::string>> parse_csv(const std::string &text)
{
    std::vector<std::vector<std::string>> rows(1);
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // The doubled quote has to be tried before the single one, which would end the cell
            // early: "a""b" is read as a"b.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(cell);
            cell.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // CR and LF together end the record, and ++i steps over the LF. A CR alone does not
            // get here and stays part of its cell.
            rows.back().push_back(cell);
            cell.clear();
            rows.emplace_back();
            ++i;
        } else {
            cell += c;
        }
    }
    // The last line end has already opened another row, which is dropped here; empty text
    // therefore gives no rows at all.
    if (rows.back().empty() && cell.empty())
        rows.pop_back();
    return rows;
}

TEST(LogCsv, CellsKeepTheirColumnsAndAreNoFormulas)
{
    // Two steps, in this order: a text that starts with =, +, - or @ gets an apostrophe in front,
    // then a text with a comma, quote or line break is quoted and its own quotes doubled.
    // =HYPERLINK("x","y") needs both, so its apostrophe stands inside the quotes. Only the first
    // character counts, as a=b shows, and always asks for quotes in any case.
    struct Case {
        std::string text;
        bool always;
        std::string cell;
    } cases[] = {
        {"admin", false, "admin"},
        {"a,b", false, "\"a,b\""},
        {"say \"hi\"", false, "\"say \"\"hi\"\"\""},
        {"two\r\nlines", false, "\"two\r\nlines\""},
        {"=1+2", false, "'=1+2"},
        {"+cmd", false, "'+cmd"},
        {"-2", false, "'-2"},
        {"@SUM(A1)", false, "'@SUM(A1)"},
        {"=HYPERLINK(\"x\",\"y\")", false, "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"a=b", false, "a=b"},
        {"N/A", true, "\"N/A\""},
        {"", false, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.cell, log_csv_text(c.text, c.always)) << c.text;
}

using LogExport = PageTest;

TEST_F(LogExport, RequestCarriesTheExport)
{
    // For main type 4 an element is 10 plus a bit set: bit n of the first set means sub type 101 +
    // n, bit n of the third 200 + n. So 11 is 10 + 1 and gives 101, while 12 in third place is 10
    // + 2 and gives 201. A first element of exactly 10 sends the array as it came, and so does
    // main type 2.
    struct Case {
        std::string main_type, subs, ch;
        std::vector<int64_t> sent;
        uint64_t mask;
    } cases[] = {
        {"4", "[10]", "1", {10}, 1},
        {"4", "[11,10,10]", "0", {101}, 0},
        {"4", "[11,10,12]", "0", {101, 201}, 0},
        {"4", "[10,10,12]", "0", {10, 10, 12}, 0},
        // Bits 0 and 29 of the first set, bit 2 of the third; a fourth element is dropped.
        {"4", "[536870923,10,14,99]", "0", {101, 130, 202}, 0},
        // Missing sets select nothing.
        {"4", "[12]", "0", {102}, 0},
        {"2", "[11,10,12]", "18446744073709551615", {11, 10, 12}, ~uint64_t(0)},
    };
    // One daemon serves all the cases, so its journal holds their requests in the order of the
    // table.
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_EXPORT_LOG, export_reply(""))));
    for (const Case &c : cases) {
        CgiRequest req = page_post("/1003", export_body(c.main_type, c.subs, c.ch));
        req.env = {kZone};
        CgiResult r = run(req);
        EXPECT_NE(std::string::npos, r.out.find(kColumns)) << c.subs;
    }
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(sizeof cases / sizeof cases[0], j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const Case &c = cases[i];
        ASSERT_EQ(REQ_EXPORT_LOG, j[i].code);
        log_search_req s = journal_record<log_search_req>(j[i]);
        // 08:30 in January is CET, one hour ahead of UTC, so 07:30 UTC; 12:00 in July is CEST, two
        // hours ahead, so 10:00 UTC. The pair fails if the page leaves out summer time.
        EXPECT_EQ(1705303800, s.startTime);
        EXPECT_EQ(1719828000, s.endTime);
        EXPECT_EQ(std::stoi(c.main_type), s.mainType);
        EXPECT_EQ(1, s.page);   // not the request's curPageNum
        EXPECT_EQ(1, s.noChn);
        EXPECT_EQ(c.mask, s.chnMask) << c.ch;
        ASSERT_EQ(static_cast<int>(c.sent.size()), s.subTypeNum) << c.subs;
        for (size_t k = 0; k < c.sent.size(); ++k)
            EXPECT_EQ(c.sent[k], s.subType[k]) << c.subs << " element " << k;
        // The element behind the last one sent is still zero, so nothing is left over from
        // decoding.
        EXPECT_EQ(0, s.subType[c.sent.size()]) << c.subs;
    }
}

TEST_F(LogExport, FileBecomesCsvWithItsColumns)
{
    // The value reappears in the name of the downloaded file.
    db.param("mac_conf", "0011AABBCCDD");
    // Each entry covers several conversions: ::ffff: and %eth1 are cut from the addresses, the
    // unknown parameter 12345 and the empty detail become N/A, and texts starting with =, - or @
    // get their apostrophe.
    std::vector<log_export_entry> entries = {
        export_entry(1719828000, 200, 900, "=HYPERLINK(\"http://x\")", "::ffff:10.0.0.1", 0, "say \"hi\", ok"),
        export_entry(1705303800, 213, 12345, "ad,min", "fe80::2%eth1", 5, ""),
        export_entry(1705303800, 204, 913, "-op", "10.0.0.3", 1, "@x"),
    };
    root.write_file("/tmp/log/exp.bin", export_file(3, entries));
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_EXPORT_LOG, export_reply("/tmp/log/exp.bin"))));
    // Main type 8 names the file Information_log, although the rows below say Operation.
    CgiRequest req = page_post("/1003", export_body("8", "[10]"));
    req.env = {kZone};
    CgiResult r = run(req);

    const std::string head = r.out.substr(0, r.out.find("\r\n\r\n") + 4);
    // The 14 digits are matched by shape only, since they differ from run to run.
    ASSERT_TRUE(matches_shape(head, "Content-Type:application/octet-stream\r\n"
                                    "Content-Disposition: attachment; filename= "
                                    "Information_log_0011AABBCCDD_{digit*14}.csv\r\n\r\n"))
        << r.out;
    const std::string csv = r.out.substr(head.size());
    EXPECT_EQ(std::string(kColumns) +
                  "1,2024-07-01 12:00:00,Operation,Restart,System,\"'=HYPERLINK(\"\"http://x\"\")\","
                  "10.0.0.1,0,\"say \"\"hi\"\", ok\",\r\n"
                  "2,2024-01-15 08:30:00,Operation,Configuration Export,N/A,\"ad,min\",fe80::2,5,\"N/A\",\r\n"
                  "3,2024-01-15 08:30:00,Operation,Settings Changed,Display,'-op,10.0.0.3,1,\"'@x\",\r\n",
              csv);
    // Every record has the nine columns (and the empty cell after the last comma).
    std::vector<std::vector<std::string>> rows = parse_csv(csv);
    ASSERT_EQ(4u, rows.size());
    for (const auto &row : rows)
        EXPECT_EQ(10u, row.size());
    // Row 0 is the heading, so rows[2] is the second entry.
    EXPECT_EQ("ad,min", rows[2][5]);
    EXPECT_EQ("say \"hi\", ok", rows[1][8]);
    EXPECT_FALSE(root.exists("/tmp/log/exp.bin"));
    // A folder that was there before stays.
    EXPECT_TRUE(root.exists("/tmp/log"));
}

TEST_F(LogExport, ShortAndMissingFilesGiveTheRowsThereAre)
{
    log_export_entry e = export_entry(1719828000, 201, 900, "admin", "10.0.0.1", 0, "x");
    // The file claims five entries but holds two whole ones and 100 bytes of a third. The broken
    // one must not become a row, which leaves the heading and two rows.
    std::string truncated = export_file(5, {e, e});
    truncated += std::string(100, 'z');
    root.write_file("/tmp/log/short.bin", truncated);
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_EXPORT_LOG, export_reply("/tmp/log/short.bin"))));
    CgiResult r = run(page_post("/1003", export_body("4", "[10]")));
    std::vector<std::vector<std::string>> rows = parse_csv(r.body());
    ASSERT_EQ(3u, rows.size()) << r.out;
    EXPECT_EQ("2", rows[2][0]);
    daemon.stop();

    for (const Bytes &reply : {export_reply("/tmp/log/none.bin"), export_reply("")}) {
        ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_EXPORT_LOG, reply)));
        r = run(page_post("/1003", export_body("4", "[10]")));
        EXPECT_EQ(kColumns, r.body());
        // No mac_conf is set in this test, so nothing stands between the two underscores.
        EXPECT_EQ(0u, r.out.find("Content-Type:application/octet-stream\r\n"
                                 "Content-Disposition: attachment; filename= Operation_log__"));
        daemon.stop();
    }
}

// A reply naming the database once printed it as CSV rows and removed it:
// only a regular file below /tmp, reached through no link and of no other
// name, is the export.
TEST_F(LogExport, OnlyAnExportFileBelowTmpIsReadAndRemoved)
{
    // A well-formed export with one entry: had the page read it through any of the paths below, a
    // row would follow the heading.
    const std::string rows = export_file(1, {export_entry(1719828000, 201, 900, "admin", "10.0.0.1", 0, "x")});
    root.write_file("/mnt/nand/elsewhere/exp.bin", rows);
    make_dirs(root.path("/tmp/log"));
    // The first link stands for the file itself, the second for a folder on the way to it, so
    // checking only the last part of a path would not be enough.
    ASSERT_EQ(0, symlink(root.path("/mnt/nand/elsewhere/exp.bin").c_str(), root.path("/tmp/log/link.bin").c_str()));
    ASSERT_EQ(0, symlink(root.path("/mnt/nand/elsewhere").c_str(), root.path("/tmp/folder").c_str()));
    // A second name below /tmp of a file elsewhere.
    ASSERT_EQ(0, link(root.path("/mnt/nand/elsewhere/exp.bin").c_str(), root.path("/tmp/log/second.bin").c_str()));
    // The paths leave /tmp by name, by .. or through a link, or stay below it and are no export: a
    // second name, a relative path, a folder, and the page's own marker. For /tmp/log the file to
    // keep is link.bin, which shows that the folder is not emptied.
    struct Case {
        const char *path;   // what the daemon's answer names
        const char *file;   // a file that must stay as it is, or null
    } cases[] = {
        {KXDB_PATH, KXDB_PATH},
        {"/mnt/nand/elsewhere/exp.bin", "/mnt/nand/elsewhere/exp.bin"},
        {"/tmp/../mnt/nand/elsewhere/exp.bin", "/mnt/nand/elsewhere/exp.bin"},
        {"/tmp/log/../../mnt/nand/elsewhere/exp.bin", "/mnt/nand/elsewhere/exp.bin"},
        {"/tmp/log/link.bin", "/tmp/log/link.bin"},
        {"/tmp/folder/exp.bin", "/mnt/nand/elsewhere/exp.bin"},
        {"/tmp/log/second.bin", "/mnt/nand/elsewhere/exp.bin"},
        {"tmp/log/exp.bin", nullptr},
        {"/tmp/log", "/tmp/log/link.bin"},
        {"/tmp/log/log_web", nullptr},
    };
    const std::string database = root.read_file(KXDB_PATH);
    for (const Case &c : cases) {
        ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_EXPORT_LOG, export_reply(c.path))));
        const CgiResult r = run(page_post("/1003", export_body("4", "[10]")));
        daemon.stop();
        EXPECT_EQ(kColumns, r.body()) << c.path;
        if (c.file) {
            EXPECT_TRUE(root.exists(c.file)) << c.path;
        }
    }
    // The loop checked only that the files still exist; their contents are compared once, after
    // all the cases.
    EXPECT_EQ(database, root.read_file(KXDB_PATH));
    EXPECT_EQ(rows, root.read_file("/mnt/nand/elsewhere/exp.bin"));

    // Below /tmp the file is read and removed.
    root.write_file("/tmp/exp.bin", rows);
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_EXPORT_LOG, export_reply("/tmp/exp.bin"))));
    // Two rows are the heading and the one entry.
    EXPECT_EQ(2u, parse_csv(run(page_post("/1003", export_body("4", "[10]"))).body()).size());
    EXPECT_FALSE(root.exists("/tmp/exp.bin"));
}

// The marker was once opened through a link, which emptied the file it
// named (the database, after which no login worked): a marker that is a
// link or a second name of a file elsewhere leaves that file whole.
TEST_F(LogExport, MarkerOfAnotherFileLeavesItWhole)
{
    root.write_file("/mnt/nand/elsewhere/text.txt", "a text file of 27 bytes....");
    make_dirs(root.path("/tmp/log"));
    const struct Case {
        // symlink and link share this signature, so the table can name the call that makes the
        // marker.
        int (*make)(const char *, const char *);
        const char *file;
    } cases[] = {{symlink, KXDB_PATH}, {link, "/mnt/nand/elsewhere/text.txt"}};
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_EXPORT_LOG, export_reply(""))));
    for (const Case &c : cases) {
        // Read before the marker is made, so that a change made by the export shows.
        const std::string before = root.read_file(c.file);
        ASSERT_EQ(0, c.make(root.path(c.file).c_str(), root.path("/tmp/log/log_web").c_str()));
        EXPECT_EQ(kColumns, run(page_post("/1003", export_body("4", "[10]"))).body()) << c.file;
        // Compared as a bool, so a failure prints the file's name and not the bytes of the
        // database.
        EXPECT_TRUE(root.read_file(c.file) == before) << c.file << " changed";
        // The next case makes its marker under the same name, which fails if the old one is still
        // there. The result is not checked, as the export may have removed it already.
        unlink(root.path("/tmp/log/log_web").c_str());
    }
}

TEST_F(LogExport, ExportsWhatThePagesLogged)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_get("/1004")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/1006", "{}")).out);
    time_t now = time(nullptr);
    char from[32], to[32];
    struct tm tm;
    // The request takes local times without a zone, hence localtime_r. An hour on either side
    // leaves room for entries logged during the test.
    time_t start = now - 3600, end = now + 3600;
    strftime(from, sizeof from, "%Y-%m-%dT%H:%M:%S", localtime_r(&start, &tm));
    strftime(to, sizeof to, "%Y-%m-%dT%H:%M:%S", localtime_r(&end, &tm));
    CgiResult r = run(page_post("/1003", std::string("{\"language\":\"en\",\"mainType\":4,\"subTypeArr\":[10],"
                                                     "\"startTime\":\"") + from + "\",\"endTime\":\"" + to +
                                             "\",\"curPageNum\":1,\"na\":1,\"ch\":\"0\"}"));
    std::vector<std::vector<std::string>> rows = parse_csv(r.body());
    ASSERT_EQ(3u, rows.size()) << r.out;
    // The time cannot be known beforehand, so that cell is compared with itself; the others are
    // fixed.
    EXPECT_EQ((std::vector<std::string>{"1", rows[1][1], "Operation", "Restart", "System", "admin",
                                        "192.168.1.20", "0", "N/A", ""}),
              rows[1]);
    EXPECT_EQ("Restore Defaults", rows[2][3]);
    // The folder the export made goes with it.
    EXPECT_FALSE(root.exists("/tmp/log"));
}

TEST_F(LogExport, StateIsOkOnlyWhileAnExportWaits)
{
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_EXPORT_LOG, export_reply(""), 1, 3000)));
    EXPECT_EQ(TEXT_HEADER "NO", run(page_get("/1022")).out);
    CgiResult exported;
    std::atomic<bool> done{false};
    // The daemon holds its answer back long enough for the state page to
    // see the export waiting, so the export waits in real time: its scaled
    // wait would end before the answer.
    CgiRequest req = page_post("/1003", export_body("4", "[10]"));
    req.env = {{"NVR_TIME_SCALE", "1"}};
    std::thread t([&] {
        exported = run(req);
        done = true;
    });
    // Waiting on done as well ends the loop if the export finishes without ever making its marker.
    while (!done && !root.exists("/tmp/log/log_web"))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Only noted here and checked after the join: a fatal assertion would return now and destroy a
    // thread that is still joinable, which ends the whole program.
    bool seen = !done && run(page_get("/1022")).out == TEXT_HEADER "OK";
    t.join();
    EXPECT_TRUE(seen);
    EXPECT_EQ(kColumns, exported.body());
    EXPECT_EQ(TEXT_HEADER "NO", run(page_get("/1022")).out);
    EXPECT_FALSE(root.exists("/tmp/log/log_web"));
}

TEST_F(LogExport, RefusedBodiesAndTimeOut)
{
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_EXPORT_LOG)));
    std::string many = "[10";
    // With the first 10 this makes 101 elements, which is refused.
    for (int i = 0; i < 100; ++i)
        many += ",10";
    many += "]";
    for (const std::string &body :
         {std::string(), std::string("not json"), export_body("4", "[9]"), export_body("4", many),
          export_body("0", "[10]"), std::string("{\"language\":\"e n\",\"mainType\":4,\"subTypeArr\":[10],"
                                                "\"startTime\":\"2024-01-15T08:30:00\","
                                                "\"endTime\":\"2024-07-01T12:00:00\",\"curPageNum\":1}"),
          std::string("{\"language\":\"en\",\"mainType\":4,\"subTypeArr\":[10],"
                      "\"startTime\":\"2024-01-15 08:30:00\",\"endTime\":\"2024-07-01T12:00:00\","
                      "\"curPageNum\":1}")}) {
        // The empty body goes out as a GET, the others as a POST.
        CgiResult r = run(body.empty() ? page_get("/1003") : page_post("/1003", body));
        EXPECT_EQ("", r.out) << body;
    }
    // A well-formed request that gets no answer ends in JSON_ERROR, while a refused body above
    // gives no output at all.
    EXPECT_EQ(JSON_ERROR, run(page_post("/1003", export_body("4", "[10]"))).out);
    EXPECT_FALSE(root.exists("/tmp/log"));
    // Only the last request reached the daemon; the refused ones stopped before it.
    EXPECT_EQ(1u, journal().size());
}

std::vector<int> catalogue_keys(json_object *list)
{
    std::vector<int> keys;
    for (size_t i = 0; i < json_object_array_length(list); ++i) {
        // Reset for each element: if key is missing, k stays null and json_object_get_int gives 0,
        // so the gap shows in the comparison.
        json_object *k = nullptr;
        json_object_object_get_ex(json_object_array_get_idx(list, i), "key", &k);
        keys.push_back(json_object_get_int(k));
    }
    return keys;
}

// Both ends count, and the values in without are left out: range(11, 14, {12}) gives 11, 13, 14.
std::vector<int> range(int from, int to, std::vector<int> without = {})
{
    std::vector<int> v;
    for (int i = from; i <= to; ++i)
        if (std::find(without.begin(), without.end(), i) == without.end())
            v.push_back(i);
    return v;
}

// Appends b to a copy of a, keeping the order and any duplicates. A bare brace list cannot be an
// operand, so callers write std::vector<int>{10} in full.
std::vector<int> operator+(std::vector<int> a, const std::vector<int> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using LogTypes = PageTest;

TEST_F(LogTypes, CatalogueListsTheTypesInThePageOrder)
{
    CgiResult r = run(page_post("/1015", "{\"lan\":\"en-US\"}"));
    ASSERT_EQ(0u, r.out.find(JSON_HEADER));
    // page owns the whole tree; mains and subs only point into it and must not be released or used
    // after page is reset.
    JsonPtr page(json_tokener_parse(r.body().c_str()));
    ASSERT_TRUE(page) << r.out;
    json_object *mains = nullptr, *subs = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(page.get(), "mainType", &mains));
    ASSERT_TRUE(json_object_object_get_ex(page.get(), "subType", &subs));
    EXPECT_EQ((std::vector<int>{1, 2, 4, 8, 32, 64}), catalogue_keys(mains));
    EXPECT_STREQ("{ \"key\": 8, \"name\": \"Information\" }",
                 json_object_to_json_string(json_object_array_get_idx(mains, 3)));
    ASSERT_EQ(6u, json_object_array_length(subs));
    // 37 comes after 41 here, so the list is checked for the page's order and not just for its
    // contents.
    const std::vector<int> event_tail = std::vector<int>{38, 39, 40, 41, 37, 42, 43, 44};
    // want[i] belongs to the i-th main type above, and each list starts with 10.
    std::vector<std::vector<int>> want = {
        {10},
        std::vector<int>{10} + range(11, 36, {15, 16, 31, 32}) + event_tail,
        std::vector<int>{10} + range(101, 144) + range(200, 228),
        std::vector<int>{10} + range(500, 521, {507, 508, 509, 510}),
        std::vector<int>{10} + range(400, 413, {408}),
        std::vector<int>{10} + range(600, 603),
    };
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(want[i], catalogue_keys(json_object_array_get_idx(subs, i))) << i;
    // Index 46 follows from the list: 10 is at 0, 101 to 144 fill 1 to 44, 200 is at 45 and 201 at
    // 46.
    EXPECT_STREQ("{ \"key\": 201, \"name\": \"Login\" }",
                 json_object_to_json_string(json_object_array_get_idx(json_object_array_get_idx(subs, 2), 46)));

    // With this oem_type the second list also has 15 and 16, while 31 and 32 stay out.
    db.param("oem_type", 90);
    r = run(page_post("/1015", "{\"lan\":\"de\"}"));
    // This frees the first tree and leaves subs dangling, so subs is fetched again before it is
    // used.
    page.reset(json_tokener_parse(r.body().c_str()));
    ASSERT_TRUE(page) << r.out;
    ASSERT_TRUE(json_object_object_get_ex(page.get(), "subType", &subs));
    EXPECT_EQ(std::vector<int>{10} + range(11, 36, {31, 32}) + event_tail,
              catalogue_keys(json_object_array_get_idx(subs, 1)));

    for (const char *bad : {"", "lan", "{\"lan\":\"../../etc\"}"}) {
        CgiResult refused = run(*bad ? page_post("/1015", bad) : page_get("/1015"));
        EXPECT_EQ(JSON_ERROR, refused.out) << bad;
    }
    // Without a language: the default one's catalogue.
    const std::string english = run(page_post("/1015", "{\"lan\":\"en-US\"}")).out;
    for (const char *body : {"{}", "{\"lan\":\"\"}"})
        EXPECT_EQ(english, run(page_post("/1015", body)).out) << body;
}

} // namespace
