// Watermark, event stream, night mode, audio, capabilities and free camera
// parameters: the requests the pages send and how the replies print.
#include "camera_feature_records.h"
#include "camera_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

using CameraFeatures = ScriptedPageTest;

// Gives a text of 64 zeros with a one at each listed index, e.g. {1, 3, 63} for "0101", 59 more
// zeros and a final "1". Indexes must lie in 0-63, as operator[] doesn't check them; a repeated
// index changes nothing.
std::string zeros_with(std::initializer_list<int> ones)
{
    std::string s(64, '0');
    for (int i : ones)
        s[static_cast<size_t>(i)] = '1';
    return s;
}

// The own channel's character is set in a copy text of 64 characters, so
// that it never lands behind the text's end.
TEST_F(CameraFeatures, WatermarkCopyTextIsPaddedBeforeTheOwnChannelIsSet)
{
    ASSERT_TRUE(daemon.start());
    struct Case {
        // Spliced into the body with its own leading comma, so that "" leaves the member out
        // altogether. The cases cover a short text with the channel inside and behind it, a
        // missing text, and one longer than 64 characters, whose tail is dropped.
        const char *copy_member;
        int chnid;
        std::string copy;
    } cases[] = {
        {R"(,"copy":"0000")", 2, zeros_with({2})},
        {R"(,"copy":"0000")", 40, zeros_with({40})},
        {R"(,"copy":"0101")", 63, zeros_with({1, 3, 63})},
        {"", 0, zeros_with({0})},
        {R"(,"copy":")" "1111111111111111111111111111111111111111111111111111111111111111" R"(0000")", 9,
         std::string(64, '1')},
    };
    for (const Case &c : cases) {
        // The watermark has 36 characters on purpose: the record is expected to hold the first 31
        // and a terminating null.
        const std::string body = R"({"chnid":)" + std::to_string(c.chnid) +
                                 R"(,"enable":1,"watermark":"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")" + c.copy_member + "}";
        EXPECT_EQ(JSON_HEADER R"({ "res": 0 })", run(page_post("/2059", body)).out) << body;
    }
    std::vector<JournalEntry> j = journal();
    // Requests and cases are matched by index below, so the count has to be exact before the loop
    // starts.
    ASSERT_EQ(5u, j.size());
    for (size_t i = 0; i < 5; ++i) {
        const watermark_set_req req = journal_record<watermark_set_req>(j[i]);
        EXPECT_EQ(cases[i].chnid, req.chnid);
        EXPECT_EQ(1, req.enable);
        EXPECT_EQ(0, req.reserved);
        EXPECT_STREQ("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", req.watermark);
        // The 64 characters are compared by length and the null behind them separately, so a
        // missing terminator can't make the comparison run on.
        EXPECT_EQ(cases[i].copy, std::string(req.copy, 64)) << i;
        EXPECT_EQ('\0', req.copy[64]);
    }
}

// Replies are scripted by request code, while the journal keeps the order of the calls: /2058,
// /2060, /2062, /2061 become j[0] to j[3]. Reordering the calls means changing the indexes at the
// end.
TEST_F(CameraFeatures, WatermarkAndEventStreamAndNightModePrintTheirRecords)
{
    watermark_reply w;
    memset(&w, 0, sizeof w);
    w.chnid = 4;
    w.enable = 1;
    // Fills the field to its last byte with no null, so the page must stop at the field's size;
    // exactly 32 characters are expected.
    memset(w.watermark, 'w', sizeof w.watermark);
    // The 99 must not turn up in the printed JSON, which lists only the other five values.
    event_stream e = {4, 99, 1, 15, 1024, 30};
    const lpr_night_mode_reply n = {4, 2};
    const DaemonScript script = DaemonScript()
                                    .reply_record(REQ_GET_WATERMARK, w)
                                    .reply_record(REQ_GET_EVENT_STREAM, e)
                                    .reply_record(REQ_GET_LPR_NIGHT_MODE, n)
                                    .reply(REQ_SET_EVENT_STREAM, int_bytes<int32_t>(-2));
    ASSERT_TRUE(daemon.start(script));
    EXPECT_EQ(R"({"chnid":4,"enable":1,"watermark":")" + std::string(32, 'w') + "\"}",
              plain_json(run(page_post("/2058", R"({"chnid":4})"))));
    EXPECT_EQ(R"({"chnid":4,"enable":1,"framerate":15,"bitrate":1024,"iframeinterval":30})",
              plain_json(run(page_post("/2060", R"({"chnid":4,"fisheyeType":3})"))));
    EXPECT_EQ(R"({"chnid":4,"nightMode":2})", plain_json(run(page_post("/2062", R"({"chnid":4})"))));
    // A negative result is passed on as the "res" value and not turned into an error page.
    EXPECT_EQ(R"({"res":-2})", plain_json(run(page_post("/2061", R"({"chnid":4,"enable":1,"framerate":20,"bitrate":512,"iframeinterval":40})"))));
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(4u, j.size());
    const event_stream_req get = journal_record<event_stream_req>(j[1]);
    EXPECT_EQ(4, get.chnid);
    // fisheyeType goes to the daemon with the request but isn't part of the printed answer.
    EXPECT_EQ(3, get.fisheyeType);
    const event_stream set = journal_record<event_stream>(j[3]);
    EXPECT_EQ(0, set.reserved);
    EXPECT_EQ(20, set.framerate);
    EXPECT_EQ(512, set.bitrate);
    EXPECT_EQ(40, set.iframeinterval);
}

