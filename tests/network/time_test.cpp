// The clock page: the local time and the stored settings, and a write that
// answers once the daemon has set the clock.
#include "json_owner.h"
#include "network_fixture.h"
#include "page_fixture.h"
#include "req_codes.h"

#include <json-c/json.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// Checks the clock page in both directions: what a write stores and sends to the daemon, and how a
// read prints the local time next to the stored settings. An accepted write stores the settings,
// sends the time text as 1701, confirms with 1711 once the daemon has answered, and leaves a log
// entry. The tests build their bodies from these settings through time_body, then add, change or
// cut out single keys. Two tests cut by exact text and length, so a change to the wording here has
// to be followed there.
const char kSettings[] = R"("ntpEnable":0,"dstEnable":1,"timeZone":"GMT+09:00","timeZoneName":"Tokyo",)"
                         R"("ntpServer":"ntp.example","syncEnable":1,"syncInterval":12,"syncPc":0)";

// Adds the extra keys after a comma, or nothing when the text is empty, so the result stays valid
// JSON. A key given again in the extra part comes later in the object and replaces the earlier
// value, which is how a case turns ntpEnable from 0 to 1.
std::string time_body(const std::string &more)
{
    return "{" + std::string(kSettings) + (more.empty() ? "" : "," + more) + "}";
}

using TimePage = PageTest;

TEST_F(TimePage, SetAnswersOkAfterTheDaemonAndConfirmsTheClock)
{
    const std::string forty(40, '9');
    // The manual time is sent in quotes, but the text is empty when NTP is on or failoverMode is
    // 2; a failoverMode of 1 changes nothing. The last row overruns the 32-byte text: the opening
    // quote, 30 digits and the terminating zero fill it.
    struct Case {
        std::string more;   // keys after the settings
        std::string sent;   // the text of REQ_SET_SYSTEM_TIME
    } cases[] = {
        {R"("manualTime":"2024-03-07 09:05:03")", "\"2024-03-07 09:05:03\""},
        {R"("ntpEnable":1,"manualTime":"2024-03-07 09:05:03")", ""},
        {R"("manualTime":"2024-03-07 09:05:03","failoverMode":2)", ""},
        {R"("manualTime":"2024-03-07 09:05:03","failoverMode":1)", "\"2024-03-07 09:05:03\""},
        {"\"manualTime\":\"" + forty + "\"", "\"" + forty.substr(0, 30)},   // the closing quote is lost
    };
    ASSERT_TRUE(daemon.start());
    for (const Case &c : cases)
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7001", time_body(c.more))).out) << c.more;
    std::vector<JournalEntry> j = journal();
    // Every write gives the same three requests in this order, whether or not it has a time to
    // send, so the full list is this one repeated for each case.
    std::vector<std::string> one = {"1701", "1711", "3485:225/900"}, all;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        all.insert(all.end(), one.begin(), one.end());
        // Stops the test before j is read past its end, should a write have sent fewer requests
        // than expected.
        ASSERT_LT(3 * i, j.size());
        EXPECT_EQ(32u, j[3 * i].payload.size());
        EXPECT_EQ(cases[i].sent, payload_text(j[3 * i].payload)) << cases[i].more;
    }
    EXPECT_EQ(all, sent_codes(j));
    // The second request, 1711, carries no data.
    EXPECT_EQ(0u, j[1].size);
    // The record shows the last case, whose ntpEnable is 0 again, so the 1 of the second case must
    // have been overwritten.
    std::optional<time_conf> conf = db.read<time_conf>("time_conf", 0);
    ASSERT_TRUE(conf);
    EXPECT_EQ(0, conf->ntpEnable);
    EXPECT_EQ(1, conf->dstEnable);
    EXPECT_STREQ("GMT+09:00", conf->timeZone);
    EXPECT_STREQ("Tokyo", conf->timeZoneName);
    EXPECT_STREQ("ntp.example", conf->ntpServer);
    EXPECT_EQ(12, conf->syncInterval);
}

TEST_F(TimePage, SilentDaemonGivesTheErrorAlone)
{
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_SET_SYSTEM_TIME)));
    EXPECT_EQ(JSON_ERROR, run(page_post("/7001", time_body(R"("manualTime":"2024-03-07 09:05:03")"))).out);
    // The settings are stored all the same, and the change is logged.
    EXPECT_STREQ("Tokyo", db.read<time_conf>("time_conf", 0)->timeZoneName);
    // Without an answer to 1701 the confirming 1711 is never sent; in the normal case it stands
    // between these two.
    EXPECT_EQ((std::vector<std::string>{"1701", "3485:225/900"}), sent_codes(journal()));
}

