// Recording search (/4000), its next page (/4023) and the day maps.
#include "playback_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

// Checks recording search from both ends: the request record read back from the daemon's journal,
// and the page printed from a scripted reply. A search first closes and releases the session named
// in the body, then sends its channel mask; the reply's kind decides whether sections or a day map
// are printed. Most tests use the fixture's 16-channel device, the channel-count test builds a new
// root for every row, and one day-map test calls the formatter directly, without page or daemon.
// search_body() and section() supply the two ends.
std::string search_body(int channel, int sid, int stream_type = 1)
{
    return "{\"channelId\":" + std::to_string(channel) + ",\"sid\":" + std::to_string(sid) +
           ",\"streamType\":" + std::to_string(stream_type) +
           ",\"time\":\"2024-05-01 00:00:00\",\"endTime\":\"2024-05-01 23:59:59\"}";
}

record_section_reply section(int cam, int sid, int type, int lock, const char *start, const char *end)
{
    record_section_reply s;
    // Clears the text behind the short times and any padding, so the reply bytes are fixed.
    memset(&s, 0, sizeof s);
    s.camId = cam;
    s.sid = sid;
    s.recordType = type;
    s.lock = lock;
    s.reserved0 = 77;   // not read
    snprintf(s.startTime, sizeof s.startTime, "%s", start);
    snprintf(s.endTime, sizeof s.endTime, "%s", end);
    return s;
}

using Search = PlaybackTest;

TEST_F(Search, SendsTheChannelMaskOfTheRecordersChannels)
{
    auto [r, j] = exchange(page_post("/4000", search_body(3, -1)));
    // No reply is scripted here, so only the page's header is compared; the test is about the
    // request.
    EXPECT_EQ(JSON_HEADER, r.out.substr(0, strlen(JSON_HEADER)));
    ASSERT_EQ((std::vector<int>{REQ_SEARCH_RECORD}), journal_codes(j));
    // Channel 3 sets the character at index 3. The mask is read with its full length, because a
    // plain C string would end at the first zero byte and hide what follows the sixteenth channel.
    const search_record_req req = journal_record<search_record_req>(j[0]);
    // Sixteen channels, then 48 zero bytes.
    EXPECT_EQ(std::string("0001000000000000") + std::string(48, '\0'),
              std::string(req.chnMask, sizeof req.chnMask));
    EXPECT_EQ(0, req.reserved0);
    EXPECT_EQ(1, req.always_one);
    EXPECT_EQ(1, req.mainStream);
    EXPECT_EQ(-1, req.always_minus_one[0]);
    EXPECT_EQ(-1, req.always_minus_one[1]);
    EXPECT_STREQ("2024-05-01 00:00:00", req.startTime);
    EXPECT_STREQ("2024-05-01 23:59:59", req.endTime);
    // The reserved area must go out as zeros, so it is compared with that of an empty record.
    const search_record_req zero = {};
    EXPECT_EQ(0, memcmp(zero.reserved1, req.reserved1, sizeof req.reserved1));
}

// The channel count: the device record's maxCameras cut to 0-64, or
// "max_cameras" (32) without a record; the stream type 1 is the main stream.
TEST(SearchChannels, ComeFromTheDeviceRecordOrTheParameter)
{
    // An optional count keeps "no record" apart from any number. With a record of 8 and a
    // parameter of 4 the mask has eight characters, so the record wins. A count of 100 is cut to
    // 64 and still reaches channel 63, while -5 leaves no characters. With 4 channels, channel 9
    // or -1 matches none, so the mask is four '0' characters without a '1'.
    struct Case {
        std::optional<int> max_cameras;   // the device record's; none: no record
        const char *param;                // "max_cameras", or null
        int channel, stream_type;
        std::string mask;
    } cases[] = {
        {std::nullopt, nullptr, 0, 0, "1" + std::string(31, '0') + std::string(32, '\0')},
        {std::nullopt, "4", 2, 2, "0010" + std::string(60, '\0')},
        {8, "4", 7, 1, "00000001" + std::string(56, '\0')},
        {100, nullptr, 63, 1, std::string(63, '0') + "1"},
        {-5, nullptr, 0, 1, std::string(64, '\0')},
        {4, nullptr, 9, 1, "0000" + std::string(60, '\0')},    // no bound on the channel
        {4, nullptr, -1, 1, "0000" + std::string(60, '\0')},
    };
    for (const Case &c : cases) {
        // Each row needs a new root, or a device record from the row before would still be there
        // when the row wants none.
        TestRoot root;
        DbSeed seed(root);
        if (c.max_cameras)
            seed.record("device", 0, device_with_cameras(*c.max_cameras));
        if (c.param)
            seed.param("max_cameras", c.param);
        DaemonHarness d(root);
        ASSERT_TRUE(d.start());
        CgiResult r = run_page(root, page_post("/4000", search_body(c.channel, -1, c.stream_type)));
        d.stop();
        // Keeps only the search requests, so the count does not depend on other traffic.
        std::vector<JournalEntry> j = sent(d.journal(), REQ_SEARCH_RECORD);
        ASSERT_EQ(1u, j.size()) << r.out;
        const search_record_req req = journal_record<search_record_req>(j[0]);
        EXPECT_EQ(c.mask, std::string(req.chnMask, sizeof req.chnMask)) << c.channel;
        // Only stream type 1 asks for the main stream; the rows with 0 and 2 both send 0.
        EXPECT_EQ(c.stream_type == 1 ? 1 : 0, req.mainStream) << c.stream_type;
    }
}