// Counts of the reply are bounded by their arrays: 9 options, 9 sample
// rates, 16 bitrates; a negative count is none.
TEST_F(CameraFeatures, AudioPrintsTheOptionsWithinTheirArrays)
{
    ipc_audio_reply r;
    memset(&r, 0, sizeof r);
    r.support = 1;
    r.option_count = 12;
    for (int i = 0; i < IPC_AUDIO_OPTIONS; ++i) {
        r.options[i].encodeValue = i;
        // Option 0 claims 20 rates and should print 9, option 1 claims -1 and should print none,
        // the others claim 1.
        r.options[i].sample_rate_count = i == 0 ? 20 : (i == 1 ? -1 : 1);
        for (int k = 0; k < IPC_AUDIO_SAMPLE_RATES; ++k) {
            r.options[i].rates[k].sampleRateValue = 8000;
            r.options[i].rates[k].bitrate_count = 30;
            for (int b = 0; b < IPC_AUDIO_BITRATES; ++b)
                r.options[i].rates[k].bitrates[b] = b;
        }
    }
    r.config.chnid = 2;
    r.config.audioBitrate = 64;
    // The text returned by plain_json lives until the end of this full expression, long enough for
    // the parser. The parsed tree belongs to the test and is released once at the end; objects
    // fetched from it are borrowed.
    json_object *o = json_tokener_parse(plain_json(run_with(DaemonScript().reply_record(REQ_GET_IPC_AUDIO, r),
                                                            page_post("/2063", R"({"chnid":2})")))
                                            .c_str());
    ASSERT_NE(nullptr, o);
    json_object *options = json_object_object_get(o, "options");
    ASSERT_EQ(9u, json_object_array_length(options));
    json_object *rates0 = json_object_object_get(json_object_array_get_idx(options, 0), "sampleRateInfo");
    EXPECT_EQ(9u, json_object_array_length(rates0));
    // Index 8 is the last rate that fits, so this checks the final array slot as well as the cut
    // from 30 bitrates to 16.
    EXPECT_EQ(16u, json_object_array_length(json_object_object_get(json_object_array_get_idx(rates0, 8), "bitrateInfo")));
    EXPECT_EQ(0u, json_object_array_length(json_object_object_get(json_object_array_get_idx(options, 1), "sampleRateInfo")));
    EXPECT_STREQ(R"({"chnid":2,"audioEnable":0,"audioMode":0,"denoise":0,"encoding":0,"sampleRate":0,"inputGain":0,"inputMode":0,"audioGainControl":0,"outputVolume":0,"audioBitrate":64})",
                 json_object_to_json_string_ext(json_object_object_get(o, "config"), JSON_C_TO_STRING_PLAIN));
    const std::string head = R"({"res":0,"support":1,"supportMode":0,"supportInputMode":0,"config":)";
    EXPECT_EQ(head, std::string(json_object_to_json_string_ext(o, JSON_C_TO_STRING_PLAIN)).substr(0, head.size()));
    json_object_put(o);
}

