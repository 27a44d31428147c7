// Playback sessions: opening by channel (/4001) or by channel masks (/4020),
// the stream address, and the play time (/4002).
#include "playback_fixture.h"

#include <gtest/gtest.h>

namespace {

// The tests that spoil this body cut it at the first comma and at the sid, startTime and playTime
// keys, so channelId has to stay first and playTime last.
const char kOpen[] = "{\"channelId\":2,\"sid\":7,\"startTime\":\"2024-05-01 00:00:00\","
                     "\"endTime\":\"2024-05-01 23:59:59\",\"playTime\":\"2024-05-01 08:00:00\"}";

// Gives each port its own value, so a page that swaps two of them no longer matches url_page. The
// session id is the one part a caller chooses.
playback_url_reply url_reply(int32_t sid)
{
    playback_url_reply u;
    // The record goes out as raw bytes, so everything after the path's terminator has to be zero
    // rather than leftover stack contents.
    memset(&u, 0, sizeof u);
    u.sessionId = sid;
    u.port = 554;
    u.external_port = 1;
    u.external_http_port = 2;
    u.ddns_port = 3;
    u.ddns_http_port = 4;
    snprintf(u.sourcePath, sizeof u.sourcePath, "%s", "/pb/7");
    return u;
}

// Builds the complete page expected for url_reply, so the ports and the path here must change
// together with those there. The path is \/pb\/7 because the page escapes slashes in its JSON.
std::string url_page(int32_t sid, const char *play_time)
{
    return JSON_HEADER "{ \"sessionId\": " + std::to_string(sid) +
           ", \"sourcePath\": \"\\/pb\\/7\", \"port\": 554, \"status\": \"OK\", \"realPlayTime\": \"" +
           play_time +
           "\", \"external_port\": 1, \"external_http_port\": 2, \"ddns_port\": 3, \"ddns_http_port\": 4 }";
}

using OpenPlayback = PlaybackTest;

TEST_F(OpenPlayback, OpensAsksForTheAddressAndLogsTheChannel)
{
    // Just the address request is scripted; the open itself gets the daemon substitute's own
    // answer. The page therefore has to pass two exchanges before it can print.
    auto [r, j] = exchange(page_post("/4001", kOpen),
                           DaemonScript().reply_record(REQ_GET_PLAYBACK_URL, url_reply(7)));
    EXPECT_EQ(url_page(7, "2024-05-01 08:00:00"), r.out);
    // An assertion rather than an expectation, because the lines below index three journal
    // entries. The order matters too: open, then address, then log.
    ASSERT_EQ((std::vector<std::string>{"1162", "3502", "3485:209/900"}), sent_codes(j));
    const playback_open_req open = journal_record<playback_open_req>(j[0]);
    EXPECT_EQ(2, open.ch);
    EXPECT_EQ(7, open.sid);
    EXPECT_STREQ("2024-05-01 00:00:00", open.startTime);
    EXPECT_STREQ("2024-05-01 23:59:59", open.endTime);
    EXPECT_STREQ("2024-05-01 08:00:00", open.playTime);
    // The address request carries nothing but the session id, as four bytes.
    EXPECT_EQ(record_bytes(int32_t(7)), j[1].payload);
    const op_log_record log = journal_record<op_log_record>(j[2]);
    // The log counts channels from one, so channel 2 of the body is logged as 3.
    EXPECT_EQ(3, log.chanNo);
    EXPECT_STREQ("admin", log.user);
}

TEST_F(OpenPlayback, RefusedOrSilentOpenAnswersAnErrorWithoutAddressOrLog)
{
    // Two different ways to fail: the daemon answers with a negative number, or it does not answer
    // at all. Both must end in the same error page.
    const DaemonScript scripts[] = {
        DaemonScript().reply_record(REQ_OPEN_PLAYBACK, int32_t(-1)),
        DaemonScript().silent(REQ_OPEN_PLAYBACK),
    };
    for (const DaemonScript &script : scripts) {
        auto [r, j] = exchange(page_post("/4001", kOpen), script);
        EXPECT_EQ(JSON_ERROR, r.out);
        // A single entry shows that the page stopped after the open: an address request, a log
        // record or a second attempt would each add a code.
        EXPECT_EQ((std::vector<int>{REQ_OPEN_PLAYBACK}), journal_codes(j));
    }
}

TEST_F(OpenPlayback, BadBodiesGetNoReplyAndSendNothing)
{
    // The daemon has to be running here, otherwise an empty journal would prove nothing about what
    // the page sent.
    ASSERT_TRUE(daemon.start());
    const std::string body = kOpen;
    // Each JSON case spoils one thing in a valid body: a channel of 16 or -1, a misnamed channel
    // key, no playTime, no sid. Cutting from the first comma keeps the rest, so the first case
    // becomes {"channelId":16,"sid":7 and so on. The last case is form data, not JSON.
    const std::string cases[] = {
        "{\"channelId\":16" + body.substr(body.find(',')),
        "{\"channelId\":-1" + body.substr(body.find(',')),
        "{\"channel\":2" + body.substr(body.find(',')),
        body.substr(0, body.find(",\"playTime\"")) + "}",
        body.substr(0, body.find(",\"sid\"")) + body.substr(body.find(",\"startTime\"")),
        "channelId=2",
    };
    // A refused body yields no output whatever, not even a header, unlike the JSON_ERROR page of a
    // refused open.
    for (const std::string &b : cases)
        EXPECT_EQ("", play(page_post("/4001", b)).out) << b;
    EXPECT_TRUE(journal().empty());
}

// mask0 is pasted in unquoted, so a caller can pass a number of any size or, with its own quotes,
// a JSON string.
std::string session_mask_body(const std::string &mask0, const std::string &play_time = "2024-05-01 08:00:00")
{
    std::string body = "{\"mask0\":" + mask0;
    // Masks 1 to 6 are 0 and mask 7 is 1, so a loop that stops early or shifts the masks shows up
    // in the last element.
    for (int i = 1; i < 8; ++i)
        body += ",\"mask" + std::to_string(i) + "\":" + (i == 7 ? "1" : "0");
    return body + ",\"playTime\":\"" + play_time + "\"}";
}

// The play time is two seconds later than the one session_mask_body asks for, which tells the
// daemon's time from the requested one on the page.
playback_session_reply session_reply(int32_t sid, int32_t result)
{
    playback_session_reply s;
    memset(&s, 0, sizeof s);
    s.sid = sid;
    s.result = result;
    snprintf(s.playTime, sizeof s.playTime, "%s", "2024-05-01 08:00:02");
    return s;
}

using OpenByMasks = PlaybackTest;

// The masks keep all 32 bits: an int read would saturate at 2147483647.
TEST_F(OpenByMasks, SendsEveryBitOfTheMasksAndPlaysTheDaemonsSession)
{
    // The mask is text because some values do not fit an int and one is a quoted string; sent is
    // what must arrive in the record. Values beyond 32 bits keep their low bits: 4294967298 is
    // 2^32 + 2 and arrives as 2, while -1 arrives with all bits set.
    struct Case {
        std::string mask0;
        uint32_t sent;
    } cases[] = {
        {"4294967295", 0xffffffffu}, {"2147483648", 0x80000000u}, {"2147483647", 0x7fffffffu},
        {"-1", 0xffffffffu},         {"4294967298", 2u},          {"\"5\"", 5u},
    };
    for (const Case &c : cases) {
        // The session reply comes back under a code of its own, so reply_as names both the request
        // and the reply code. The address reply then has to carry the same session, 31.
        const DaemonScript script =
            DaemonScript()
                .reply_as(REQ_OPEN_PLAYBACK_MASK, PLAYBACK_REPLY_SESSION, record_bytes(session_reply(31, 0)))
                .reply_record(REQ_GET_PLAYBACK_URL, url_reply(31));
        auto [r, j] = exchange(page_post("/4020", session_mask_body(c.mask0)), script);
        // Both the session id and the time ending in :02 come from the session reply; the request
        // held no id and a time ending in :00.
        EXPECT_EQ(url_page(31, "2024-05-01 08:00:02"), r.out) << c.mask0;
        ASSERT_EQ((std::vector<std::string>{"3109", "3502", "3485:209/900"}), sent_codes(j)) << c.mask0;
        const playback_mask_open_req open = journal_record<playback_mask_open_req>(j[0]);
        EXPECT_EQ(c.sent, open.mask[0]) << c.mask0;
        EXPECT_EQ(0u, open.mask[1]);
        EXPECT_EQ(1u, open.mask[7]);
        // 08:00 of summer time in Central Europe is 06:00 UTC.
        EXPECT_EQ(1714543200, open.playTime);
        // The record carries the play time twice, as seconds and as the text of the body.
        EXPECT_STREQ("2024-05-01 08:00:00", open.playTimeText);
        EXPECT_EQ(record_bytes(int32_t(31)), j[1].payload);
        // An open by masks is logged with channel number 0, where /4001 logs its channel plus one.
        EXPECT_EQ(0, journal_record<op_log_record>(j[2]).chanNo);
    }
}

// A failed or short session reply ends the page: no address is asked for a
// session that was never stored.
TEST_F(OpenByMasks, FailedOrShortSessionAnswersAnError)
{
    // The first reply has its full length and a usable session id, so the negative result alone
    // must stop the page. The second is all zeros, and a result of 0 means success, so nothing but
    // its length gives it away.
    const Bytes replies[] = {
        record_bytes(session_reply(31, -3)),
        Bytes(39, 0),
    };
    for (const Bytes &reply : replies) {
        auto [r, j] = exchange(page_post("/4020", session_mask_body("1")),
                               DaemonScript().reply_as(REQ_OPEN_PLAYBACK_MASK, PLAYBACK_REPLY_SESSION, reply));
        EXPECT_EQ(JSON_ERROR, r.out) << reply.size();
        EXPECT_EQ((std::vector<int>{REQ_OPEN_PLAYBACK_MASK}), journal_codes(j));
    }
}

TEST_F(OpenByMasks, BadBodiesGetNoReplyAndSendNothing)
{
    ASSERT_TRUE(daemon.start());
    std::string without_mask3 = session_mask_body("1");
    // The new key is as long as the old one, seven characters with its quotes, so the body stays
    // valid JSON that merely lacks mask3.
    without_mask3.replace(without_mask3.find("\"mask3\""), 7, "\"maskX\"");
    // The time before the epoch parses well but comes out negative: 23:00 in Central Europe is
    // 22:00 UTC, which is -7200 seconds. The fourth case cuts the body before playTime and closes
    // the brace again.
    const std::string cases[] = {
        without_mask3,
        session_mask_body("1", "yesterday"),
        session_mask_body("1", "1969-12-31 23:00:00"),   // before the epoch in this zone
        session_mask_body("1").substr(0, session_mask_body("1").find(",\"playTime\"")) + "}",
        "mask0=1",
    };
    for (const std::string &b : cases)
        EXPECT_EQ("", play(page_post("/4020", b)).out) << b;
    EXPECT_TRUE(journal().empty());
}

using PlayTime = PlaybackTest;

// The daemon answers with seconds since the epoch. Zero and negative values are not printed as
// dates around 1970 but become the error page.
TEST_F(PlayTime, PrintsAPositiveTimeAsLocalTime)
{
    struct Case {
        int32_t time;
        std::string page;
    } cases[] = {
        {1714543200, JSON_HEADER "{ \"status\": \"OK\", \"curPlayTime\": \"2024-05-01 08:00:00\" }"},
        {0, JSON_ERROR},
        {-5, JSON_ERROR},
    };
    for (const Case &c : cases) {
        auto [r, j] = exchange(text_post("/4002", "12"), DaemonScript().reply_record(REQ_GET_PLAY_TIME, c.time));
        EXPECT_EQ(c.page, r.out) << c.time;
        ASSERT_EQ(1u, j.size());
        // The body is the session number as plain text, and it travels as a four-byte integer.
        EXPECT_EQ(record_bytes(int32_t(12)), j[0].payload);
    }
}

// Garbage read as 0 would ask for session 0.
TEST_F(PlayTime, BodyMustBeAWholeNumber)
{
    ASSERT_TRUE(daemon.start());
    // The whole body must be the number: "12x" has a tail, " 12" a leading blank that strtol would
    // skip, and 99999999999 does not fit 32 bits.
    for (const char *body : {"x", "12x", " 12", "1.5", "-", "99999999999"})
        EXPECT_EQ("", play(text_post("/4002", body)).out) << body;
    EXPECT_TRUE(journal().empty());
}

// Replies that no request of the system asks for: their printers.
TEST_F(PlayTime, TimeListsPrintEachSession)
{
    // The entries lie 60 seconds apart, so they print as 08:00:00 and 08:01:00 and a repeated or
    // swapped entry is noticed.
    const std::vector<playback_time_entry> entries = {{3, 1714543200}, {4, 1714543260}};
    // The printer is chosen by the code of the reply, not of the request. That is why one page,
    // /4002, can reach all four: two print a single time and two print a list with a session id
    // for each time.
    struct Case {
        int code;
        Bytes reply;
        std::string page;
    } cases[] = {
        {PLAYBACK_REPLY_PLAY_TIME, record_bytes(int32_t(1714543200)),
         JSON_HEADER "{ \"status\": \"OK\", \"curPlayTime\": \"2024-05-01 08:00:00\" }"},
        {PLAYBACK_REPLY_JUMP_TIME, record_bytes(int32_t(1714543200)),
         JSON_HEADER "{ \"status\": \"OK\", \"realJumpTime\": \"2024-05-01 08:00:00\" }"},
        {PLAYBACK_REPLY_JUMP_TIMES, record_bytes(entries),
         JSON_HEADER "{ \"status\": \"OK\", \"JumpTime\": [ { \"realJumpTime\": \"2024-05-01 08:00:00\", "
                     "\"sid\": 3 }, { \"realJumpTime\": \"2024-05-01 08:01:00\", \"sid\": 4 } ] }"},
        {PLAYBACK_REPLY_PLAY_TIMES, record_bytes(entries),
         JSON_HEADER "{ \"status\": \"OK\", \"curPlayTime\": [ { \"PlayTime\": \"2024-05-01 08:00:00\", "
                     "\"sid\": 3 }, { \"PlayTime\": \"2024-05-01 08:01:00\", \"sid\": 4 } ] }"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.page, exchange(text_post("/4002", "3"),
                                   DaemonScript().reply_as(REQ_GET_PLAY_TIME, c.code, c.reply))
                              .first.out)
            << c.code;
}

} // namespace
