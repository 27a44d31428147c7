// Playback controls (/4003-/4009, /3003, /4022) and transcoding (/4025,
// /4026).
#include "playback_fixture.h"

#include <gtest/gtest.h>

namespace {

// Posts JSON bodies to the playback control and transcoding pages and checks the binary requests
// that reach the daemon. In most tests exchange runs one page against the daemon and gives back
// the reply together with the journal, from which journal_record recovers the request struct. The
// recurring rule is the cut of session lists: a request has 64 slots, the count sent never exceeds
// the ids given, and unused slots stay 0. Long lists come from id_list, where id_list(3, 1) gives
// "[1,2,3]".
std::string id_list(int count, int first = 0)
{
    std::string list = "[";
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + std::to_string(first + i);
    return list + "]";
}

using Controls = PlaybackTest;

TEST_F(Controls, StopReleasesEachListedSessionAndClosesOnRequest)
{
    // A session of -1 gets no release of its own but keeps its place in the stop request. In the
    // first row 4 and 6 are released while 4, -1 and 6 are stopped. A negative num counts as 0,
    // and the stop request is still sent, with an empty list.
    struct Case {
        std::string body;
        std::vector<int> codes;
        std::vector<int32_t> sids;
    } cases[] = {
        {R"({"close":1,"num":3,"sid":[4,-1,6]})",
         {REQ_RELEASE_SESSION, REQ_RELEASE_SESSION, REQ_STOP_PLAYBACK, REQ_CLOSE_PLAYBACK}, {4, -1, 6}},
        {R"({"close":0,"num":1,"sid":[4,5]})", {REQ_RELEASE_SESSION, REQ_STOP_PLAYBACK}, {4}},
        // num beyond the list: only the listed entries, no session 0.
        {R"({"num":5,"sid":[-1,-1,-1]})", {REQ_STOP_PLAYBACK}, {-1, -1, -1}},
        {R"({"num":-2,"sid":[4]})", {REQ_STOP_PLAYBACK}, {}},
    };
    for (const Case &c : cases) {
        auto [r, j] = exchange(page_post("/4003", c.body));
        EXPECT_EQ(TEXT_HEADER "OK", r.out);
        // The order matters as well: the releases come first, then the stop, and the close last
        // and only when asked for.
        ASSERT_EQ(c.codes, journal_codes(j)) << c.body;
        const playback_sessions_req stop = journal_record<playback_sessions_req>(sent(j, REQ_STOP_PLAYBACK)[0]);
        EXPECT_EQ(static_cast<int32_t>(c.sids.size()), stop.num) << c.body;
        // Checks all 64 slots, so an id beyond the count, such as the 5 in the second row, would
        // be noticed.
        for (size_t i = 0; i < 64; ++i)
            EXPECT_EQ(i < c.sids.size() ? c.sids[i] : 0, stop.sid[i]) << c.body << " " << i;
        // Closing repeats the very bytes of the stop request. Rows without a close skip this loop,
        // as the code list above has already covered them.
        for (const JournalEntry &e : sent(j, REQ_CLOSE_PLAYBACK))
            EXPECT_EQ(sent(j, REQ_STOP_PLAYBACK)[0].payload, e.payload);
    }
}

TEST_F(Controls, SeventySessionsSendTheFirstSixtyFour)
{
    // The ids run from 1 to 70, so the slot at index 63 holds id 64 and the ids 65 to 70 have to
    // disappear.
    auto [r, j] = exchange(page_post("/4003", "{\"close\":1,\"num\":70,\"sid\":" + id_list(70, 1) + "}"));
    EXPECT_EQ(TEXT_HEADER "OK", r.out);
    const std::vector<JournalEntry> releases = sent(j, REQ_RELEASE_SESSION);
    ASSERT_EQ(64u, releases.size());
    // The last release is for session 64, so the cut applies to the single releases and not only
    // to the list in the stop request.
    EXPECT_EQ(record_bytes(int32_t(64)), releases.back().payload);
    const playback_sessions_req stop = journal_record<playback_sessions_req>(sent(j, REQ_STOP_PLAYBACK)[0]);
    EXPECT_EQ(64, stop.num);
    EXPECT_EQ(64, stop.sid[63]);
    // The six ids too many must not end up in this field either.
    EXPECT_EQ(0, stop.reserved);
}

// Each list control takes min(num, 64, the lists' lengths) entries and
// sends that count.
TEST_F(Controls, ListsAreCutToNumSixtyFourAndTheirLength)
{
    // The pages name their lists differently: sid for most, sessionId for /4007, and chind for
    // /4008, where /4007 uses chind for a single number. A row with num 5 and three ids expects 3,
    // one with num 2 expects 2, and num -1 gives 0.
    struct Case {
        const char *path;
        std::string body;
        int code;
        int count;
    } cases[] = {
        {"/4004", R"({"num":5,"sid":[7,8,9]})", REQ_PAUSE_PLAYBACK, 3},
        {"/4006", R"({"num":2,"sid":[7,8,9]})", REQ_STEP_PLAYBACK, 2},
        {"/4004", "{\"num\":70,\"sid\":" + id_list(70) + "}", REQ_PAUSE_PLAYBACK, 64},
        {"/4006", R"({"num":-1,"sid":[7]})", REQ_STEP_PLAYBACK, 0},
        // The ids decide the count, a missing speed reads 0; without the
        // speed list every session still goes.
        {"/4007", R"({"chind":0,"num":5,"sessionId":[7,8,9],"speed":[2,4]})", REQ_FAST_PLAYBACK, 3},
        {"/4007", R"({"chind":0,"num":5,"sessionId":[7,8,9]})", REQ_FAST_PLAYBACK, 3},
        {"/4008", R"({"chind":[7,8,9],"num":5,"speed":4})", REQ_SLOW_PLAYBACK, 3},
        {"/4022", R"({"num":5,"sid":[7,8,9],"speed":4})", REQ_SET_PLAYBACK_SPEED, 3},
        {"/4009", R"({"jumpTime":"t","num":5,"sid":[7,8,9],"chnid":[1,2,3,4]})", REQ_JUMP_PLAYBACK, 3},
    };
    for (const Case &c : cases) {
        auto [r, j] = exchange(page_post(c.path, c.body));
        ASSERT_EQ((std::vector<int>{c.code}), journal_codes(j)) << c.body;
        int32_t count = -1;
        switch (c.code) {
        // Both codes share one request struct, and both rows send the ids 7, 8, 9 with speed 4, so
        // the same checks fit both. A new row with other values would need checks of its own.
        case REQ_SLOW_PLAYBACK:
        case REQ_SET_PLAYBACK_SPEED: {
            const playback_speed_req req = journal_record<playback_speed_req>(j[0]);
            count = req.count;
            EXPECT_EQ(4, req.speed);
            EXPECT_EQ(9, req.ids[2]);
            EXPECT_EQ(0, req.ids[3]);
            break;
        }
        case REQ_JUMP_PLAYBACK: {
            const jump_playback_req req = journal_record<jump_playback_req>(j[0]);
            count = req.num;
            EXPECT_EQ(9, req.sid[2]);
            EXPECT_EQ(3, req.chnid[2]);
            // The body has four channels but three sessions; the fourth channel has no session to
            // go with and is left out.
            EXPECT_EQ(0, req.chnid[3]);
            break;
        }
        // Pause, step and fast share the struct with the stop request. The slots from the count
        // onwards must be 0, which for a full list of 64 leaves nothing to check.
        default: {
            const playback_sessions_req req = journal_record<playback_sessions_req>(j[0]);
            count = req.num;
            for (int i = count; i < 64; ++i)
                EXPECT_EQ(0, req.sid[i]) << c.body << " " << i;
            if (c.code == REQ_FAST_PLAYBACK) {
                EXPECT_EQ((std::vector<int32_t>{7, 8, 9}), std::vector<int32_t>(req.sid, req.sid + 3));
                // Tells the two /4007 rows apart by their body. With the list the speeds are 2, 4
                // and 0 for the session without one; without it all three are 0.
                const bool speeds = c.body.find("speed") != std::string::npos;
                EXPECT_EQ((std::vector<int32_t>{speeds ? 2 : 0, speeds ? 4 : 0, 0}),
                          std::vector<int32_t>(req.speed, req.speed + 3))
                    << c.body;
            }
        }
        }
        EXPECT_EQ(c.count, count) << c.body;
    }
}

TEST_F(Controls, BatchStepTakesEverySessionAndKeepsNumZero)
{
    auto [r, j] = exchange(page_post("/3003", "{\"sessionId\":" + id_list(70, 1) + "}"));
    EXPECT_EQ(TEXT_HEADER "OK", r.out);
    ASSERT_EQ((std::vector<int>{REQ_STEP_PLAYBACK_BATCH}), journal_codes(j));
    const playback_sessions_req req = journal_record<playback_sessions_req>(j[0]);
    // The batch request leaves num at 0 although the slots are filled, so a reader of this request
    // cannot rely on it for the number of sessions. The body has no num key, and the list is still
    // cut at 64.
    EXPECT_EQ(0, req.num);
    EXPECT_EQ(1, req.sid[0]);
    EXPECT_EQ(64, req.sid[63]);
}

// The flag needs both a speed of 2 and exactly one session, counted after the list has been cut.
TEST_F(Controls, DoubleSpeedOfASingleSessionSetsTheFlag)
{
    struct Case {
        std::string body;
        int32_t flag;
    } cases[] = {
        {R"({"num":1,"sid":[7],"speed":2})", 1},
        {R"({"num":2,"sid":[7,8],"speed":2})", 0},
        {R"({"num":1,"sid":[7],"speed":4})", 0},
        {R"({"num":2,"sid":[7],"speed":2})", 1},   // one session after the cut
    };
    for (const Case &c : cases) {
        auto [r, j] = exchange(page_post("/4022", c.body));
        EXPECT_EQ(TEXT_HEADER "OK", r.out);
        ASSERT_EQ(1u, j.size());
        EXPECT_EQ(c.flag, journal_record<playback_speed_req>(j[0]).flag) << c.body;
    }
}

// Resuming takes one session as a plain number, not a list, together with a direction.
TEST_F(Controls, ResumeSendsSessionAndDirection)
{
    auto [r, j] = exchange(page_post("/4005", R"({"sid":7,"direction":1})"));
    EXPECT_EQ(TEXT_HEADER "OK", r.out);
    ASSERT_EQ(1u, j.size());
    EXPECT_EQ(REQ_RESUME_PLAYBACK, j[0].code);
    const resume_playback_req req = journal_record<resume_playback_req>(j[0]);
    EXPECT_EQ(7, req.sid);
    EXPECT_EQ(1, req.direction);
}

TEST_F(Controls, BadBodiesGetNoReplyAndSendNothing)
{
    ASSERT_TRUE(daemon.start());
    // The rows with valid JSON lack a required key or have a negative chind: /4007 and /4008 need
    // chind, and /4009 needs both jumpTime and num. The remaining rows send text that is not JSON.
    const std::pair<const char *, const char *> cases[] = {
        {"/4007", R"({"num":1,"sessionId":[7],"speed":[2]})"},
        {"/4007", R"({"chind":-1,"num":1,"sessionId":[7],"speed":[2]})"},
        {"/4008", R"({"num":1,"speed":2})"},
        {"/4008", R"({"chind":-3,"num":1,"speed":2})"},
        {"/4009", R"({"num":1,"sid":[7],"chnid":[1]})"},
        {"/4009", R"({"jumpTime":"t","sid":[7],"chnid":[1]})"},
        {"/4003", "sid=1"}, {"/4004", "sid=1"}, {"/4005", "sid=1"}, {"/4006", "sid=1"},
        {"/3003", "sid=1"}, {"/4022", "sid=1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ("", play(page_post(c.first, c.second)).out) << c.first << " " << c.second;
    // One daemon serves all rows, so a single look at the journal covers them together.
    EXPECT_TRUE(journal().empty());
}

TEST_F(Controls, JumpAnswersTheDaemonsResult)
{
    // The rest of a valid body after the time; it closes the object that each row opens.
    const std::string one = R"(,"num":1,"sid":[7],"chnid":[1]})";
    // An answer of 0 prints OK and 5 prints ERROR, both inside a normal JSON reply, while a silent
    // daemon gives the general error. In the last row the time is cut from 80 to 63 characters
    // before it is sent.
    struct Case {
        std::string body;
        DaemonScript script;
        std::string page;
        std::string sent_time;   // empty: nothing sent
    } cases[] = {
        {R"({"jumpTime":"2024-05-01 09:00:00")" + one,
         DaemonScript().reply_record(REQ_JUMP_PLAYBACK, int32_t(0)), JSON_HEADER "{ \"status\": \"OK\" }",
         "2024-05-01 09:00:00"},
        {R"({"jumpTime":"2024-05-01 09:00:00")" + one,
         DaemonScript().reply_record(REQ_JUMP_PLAYBACK, int32_t(5)), JSON_HEADER "{ \"status\": \"ERROR\" }",
         "2024-05-01 09:00:00"},
        {R"({"jumpTime":"2024-05-01 09:00:00")" + one, DaemonScript().silent(REQ_JUMP_PLAYBACK), JSON_ERROR,
         "2024-05-01 09:00:00"},
        // Nothing to jump: an error at once.
        {R"({"jumpTime":"t","num":0,"sid":[7],"chnid":[1]})", DaemonScript(), JSON_ERROR, ""},
        {R"({"jumpTime":"t","num":3,"sid":[],"chnid":[1]})", DaemonScript(), JSON_ERROR, ""},
        {"{\"jumpTime\":\"" + std::string(80, '9') + "\"" + one,
         DaemonScript().reply_record(REQ_JUMP_PLAYBACK, int32_t(0)), JSON_HEADER "{ \"status\": \"OK\" }",
         std::string(63, '9')},
    };
    for (const Case &c : cases) {
        auto [r, j] = exchange(page_post("/4009", c.body), c.script);
        EXPECT_EQ(c.page, r.out) << c.body;
        // These rows fail before a request is made, so there is no journal entry to read and the
        // checks below must be skipped.
        if (c.sent_time.empty()) {
            EXPECT_TRUE(j.empty()) << c.body;
            continue;
        }
        ASSERT_EQ(1u, j.size()) << c.body;
        EXPECT_EQ(c.sent_time, journal_record<jump_playback_req>(j[0]).jumpTime);
    }
}

using Transcoding = PlaybackTest;

TEST_F(Transcoding, SendsTheValuesAsTheyAreAndPrintsTheState)
{
    // A frame size of -1 and a frame rate of 99 reach the daemon unchanged, so the page does no
    // range check of its own. The mode is read from the key exactly as spelt here,
    // "trancodingmode".
    auto [r, j] = exchange(
        page_post("/4025", R"({"ch":3,"sid":7,"trancodingmode":2,"framesize":-1,"bitrate":512,"framerate":99})"),
        DaemonScript().reply_record(REQ_SET_TRANSCODING, transcoding_state_reply{3, 7, 1}));
    // The channel, session and state printed are those of the daemon's reply.
    EXPECT_EQ(JSON_HEADER "{ \"ch\": 3, \"sid\": 7, \"state\": 1, \"status\": \"OK\" }", r.out);
    ASSERT_EQ(1u, j.size());
    EXPECT_EQ(record_bytes(transcoding_set_req{3, 7, 2, -1, 512, 99}), j[0].payload);

    // The query prints the same reply without a status key, and its request carries only the
    // channel and the session.
    auto [g, k] = exchange(page_post("/4026", R"({"ch":3,"sid":7})"),
                           DaemonScript().reply_record(REQ_GET_TRANSCODING, transcoding_state_reply{3, 7, 0}));
    EXPECT_EQ(JSON_HEADER "{ \"ch\": 3, \"sid\": 7, \"state\": 0 }", g.out);
    ASSERT_EQ(1u, k.size());
    EXPECT_EQ(record_bytes(transcoding_get_req{3, 7}), k[0].payload);
}

TEST_F(Transcoding, BadBodyOrSilenceAnswersAnError)
{
    // Unlike the playback controls, which answer a bad body with nothing, the transcoding pages
    // print the error. The daemon is still not asked.
    for (const char *path : {"/4025", "/4026"}) {
        auto [r, j] = exchange(page_post(path, "ch=1"));
        EXPECT_EQ(JSON_ERROR, r.out) << path;
        EXPECT_TRUE(j.empty());
    }
    EXPECT_EQ(JSON_ERROR, exchange(page_post("/4026", R"({"ch":1})"), DaemonScript().silent(REQ_GET_TRANSCODING))
                              .first.out);
}

} // namespace