TEST_F(CameraFeatures, AudioSetSendsTheMaskAndValuesAndAnswersByTheResult)
{
    const std::string body = R"({"chnid":7,"channels":"11","audioEnable":1,"audioMode":2,"denoise":1,"encoding":3,)"
                             R"("sampleRate":16000,"inputGain":40,"inputMode":1,"audioGainControl":1,"outputVolume":60,)"
                             R"("audioBitrate":64,"speakerVol":5,"twoWaySpeakerVol":6,"twoWayOutVol":7})";
    EXPECT_EQ(TEXT_HEADER "OK", run_with(DaemonScript().reply(REQ_SET_IPC_AUDIO, int_bytes<int32_t>(0)), page_post("/2064", body)).out);
    EXPECT_EQ(TEXT_HEADER "ERROR", run_with(DaemonScript().reply(REQ_SET_IPC_AUDIO, int_bytes<int32_t>(3)), page_post("/2064", body)).out);
    ASSERT_TRUE(daemon.start());
    // A channel outside 0-63 would reach the daemon unbound: nothing is sent.
    EXPECT_EQ("", run(page_post("/2064", R"({"chnid":70,"channels":"1"})")).out);
    EXPECT_EQ("", run(page_post("/2064", "{chnid:")).out);
    std::vector<JournalEntry> j = journal();
    // Both entries come from the scripted runs above, whose journal outlasts the restart; the
    // channel 70 and the malformed body have added none.
    ASSERT_EQ(2u, j.size());
    const ipc_audio_set_req req = journal_record<ipc_audio_set_req>(j[0]);
    // "11" gives bits 0 and 1, which is 0x3, and the page adds its own channel 7 as 0x80: together
    // 0x83.
    EXPECT_EQ(uint64_t{0x83}, req.channel_mask);
    EXPECT_EQ(7, req.chnid);
    EXPECT_EQ(16000, req.sampleRate);
    EXPECT_EQ(64, req.audioBitrate);
    EXPECT_EQ(5, req.speakerVol);
    EXPECT_EQ(6, req.twoWaySpeakerVol);
    EXPECT_EQ(7, req.twoWayOutVol);
}

TEST_F(CameraFeatures, CapabilityRecordPrintsItsFields)
{
    ipc_system_info_reply r;
    // Bytes that no field below overwrites keep 0x55, so reading from a wrong place shows up as a
    // large number. The fields get different values, so two swapped ones are noticed.
    memset(&r, 0x55, sizeof r);
    r.res = 0;
    r.audioSupport = 1;
    r.audioSupportMode = 2;
    r.audioLineInputSupport = 3;
    r.systemSpeakerSupport = 4;
    r.systemManualSpeedSupport = 5;
    r.systemAutoTrackingSupport = 6;
    EXPECT_EQ(R"({"res":0,"audioSupport":1,"audioSupportMode":2,"audioLineInputSupport":3,"systemSpeakerSupport":4,)"
              R"("systemManualSpeedSupport":5,"systemAutoTrackingSupport":6})",
              plain_json(run_with(DaemonScript().reply_record(REQ_GET_IPC_SYSTEM_INFO, r), page_post("/2065", R"({"chnid":0})"))));
}

TEST_F(CameraFeatures, CustomParameterSendsTheAddressAndPrintsTheData)
{
    ipc_custom_param_reply r;
    memset(&r, 0, sizeof r);
    r.res = 0;
    r.chnid = 8;
    // All 512 bytes are data without a null, and the page has to print them by length.
    memset(r.data, 'd', sizeof r.data);
    const std::string url(300, 'u');
    EXPECT_EQ(R"({"res":0,"chnid":8,"data":")" + std::string(512, 'd') + "\"}",
              plain_json(run_with(DaemonScript().reply_record(REQ_GET_IPC_CUSTOM_PARAM, r),
                                  page_post("/2068", R"({"chnid":8,"url":")" + url + "\"}"))));
    ASSERT_TRUE(daemon.start());
    // The two refusals differ: a channel out of range gets the plain-text error, a body that isn't
    // JSON gets the JSON one. Neither reaches the daemon, so the journal holds just the first
    // request.
    EXPECT_EQ(TEXT_ERROR, run(page_post("/2068", R"({"chnid":70,"url":"/x"})")).out);
    EXPECT_EQ(JSON_ERROR, run(page_post("/2068", "url=/x")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(1u, j.size());
    const ipc_custom_param_req req = journal_record<ipc_custom_param_req>(j[0]);
    EXPECT_EQ(8, req.chnid);
    // Of the 300 characters sent, 255 arrive, followed by the null that this comparison needs.
    EXPECT_EQ(std::string(255, 'u'), req.url);
}

} // namespace
