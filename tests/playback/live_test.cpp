// Live view (/4010-/4012), stream addresses (/4018), external ports (/4021)
// and the busy state (/3004).
#include "playback_fixture.h"

#include <gtest/gtest.h>

namespace {

// Runs live-view pages against a daemon scripted with fixed records, then compares the printed
// page and the requests that reached the daemon. Helpers build the reply records and the expected
// text; most tests pass a request and a script to exchange(), which returns the page with only
// that run's journal entries. The test of bad bodies starts the daemon once and calls play()
// instead, so one empty journal covers its whole loop. live_reply() varies just the channel and
// the status, so the tests can tell which channel is logged and when a start fails.
live_start_reply live_reply(int32_t ch, int32_t status)
{
    live_start_reply r;
    // Zeroing the whole record leaves the unread text and any padding with fixed bytes, so the
    // payload is the same on every run.
    memset(&r, 0, sizeof r);
    r.ch = ch;
    r.port = 554;
    r.direct = 1;
    r.status = status;
    snprintf(r.rtspAddr, sizeof r.rtspAddr, "%s", "rtsp://nvr/ch2");
    snprintf(r.resPath, sizeof r.resPath, "%s", "ch2-main");
    return r;
}

const char kLivePage[] = JSON_HEADER "{ \"status\": \"OK\", \"port\": 554, \"direct\": 1, "
                                     "\"rtspAddr\": \"rtsp:\\/\\/nvr\\/ch2\", \"resPath\": \"ch2-main\" }";

using Live = PlaybackTest;

TEST_F(Live, StartAnswersTheAddressAndLogsTheRepliedChannel)
{
    // The request asks for channel 2 while the reply names channel 5, which lets the log check
    // below tell the two apart.
    auto [r, j] = exchange(page_post("/4010", R"({"id":2,"streamType":1,"streamFrom":1})"),
                           DaemonScript().reply_record(REQ_START_LIVE, live_reply(5, 0)));
    EXPECT_EQ(kLivePage, r.out);
    // An assertion that ends the test, because the next lines index both journal entries.
    ASSERT_EQ((std::vector<std::string>{"3500", "3485:208/900"}), sent_codes(j));
    EXPECT_EQ(record_bytes(live_stream_req{2, 1, 1}), j[0].payload);
    // The log counts channels from one: the reply's 5 is logged as 6, while the request's 2 would
    // have given 3.
    EXPECT_EQ(6, journal_record<op_log_record>(j[1]).chanNo);
}

// The log entry is sent before the wait ends: the page is written once,
// never followed by the time-out answer.
TEST_F(Live, StartWritesOnePageEveryTime)
{
    // A time-out that races with the reply could stay hidden in a single run, so the same exchange
    // is repeated and a failure prints its round.
    for (int i = 0; i < 8; ++i) {
        auto [r, j] = exchange(page_post("/4010", R"({"id":2,"streamType":0,"streamFrom":0})"),
                               DaemonScript().reply_record(REQ_START_LIVE, live_reply(2, 0)));
        EXPECT_EQ(kLivePage, r.out) << i;
        EXPECT_EQ((std::vector<std::string>{"3500", "3485:208/900"}), sent_codes(j)) << i;
    }
}

TEST_F(Live, FailedStartAnswersErrorWithoutLog)
{
    // The status of -1 is the only change from a start that works; it turns the page into the
    // error answer and leaves the start request alone in the journal.
    auto [r, j] = exchange(page_post("/4010", R"({"id":2,"streamType":0,"streamFrom":0})"),
                           DaemonScript().reply_record(REQ_START_LIVE, live_reply(2, -1)));
    EXPECT_EQ(JSON_HEADER "{ \"status\": \"ERROR\" }", r.out);
    EXPECT_EQ((std::vector<int>{REQ_START_LIVE}), journal_codes(j));
}

TEST_F(Live, BadStreamsGetNoReplyAndSendNothing)
{
    // The daemon must be listening here, or the empty journal at the end would prove nothing.
    ASSERT_TRUE(daemon.start());
    // Both paths get the same seven bodies. Channel 16 is the first one past the 16-channel device
    // record, and 2 is the first value past the accepted stream types and sources; the others use
    // a negative channel, leave out a key or are not JSON.
    for (const char *path : {"/4010", "/4011"})
        for (const char *body : {R"({"id":2,"streamType":2,"streamFrom":0})", R"({"id":16,"streamType":0,"streamFrom":0})",
                                 R"({"id":-1,"streamType":0,"streamFrom":0})", R"({"id":2,"streamType":0,"streamFrom":2})",
                                 R"({"id":2,"streamType":0})", R"({"streamType":0,"streamFrom":0})", "id=2"})
            EXPECT_EQ("", play(page_post(path, body)).out) << path << " " << body;
    EXPECT_TRUE(journal().empty());
}

TEST_F(Live, StopsSendTheStreamOrAll)
{
    auto [r, j] = exchange(page_post("/4011", R"({"id":3,"streamType":1,"streamFrom":1})"));
    EXPECT_EQ(TEXT_HEADER "OK", r.out);
    ASSERT_EQ((std::vector<int>{REQ_STOP_LIVE}), journal_codes(j));
    // The source goes out as 0 although the body says 1, unlike the start request, which passes it
    // on.
    EXPECT_EQ(record_bytes(live_stream_req{3, 1, 0}), j[0].payload);

    // This page does not need a JSON body, and its request carries no payload.
    auto [all, k] = exchange(page_post("/4012", "anything"));
    EXPECT_EQ(TEXT_HEADER "OK", all.out);
    ASSERT_EQ((std::vector<int>{REQ_STOP_ALL_LIVE}), journal_codes(k));
    EXPECT_EQ(0u, k[0].size);
}

// Each port has its own number from 1 to 10, so two swapped fields would show on the page. Both
// passwords contain "secret", so one search finds either of them.
rtsp_addr_reply addresses(int ch)
{
    rtsp_addr_reply r;
    memset(&r, 0, sizeof r);
    snprintf(r.main, sizeof r.main, "m%d", ch);
    snprintf(r.sub, sizeof r.sub, "s%d", ch);
    r.mainPort = 1;
    r.mainExternalPort = 2;
    r.mainDDNSPort = 3;
    r.mainExternalHttpPort = 4;
    r.mainDDNSHttpPort = 5;
    snprintf(r.mainUsername, sizeof r.mainUsername, "%s", "mu");
    snprintf(r.mainPassword, sizeof r.mainPassword, "%s", "main-secret");
    snprintf(r.mainResPath, sizeof r.mainResPath, "%s", "mr");
    r.subPort = 6;
    r.subExternalPort = 7;
    r.subDDNSPort = 8;
    r.subExternalHttpPort = 9;
    r.subDDNSHttpPort = 10;
    snprintf(r.subUsername, sizeof r.subUsername, "%s", "su");
    snprintf(r.subPassword, sizeof r.subPassword, "%s", "sub-secret");
    snprintf(r.subResPath, sizeof r.subResPath, "%s", "sr");
    return r;
}

TEST_F(Live, StreamAddressesKeepThePasswordKeysEmpty)
{
    // The percent signs stand for the camera number. The password keys stay on the page with empty
    // values, so a reader of the page still finds them.
    const std::string one =
        "{ \"ipc\": { \"main\": \"m%\", \"sub\": \"s%\" }, \"nvr\": { \"mainUsername\": \"mu\", "
        "\"mainPassword\": \"\", \"mainPort\": 1, \"mainExternalPort\": 2, \"mainDDNSPort\": 3, "
        "\"mainResPath\": \"mr\", \"mainExternalHttpPort\": 4, \"mainDDNSHttpPort\": 5, "
        "\"subUsername\": \"su\", \"subPassword\": \"\", \"subPort\": 6, \"subExternalPort\": 7, "
        "\"subDDNSPort\": 8, \"subResPath\": \"sr\", \"subExternalHttpPort\": 9, \"subDDNSHttpPort\": 10 } }";
    // Puts the digit in place of every percent sign: '1' gives m1 and s1. The loop ends because
    // the digit put in is never a percent sign itself.
    auto with = [&one](char ch) {
        std::string s = one;
        for (size_t at; (at = s.find('%')) != std::string::npos;)
            s[at] = ch;
        return s;
    };
    // The reply is two records laid end to end, and the page prints one object for each, in the
    // same order.
    auto [r, j] = exchange(page_get("/4018"),
                           DaemonScript().reply(REQ_GET_RTSP_ADDR, record_bytes(std::vector<rtsp_addr_reply>{
                                                                       addresses(0), addresses(1)})));
    EXPECT_EQ(JSON_HEADER "{ \"rtspaddr\": [ " + with('0') + ", " + with('1') + " ] }", r.out);
    EXPECT_EQ(std::string::npos, r.out.find("secret"));
}

// The demo's daemon answers one record per stored camera, with passwords.
TEST_F(Live, DemoAddressesOfEveryCameraHideThePasswords)
{
    // Finding camera 63's address shows that the page really lists cameras; without it, an empty
    // page would also pass the search for passwords.
    CgiResult r = exchange(page_get("/4018")).first;
    EXPECT_EQ(std::string::npos, r.out.find("secret"));
    EXPECT_NE(std::string::npos, r.out.find("ch63\\/sub")) << r.out.substr(0, 200);
}

TEST_F(Live, ExternalPortsAndBusyState)
{
    // Each row brings its own script because the busy page is asked three times: state 0 prints
    // OK, state 3 prints BUSY, and a daemon that stays silent gives the error page.
    struct Case {
        CgiRequest request;
        DaemonScript script;
        std::string page;
    } cases[] = {
        {page_get("/4021"), DaemonScript().reply_record(REQ_GET_EXTERN_PORT, extern_port_reply{8080, 9090}),
         JSON_HEADER "{ \"upnp_extern_port\": 8080, \"ddns_extern_port\": 9090 }"},
        {page_get("/3004"), DaemonScript().reply_record(REQ_GET_BUSY_STATE, int32_t(0)),
         JSON_HEADER "{ \"status\": \"OK\" }"},
        {page_get("/3004"), DaemonScript().reply_record(REQ_GET_BUSY_STATE, int32_t(3)),
         JSON_HEADER "{ \"status\": \"BUSY\" }"},
        {page_get("/3004"), DaemonScript().silent(REQ_GET_BUSY_STATE), JSON_ERROR},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.page, exchange(c.request, c.script).first.out) << c.request.path_info;
}

} // namespace
