// Recording settings: the read of one channel, the write to a list of
// channels with its camera columns and the ANR rule, the ANR outcome, the ANR
// support and the stream pairs.
#include "json_owner.h"
#include "record_fixture.h"
#include "record_records.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

// These members carry no braces, so they can be spliced behind different leading keys:
// settings_body() puts all three of cnt, chnid and camAnr in front, while the first three refused
// bodies each leave out exactly one of them.
const char kValues[] = R"("prevRecordOn":1,"prevRecordDuration":5,"postRecordOn":1,"postRecordDuration":30,)"
                       R"("audioEnable":1,"recordStreamType":1,"recordExpDate":7)";

// `channels` is pasted in as JSON text, so the caller supplies the brackets. `cnt` is not derived
// from it, and the caller has to keep the two in step.
std::string settings_body(const std::string &channels, int cnt, int anr)
{
    return R"({"cnt":)" + std::to_string(cnt) + R"(,"chnid":)" + channels + R"(,"camAnr":)" +
           std::to_string(anr) + "," + kValues + "}";
}

// The five cameras differ in the one property that the ANR rule looks at, so a single request over
// channels 0 to 4 meets each of its conditions once.
class RecordSettings : public RecordPage {
protected:
    void SetUp() override
    {
        seed_records();
        // 0: switches; 1: RTSP; 2: on a PoE port; 3: disabled; 4: ANR on already.
        cams = {camera_slot(0, 1, 0, 0, 0), camera_slot(1, 1, CAMERA_PROTOCOL_RTSP, 0, 0),
                camera_slot(2, 1, 0, 3, 0), camera_slot(3, 0, 0, 0, 0), camera_slot(4, 1, 0, 0, 1, 1)};
        // Each row is stored under its camera's id, which equals its position in `cams`. Tests
        // rely on that when they compare cams[i] with the row of channel i.
        for (const camera &c : cams)
            db.record("camera", c.id, c);
    }

    // Keeps the rows as they were before a request, the starting point for the expected rows.
    std::vector<camera> cams;
};

TEST_F(RecordSettings, ReadPrintsTheRowAndTheCamerasColumns)
{
    record r = channel_record(4, 1);
    r.prevRecordOn = 1;
    r.prevRecordDuration = 10;
    r.postRecordOn = 1;
    r.postRecordDuration = 20;
    r.audioEnable = 1;
    r.recordExpDate = 30;
    db.record("record", 4, r);
    // The reply joins two rows. This one supplies recordStreamType (the last argument, 2),
    // cameraAnr, camEnable, camProtocol and poeChannel; the values set above come from the record
    // row.
    camera c = camera_slot(4, 1, 5, 2, 1, 2);
    db.record("camera", 4, c);
    EXPECT_EQ(JSON_HEADER "{ \"id\": 4, \"prevRecordOn\": 1, \"prevRecordDuration\": 10, \"postRecordOn\": 1, "
                          "\"postRecordDuration\": 20, \"audioEnable\": 1, \"recordStreamType\": 2, "
                          "\"recordExpDate\": 30, \"cameraAnr\": 1, \"camEnable\": 1, \"camProtocol\": 5, "
                          "\"poeChannel\": 2 }",
              run(page_get("/6044", "4")).out);
}

TEST_F(RecordSettings, AnrSwitchesOnOnlyWhereTheCameraAllowsIt)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(JSON_HEADER "{ \"resp\": 0 }", run(page_post("/6045", settings_body("[0,1,2,3,4]", 5, 1))).out);
    std::vector<JournalEntry> j = journal();
    // The order matters below: j[0] is decoded as the settings notice and j[2] as the ANR request,
    // so a different sequence has to end the test here.
    ASSERT_EQ((std::vector<std::string>{"1310", "3485:204/906", "2285"}), sent_codes(j));
    record_settings_changed_req changed = journal_record<record_settings_changed_req>(j[0]);
    EXPECT_EQ(5, changed.cnt);
    // Six entries are read for a count of 5, which shows that the slot behind the last channel
    // stays zero.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 0}), std::vector<int>(changed.chn, changed.chn + 6));
    camera_anr_req anr = journal_record<camera_anr_req>(j[2]);
    // The request counts the channels chosen, not the five posted. Channel 1 drops out for its
    // protocol, 2 for its PoE port, 3 for being disabled and 4 because ANR is on already.
    EXPECT_EQ(1, anr.cnt);
    EXPECT_EQ(1, anr.anr);
    EXPECT_EQ(0, anr.chn[0]);

    for (size_t i = 0; i < cams.size(); ++i) {
        camera want = cams[i];
        // Only channel 0 changes its ANR column, and channel 4 keeps its 1. The stream column is
        // written for all five, whether or not ANR was switched.
        want.anr = i == 0 ? 1 : cams[i].anr;
        want.record_stream = 1;
        EXPECT_TRUE(stored_as(want, db.read<camera>("camera", static_cast<int>(i)))) << i;
        record want_row = channel_record(static_cast<int>(i), 0);
        want_row.prevRecordOn = 1;
        want_row.prevRecordDuration = 5;
        want_row.postRecordOn = 1;
        want_row.postRecordDuration = 30;
        want_row.audioEnable = 1;
        want_row.recordExpDate = 7;
        EXPECT_TRUE(stored_as(want_row, db.read<record>("record", static_cast<int>(i)))) << i;
    }
    // Channel 5 was not in the list, so its row must not pick up the posted values.
    EXPECT_EQ(0, db.read<record>("record", 5)->prevRecordOn);
}