TEST_F(TimePage, RefusedBodiesStoreAndSendNothing)
{
    ASSERT_TRUE(daemon.start());
    std::string without_sync_pc = time_body("");
    // The 11 characters include the comma in front, since syncPc is the last key and a comma left
    // at the end would break the JSON. The body is then refused for the missing key and not for
    // its syntax.
    without_sync_pc.erase(without_sync_pc.find(",\"syncPc\":0"), 11);
    std::string ntp_two = time_body("");
    ntp_two.replace(ntp_two.find("\"ntpEnable\":0"), 13, "\"ntpEnable\":2");
    for (const std::string &body : {without_sync_pc, ntp_two, std::string(""), std::string("ntpEnable=0")})
        EXPECT_EQ("", run(page_post("/7001", body)).out) << body;
    // No record was seeded, yet one filled with zeros is there to be read. A refused body has to
    // leave exactly these bytes.
    EXPECT_EQ(std::string(sizeof(time_conf), '\0'), *db.bytes("time_conf", 0));
    EXPECT_TRUE(journal().empty());
}

TEST_F(TimePage, WithoutNtpServerStoresAnEmptyName)
{
    time_conf stored;
    memset(&stored, 0, sizeof stored);
    snprintf(stored.ntpServer, sizeof stored.ntpServer, "%s", "old.example");
    db.record("time_conf", 0, stored);
    ASSERT_TRUE(daemon.start());
    std::string body = time_body("");
    // Unlike syncPc, the server name may be left out. The 26 characters take its leading comma
    // along, so the keys around it stay correctly separated.
    body.erase(body.find(",\"ntpServer\":\"ntp.example\""), 26);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7001", body)).out);
    // The missing key empties the field; the seeded "old.example" is not kept.
    EXPECT_STREQ("", db.read<time_conf>("time_conf", 0)->ntpServer);
}

// Adds the offset by hand and converts as UTC, so the result does not depend on the time zone in
// which the tests run.
struct tm local_in(time_t t, long offset)
{
    t += offset;
    struct tm tm;
    gmtime_r(&t, &tm);
    return tm;
}

// Pads to two digits, so 7 becomes "07", as the page prints its date and time parts.
std::string two(int v)
{
    char text[8];
    snprintf(text, sizeof text, "%.2d", v);
    return text;
}

TEST_F(TimePage, GetPrintsTheLocalTimeWithLeadingZerosAndTheSettings)
{
    time_conf stored;
    memset(&stored, 0, sizeof stored);
    stored.ntpEnable = 1;
    snprintf(stored.timeZone, sizeof stored.timeZone, "%s", "GMT+09:00");
    snprintf(stored.timeZoneName, sizeof stored.timeZoneName, "%s", "Tokyo");
    snprintf(stored.ntpServer, sizeof stored.ntpServer, "%s", "pool.ntp.org");
    stored.syncEnable = 1;
    stored.syncInterval = 24;
    stored.syncPc = 1;
    db.record("time_conf", 0, stored);
    ASSERT_TRUE(daemon.start());
    // Nine hours east: a page in UTC would show other hours.
    CgiRequest req = page_get("/7000");
    // In a POSIX zone text the sign counts westward, so -9 is nine hours ahead of UTC and matches
    // the 9 * 3600 used below.
    req.env.emplace_back("TZ", "KXT-9");
    // The page reads the clock at some second between these two readings. The loop below builds
    // the expected page for each second in that span and accepts a match with one of them, so a
    // tick during the run does not fail the test.
    const time_t before = time(nullptr);
    const std::string page = run(req).out;
    const time_t after = time(nullptr);
    bool matched = false;
    for (time_t t = before; t <= after && !matched; ++t) {
        const struct tm tm = local_in(t, 9 * 3600);
        char server[32];
        strftime(server, sizeof server, "%Y-%m-%d %H:%M:%S", &tm);
        const std::string expected =
            JSON_HEADER "{ \"dateYear\": \"" + std::to_string(tm.tm_year + 1900) + "\", \"dateMon\": \"" +
            two(tm.tm_mon + 1) + "\", \"dateDay\": \"" + two(tm.tm_mday) + "\", \"dateHour\": \"" +
            two(tm.tm_hour) + "\", \"dateMin\": \"" + two(tm.tm_min) + "\", \"dateSec\": \"" +
            two(tm.tm_sec) + "\", \"serverTime\": \"" + server +
            "\", \"ntpEnable\": 1, \"dstEnable\": 0, \"timeZone\": \"GMT+09:00\", \"timeZoneName\": "
            "\"Tokyo\", \"ntpServer\": \"pool.ntp.org\", \"syncEnable\": 1, \"syncInterval\": 24, "
            "\"syncPc\": 1 }";
        matched = page == expected;
    }
    EXPECT_TRUE(matched) << page;
}

} // namespace