TEST_F(Search, ClosesAndReleasesThePreviousSessionFirst)
{
    // Session 0 is a real session and is closed like 5; only the negative value means there is
    // none.
    struct Case {
        int sid;
        std::vector<int> codes;
    } cases[] = {
        {-1, {REQ_SEARCH_RECORD}},
        {5, {REQ_CLOSE_PLAYBACK, REQ_RELEASE_SESSION, REQ_SEARCH_RECORD}},
        {0, {REQ_CLOSE_PLAYBACK, REQ_RELEASE_SESSION, REQ_SEARCH_RECORD}},
    };
    for (const Case &c : cases) {
        auto [r, j] = exchange(page_post("/4000", search_body(1, c.sid)));
        ASSERT_EQ(c.codes, journal_codes(j)) << c.sid;
        if (c.sid < 0)
            continue;
        // The close request holds a list of sessions with a count. One entry is used and the next
        // slot stays 0.
        const playback_sessions_req close = journal_record<playback_sessions_req>(j[0]);
        EXPECT_EQ(c.sid, close.sid[0]);
        EXPECT_EQ(0, close.sid[1]);
        EXPECT_EQ(1, close.num);
        // The release request is the bare session number, not a list.
        EXPECT_EQ(record_bytes(int32_t(c.sid)), j[1].payload);
    }
}

TEST_F(Search, PrintsTheSectionsWithTheLastCameraAndTheFirstSession)
{
    // The sections differ in camera and session so that the page's heading shows its source:
    // camera 5 is from the last section and session 41 from the first.
    const std::vector<record_section_reply> sections = {
        section(2, 41, 1, 0, "2024-05-01 01:00:00", "2024-05-01 02:00:00"),
        section(2, 42, 2, 1, "2024-05-01 08:00:00", "2024-05-01 09:30:00"),
        section(5, 43, 4, 0, "2024-05-01 20:00:00", "2024-05-01 23:59:59"),
    };
    const std::string page =
        JSON_HEADER "{ \"status\": \"OK\", \"camId\": 5, \"sectionNum\": 3, \"sid\": 41, \"section\": [ "
        "{ \"startTime\": \"2024-05-01 01:00:00\", \"endTime\": \"2024-05-01 02:00:00\", \"recordType\": 1, \"lock\": 0 }, "
        "{ \"startTime\": \"2024-05-01 08:00:00\", \"endTime\": \"2024-05-01 09:30:00\", \"recordType\": 2, \"lock\": 1 }, "
        "{ \"startTime\": \"2024-05-01 20:00:00\", \"endTime\": \"2024-05-01 23:59:59\", \"recordType\": 4, \"lock\": 0 } ] }";
    // A trailing partial record is not read.
    Bytes reply = record_bytes(sections);
    // The filler is not zero, so it would be visible if it were read. The page still counts 3
    // sections, as only whole records do.
    reply.resize(reply.size() + 79, 0x5a);
    EXPECT_EQ(page, exchange(page_post("/4000", search_body(2, -1)),
                             DaemonScript().reply(REQ_SEARCH_RECORD, reply))
                        .first.out);
}

TEST_F(Search, NextPageSendsTheSessionAndPage)
{
    auto [r, j] = exchange(page_post("/4023", R"({"sid":41,"page":3})"),
                           DaemonScript().reply_record(REQ_SEARCH_RECORD_PAGE,
                                                       section(1, 41, 1, 0, "a", "b")));
    EXPECT_EQ(JSON_HEADER "{ \"status\": \"OK\", \"camId\": 1, \"sectionNum\": 1, \"sid\": 41, \"section\": "
                          "[ { \"startTime\": \"a\", \"endTime\": \"b\", \"recordType\": 1, \"lock\": 0 } ] }",
              r.out);
    // A single request: asking for the next page does not close the session, as a new search
    // would.
    ASSERT_EQ(1u, j.size());
    const search_record_page_req req = journal_record<search_record_page_req>(j[0]);
    EXPECT_EQ(41, req.sid);
    EXPECT_EQ(3, req.page);
}