TEST_F(RecordSettings, AnrOffSwitchesEveryCameraThatHasItOn)
{
    // Channels 1 to 3 keep what bars them from switching on but now have ANR on. Switching off
    // ignores those bars: the request names 1, 2, 3 and 4, and leaves out 0, which is off already.
    for (int c : {1, 2, 3})
        db.record("camera", c, camera_slot(c, c != 3, c == 1 ? CAMERA_PROTOCOL_RTSP : 0, c == 2 ? 3 : 0, 1));
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(JSON_HEADER "{ \"resp\": 0 }", run(page_post("/6045", settings_body("[0,1,2,3,4,70]", 6, 0))).out);
    std::vector<JournalEntry> j = journal();
    camera_anr_req anr = journal_record<camera_anr_req>(sent(j, REQ_SET_CAMERA_ANR).at(0));
    EXPECT_EQ(4, anr.cnt);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), std::vector<int>(anr.chn, anr.chn + 4));
    EXPECT_EQ(5, journal_record<record_settings_changed_req>(j[0]).cnt) << "channel 70 is skipped";
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(0, db.read<camera>("camera", c)->anr) << c;
}

TEST_F(RecordSettings, NoQualifyingChannelStillAsksTheDaemon)
{
    ASSERT_TRUE(daemon.start());
    // Channel 1 is RTSP, so nothing qualifies. The record row is stored all the same, and the
    // request goes out with a count of 0.
    EXPECT_EQ(JSON_HEADER "{ \"resp\": 0 }", run(page_post("/6045", settings_body("[1]", 1, 1))).out);
    std::vector<JournalEntry> anr = sent(journal(), REQ_SET_CAMERA_ANR);
    ASSERT_EQ(1u, anr.size());
    EXPECT_EQ(0, journal_record<camera_anr_req>(anr[0]).cnt);
    EXPECT_EQ(0, db.read<camera>("camera", 1)->anr);
    EXPECT_EQ(1, db.read<record>("record", 1)->prevRecordOn);
}

// The rows and columns are written before the daemon answers, whatever it
// answers.
TEST_F(RecordSettings, SilentDaemonLeavesTheWrittenRows)
{
    // Only the ANR request goes unanswered. An error from this page therefore does not mean that
    // nothing was stored.
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_SET_CAMERA_ANR)));
    EXPECT_EQ(JSON_ERROR, run(page_post("/6045", settings_body("[0]", 1, 1))).out);
    EXPECT_EQ(1, db.read<camera>("camera", 0)->anr);
    EXPECT_EQ(1, db.read<record>("record", 0)->audioEnable);
}

TEST_F(RecordSettings, RespReportsAFailedSwitch)
{
    // `anr` and `cnt` are the daemon's reply, not the request. With anr 1, a nonzero value among
    // the first cnt results gives -1: {0, 1} with cnt 2 fails, while in {0, 0, 1} the 1 lies at
    // index 2 and is ignored.
    struct Case {
        int anr, cnt;
        std::vector<int> results;
        const char *resp;
    } cases[] = {
        {1, 1, {1}, "-1"},            // a single failed channel is a failure too
        {1, 2, {0, 1}, "-1"},
        {1, 2, {0, 0, 1}, "0"},       // results beyond cnt do not count
        {0, 2, {1, 1}, "0"},          // switching off reports nothing
        {1, 0, {1}, "0"},
        {1, 1000, {0}, "0"},          // read within the 64 results
    };
    for (const Case &c : cases) {
        camera_anr_reply reply;
        // Results that a case does not list must read as 0, or the case with cnt 1000 would meet
        // stray values among the 64.
        memset(&reply, 0, sizeof reply);
        reply.anr = c.anr;
        reply.cnt = c.cnt;
        for (size_t i = 0; i < c.results.size(); ++i)
            reply.result[i] = c.results[i];
        ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_SET_CAMERA_ANR, reply)));
        // The posted body always asks for ANR on, so the case with anr 0 shows that the page
        // judges by the reply. From the second round on channel 0 has ANR already, and the reply
        // still counts because the page asks even with no channel to switch.
        EXPECT_EQ(std::string(JSON_HEADER "{ \"resp\": ") + c.resp + " }",
                  run(page_post("/6045", settings_body("[0]", 1, 1))).out)
            << c.anr << " " << c.cnt;
        daemon.stop();
    }
}