TEST_F(Search, BadBodiesGetNoReplyAndSendNothing)
{
    ASSERT_TRUE(daemon.start());
    // Session 5 would be closed and released by an accepted search, so the empty journal also
    // shows that the body is checked before anything is closed.
    const std::string full = search_body(1, 5);
    for (const char *key : {"\"channelId\"", "\"sid\"", "\"streamType\"", "\"time\"", "\"endTime\""}) {
        std::string body = full;
        // Renaming a key keeps the JSON well formed and takes away just that one field.
        body.replace(body.find(key), strlen(key), "\"other\"");
        EXPECT_EQ("", play(page_post("/4000", body)).out) << key;
    }
    EXPECT_EQ("", play(page_post("/4000", "channelId=1")).out);
    EXPECT_EQ("", play(page_post("/4023", "sid=1")).out);
    EXPECT_TRUE(journal().empty());
}

TEST_F(Search, ReplyWithoutASectionIsNoMatchAndSilenceAnError)
{
    // The reply arrives but has no bytes, which counts as an answer with zero sections.
    EXPECT_EQ(JSON_HEADER "{ \"status\": \"NO MATCHES\" }",
              exchange(page_post("/4000", search_body(1, -1)), DaemonScript().reply(REQ_SEARCH_RECORD, {}))
                  .first.out);
}

// The day map's sections are runs of one record type after the local
// midnight; type 0 is no recording.
TEST(DayMap, JoinsRunsOfOneTypeAfterMidnight)
{
    // The formatter runs in this process, so the zone is set here and not in a request's
    // environment; tzset() makes the C library read it.
    setenv("TZ", kZone.second.c_str(), 1);
    tzset();
    time_t midnight = 0;
    // Local midnight: on 1 May this zone is on summer time, two hours ahead of UTC, so the value
    // is 22:00 UTC on 30 April.
    ASSERT_TRUE(playback_parse_time("2024-05-01 00:00:00", &midnight));
    struct Run {
        // Minutes of the day, both ends included. The run 1 to 90 prints as 00:01:00 to 01:30:59,
        // because the last minute counts in full.
        int from, to;
        uint8_t type;
    };
    struct Case {
        std::vector<Run> runs;
        std::string json;
    } cases[] = {
        {{}, "{ \"status\": \"NO MATCHES\", \"camId\": 7, \"sectionNum\": 0, \"section\": [ ] }"},
        {{{0, 0, 1}, {1, 90, 2}, {600, 1439, 1}},
         "{ \"status\": \"OK\", \"camId\": 7, \"sectionNum\": 3, \"section\": [ "
         "{ \"startTime\": \"2024-05-01 00:00:00\", \"endTime\": \"2024-05-01 00:00:59\", \"recordType\": 1 }, "
         "{ \"startTime\": \"2024-05-01 00:01:00\", \"endTime\": \"2024-05-01 01:30:59\", \"recordType\": 2 }, "
         "{ \"startTime\": \"2024-05-01 10:00:00\", \"endTime\": \"2024-05-01 23:59:59\", \"recordType\": 1 } ] }"},
    };
    for (const Case &c : cases) {
        day_map_reply map;
        // Type 0 everywhere first, so minutes outside the runs count as not recorded.
        memset(&map, 0, sizeof map);
        map.channel = 7;
        // The first two runs touch at minute 1 and are split only by their types; the gap before
        // minute 600 ends the second. The last run reaches minute 1439 and so ends at 23:59:59.
        for (const Run &run : c.runs)
            memset(map.types + run.from, run.type, static_cast<size_t>(run.to - run.from + 1));
        EXPECT_EQ(c.json, day_map_json(&map, midnight));
    }
    // The environment belongs to the whole process, so later tests would otherwise inherit the
    // zone.
    unsetenv("TZ");
    tzset();
}

// A day map reply of 2888 bytes is printed from its first record only.
TEST_F(Search, DayMapReplyPrintsItsFirstRecord)
{
    // Two records of 1444 bytes: a 4-byte channel and one type byte for each of the 1440 minutes.
    Bytes reply(2888, 0);
    // The channel's low byte comes first, so setting it alone gives 9.
    reply[0] = 9;                    // channel 9
    reply[4 + 60] = 3;               // 01:00
    // Placed at minute 120; if it were read, the page would count 2 sections instead of 1.
    reply[1444 + 4 + 120] = 5;       // the second record: not read
    // An ordinary search request: the kind given with the reply is what makes the page print a day
    // map.
    auto [r, j] = exchange(page_post("/4000", search_body(9, -1)),
                           DaemonScript().reply_as(REQ_SEARCH_RECORD, PLAYBACK_REPLY_DAY_MAP, reply));
    const std::string body = r.body();
    // Only parts of the page are compared, and the times are matched without their date.
    EXPECT_NE(std::string::npos, body.find("\"camId\": 9, \"sectionNum\": 1,")) << body;
    EXPECT_NE(std::string::npos, body.find(" 01:00:00\", \"endTime\": ")) << body;
    EXPECT_NE(std::string::npos, body.find(" 01:00:59\", \"recordType\": 3 }")) << body;
}

} // namespace