TEST_F(RecordSettings, RefusedBodiesChangeNothing)
{
    const std::string values = kValues;
    // The bodies with a value out of range still carry postRecordDuration, because its absence
    // alone is enough for a refusal, as the ninth body shows.
    const std::string cases[] = {
        R"({"chnid":[0],"camAnr":1,)" + values + "}",
        R"({"cnt":1,"camAnr":1,)" + values + "}",
        R"({"cnt":1,"chnid":[0],)" + values + "}",
        R"({"cnt":1,"chnid":[0],"camAnr":1,"prevRecordOn":2,"postRecordDuration":1})",
        R"({"cnt":1,"chnid":[0],"camAnr":1,"prevRecordDuration":-1,"postRecordDuration":1})",
        R"({"cnt":1,"chnid":[0],"camAnr":1,"postRecordOn":2,"postRecordDuration":1})",
        R"({"cnt":1,"chnid":[0],"camAnr":1,"audioEnable":2,"postRecordDuration":1})",
        R"({"cnt":1,"chnid":[0],"camAnr":1,"recordStreamType":3,"postRecordDuration":1})",
        R"({"cnt":1,"chnid":[0],"camAnr":1})",   // no "postRecordDuration"
        "cnt=1",
    };
    const std::string before = snapshot();
    ASSERT_TRUE(daemon.start());
    for (const std::string &body : cases)
        EXPECT_EQ("", run(page_post("/6045", body)).out) << body;
    // An empty journal shows that the refusal comes before the daemon is told anything.
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(before, snapshot());
}

TEST_F(RecordSettings, AnrSupportAsksForTheChannel)
{
    ASSERT_TRUE(daemon.start());
    // 63 is the highest channel accepted, and it reaches the daemon as a bare 32-bit integer.
    EXPECT_EQ(JSON_HEADER "{ \"chnid\": 63, \"support\": 1 }", run(page_get("/6046", "63")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(1u, j.size());
    EXPECT_EQ(63, journal_record<int32_t>(j[0]));
}

TEST_F(RecordSettings, StreamPairsPrintAtMostSixtyFourEntries)
{
    db.param("max_cameras", 2);
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(JSON_HEADER "{ \"primary\": [ 0, 1 ], \"secondary\": [ 0, 1 ], \"size\": 2 }",
              run(page_get("/6047")).out);
    daemon.stop();
    // The lists are cut to 0 to 64 entries, but "size" is printed as received: a reply of 100
    // gives 64 entries and still "size" 100.
    struct Case {
        int size;
        size_t entries;
    } cases[] = {{100, 64}, {-1, 0}, {0, 0}};
    for (const Case &c : cases) {
        record_pairs_reply reply;
        memset(&reply, 0, sizeof reply);
        for (int i = 0; i < RECORD_REQ_CHANNELS; ++i)
            reply.primary[i] = reply.secondary[i] = i;
        reply.size = c.size;
        ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_RECORD_PAIRS, reply)));
        JsonPtr page(json_tokener_parse(run(page_get("/6047")).body().c_str()));
        EXPECT_EQ(c.entries, cgi_json_length(cgi_json_member(page.get(), "primary"))) << c.size;
        EXPECT_EQ(c.entries, cgi_json_length(cgi_json_member(page.get(), "secondary"))) << c.size;
        EXPECT_EQ(c.size, cgi_json_member_int(page.get(), "size"));
        daemon.stop();
    }
}

// The read pages take a channel 0-63 as their whole argument.
TEST_F(RecordSettings, ChannelArgumentsOutsideTheSlotsGetNoAnswer)
{
    // With the daemon running, an empty answer can only be the page's own refusal. "3x" checks
    // that trailing text is not dropped, and 99999999999 does not fit a 32-bit integer.
    ASSERT_TRUE(daemon.start());
    for (const char *path : {"/6040", "/6044", "/6046"})
        for (const char *arg : {"64", "-1", "", "x", "3x", "99999999999"})
            EXPECT_EQ("", run(page_get(path, arg)).out) << path << " " << arg;
    EXPECT_TRUE(journal().empty());
}

} // namespace
