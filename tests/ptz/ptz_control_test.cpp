// Steering a PTZ camera: the commands, the camera speed and the preset name
// sent to the camera, the pattern map, the information printer and the
// direct control and basic settings pages.
#include "camera_fixture.h"
#include "user_fixture.h"
#include "camera_records.h"
#include "ptz_records.h"
#include "req_codes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using PtzControl = ScriptedPageTest;

// Steering, preset and pattern requests share this record, so one reader serves them all. The
// entry must hold such a record; the codes are checked before the calls.
ptz_cmd_req cmd_of(const JournalEntry &e)
{
    return journal_record<ptz_cmd_req>(e);
}

camera_http_param_req param_of(const JournalEntry &e)
{
    return journal_record<camera_http_param_req>(e);
}

// The speeds differ from one another, so a mixed-up field is noticed. extra lands right before the
// closing brace and must begin with its own comma to keep the JSON valid.
std::string move_body(int pan, const std::string &extra = "")
{
    return R"({"channelId":2,"action":21,"panSpeed":)" + std::to_string(pan) +
           R"(,"tiltSpeed":3,"zoomSpeed":4,"focusSpeed":5,"fisheyeType":0,"streamId":1)" + extra + "}";
}

TEST_F(PtzControl, AutoFocusSendsTwoCommandsThenTheCameraSpeed)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/5000", move_body(7, R"(,"isAutoFocus":1)"))).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/5000", move_body(7))).out);
    std::vector<JournalEntry> j = journal();
    // The auto focus request accounts for the first four entries and the plain one for the last
    // three. The extra command is thus the only difference, and indexes 0 to 3 below belong to the
    // first request.
    ASSERT_EQ((std::vector<std::string>{"1251", "1251", "3226", "3485:206/900", "1251", "3226", "3485:206/900"}),
              sent_codes(j));
    const ptz_cmd_req first = cmd_of(j[0]);
    EXPECT_EQ(2, first.chn);
    EXPECT_EQ(21, first.action);
    EXPECT_EQ(7, first.panSpeed);
    EXPECT_EQ(3, first.tiltSpeed);
    EXPECT_EQ(5, first.focusSpeed);
    EXPECT_EQ(1, first.streamId);
    // The second command replaces the action of the page, 21, with 12.
    EXPECT_EQ(12, cmd_of(j[1]).action);
    const camera_http_param_req speed = param_of(j[2]);
    EXPECT_EQ(2, speed.id);
    EXPECT_STREQ("", speed.pagename);
    EXPECT_STREQ("vsetting.html", speed.httpname);
    EXPECT_STREQ("ptzspeed", speed.key);
    // The camera gets its speed as text and one lower than the page's pan speed: 7 becomes "6",
    // while the daemon's command above keeps the 7.
    EXPECT_STREQ("6", speed.value);
    EXPECT_EQ(0, speed.flag);
    // Channel 2 is logged as 3, counted from one.
    EXPECT_EQ(3, log_record(j[3].payload).chanNo);
}

TEST_F(PtzControl, CameraSpeedIsThePageSpeedLessOneAndAtLeastOne)
{
    ASSERT_TRUE(daemon.start());
    // Each pair holds the page's speed and the camera's. One is subtracted first and the result is
    // then raised to at least 1: -3 gives -4 and so 1, 2 gives 1, and 7 gives 6.
    const std::vector<std::pair<int, const char *>> cases = {{-3, "1"}, {0, "1"}, {1, "1"}, {2, "1"}, {7, "6"}};
    for (const auto &c : cases) {
        run(page_post("/5000", move_body(c.first)));
        // The second page sets the speed without moving the camera. Alternating the two pages
        // fixes the order of the entries checked below.
        run(page_post("/5008", R"({"chn":4,"Speed":)" + std::to_string(c.first) + "}"));
    }
    // Filtering by code drops the commands and log records in between, which leaves two entries
    // for each case.
    std::vector<JournalEntry> speeds = sent(journal(), REQ_SET_IPC_PARAM);
    ASSERT_EQ(2 * cases.size(), speeds.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        // Even entries come from /5000 and odd ones from /5008; case 4, for example, owns entries
        // 8 and 9.
        EXPECT_STREQ(cases[i].second, param_of(speeds[2 * i]).value) << cases[i].first;
        EXPECT_STREQ(cases[i].second, param_of(speeds[2 * i + 1]).value) << cases[i].first;
        EXPECT_EQ(4, param_of(speeds[2 * i + 1]).id);
    }
}

TEST_F(PtzControl, AnyCameraReplyIsOkAndSilenceIsAnErrorThatIsStillLogged)
{
    // The reply holds -1, yet the page says OK: what the camera answers is not examined, just that
    // an answer came.
    EXPECT_EQ(TEXT_HEADER "OK", run_with(DaemonScript().reply(REQ_SET_IPC_PARAM, int_bytes<int32_t>(-1)),
                                         page_post("/5000", move_body(3)))
                                    .out);
    EXPECT_EQ(TEXT_ERROR,
              run_with(DaemonScript().silent(REQ_SET_IPC_PARAM), page_post("/5008", R"({"chn":1,"Speed":3})")).out);
    // The journal covers both runs. The last code is the log record of the silent run, so the page
    // logs even when it reports an error. The two pages also log under different numbers, 900 and
    // 904.
    EXPECT_EQ((std::vector<std::string>{"1251", "3226", "3485:206/900", "3226", "3485:206/904"}),
              sent_codes(daemon.journal()));
}

TEST_F(PtzControl, RefusedCommandsSendNothing)
{
    // With eight cameras the channels run from 0 to 7, which makes 8 the first one refused below.
    db.param("max_cameras", 8);
    ASSERT_TRUE(daemon.start());
    // The /5001 cases each break one rule: preset 301 is one above the highest accepted number,
    // one body lacks focusSpeed, and one has a negative panSpeed. The others have no usable JSON
    // or a missing or negative channel or action.
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"/5000", "not json"},
        {"/5000", R"({"channelId":8,"action":1})"},
        {"/5000", R"({"channelId":-1,"action":1})"},
        {"/5000", R"({"channelId":1,"action":-1})"},
        {"/5000", R"({"action":1})"},
        {"/5001", R"({"channelId":1,"action":22,"presetId":301,"panSpeed":1,"tiltSpeed":1,"zoomSpeed":1,"focusSpeed":1})"},
        {"/5001", R"({"channelId":1,"action":22,"presetId":3,"panSpeed":1,"tiltSpeed":1,"zoomSpeed":1})"},
        {"/5001", R"({"channelId":1,"action":22,"presetId":3,"panSpeed":-1,"tiltSpeed":1,"zoomSpeed":1,"focusSpeed":1})"},
        {"/5004", "{"},
        {"/5008", "x"},
        {"/6052", "x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ("", run(page_post(c.first, c.second)).out) << c.first << " " << c.second;
    // Neither a command nor a log record may be left behind by a refused body.
    EXPECT_TRUE(journal().empty());
}

// The channel limit is the smaller of the camera count and 64.
TEST_F(PtzControl, ChannelsBeyondSixtyFourAreRefusedWhateverTheCameraCount)
{
    // A count above 64 is needed to tell the two limits apart: channel 70 would pass a check
    // against 100 cameras, but min(100, 64) refuses it. Channel 63 is the last one accepted.
    db.param("max_cameras", 100);
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ("", run(page_post("/5000", R"({"channelId":70,"action":1})")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/5000", R"({"channelId":63,"action":1})")).out);
    // All three codes stem from the accepted request. Its body has no speeds, so /5000 accepts a
    // move without them, unlike /5001, and still sends the camera a speed.
    EXPECT_EQ((std::vector<int>{REQ_PTZ_COMMAND, REQ_SET_IPC_PARAM, REQ_LOG_WRITE}), journal_codes(journal()));
}

// The name is pasted in without escaping, so it must not contain quotes or backslashes. The stream
// is fixed at 2, which turns up again in the text sent to the camera.
std::string preset_body(int preset, int action, int fisheye, const std::string &name)
{
    return R"({"channelId":1,"action":)" + std::to_string(action) + R"(,"presetId":)" + std::to_string(preset) +
           R"(,"name":")" + name + R"(","panSpeed":1,"tiltSpeed":2,"zoomSpeed":3,"focusSpeed":4,"fisheyeType":)" +
           std::to_string(fisheye) + R"(,"streamId":2})";
}

TEST_F(PtzControl, PresetsCarryTheirNameAndAFisheyeNameReachesTheCameraAsText)
{
    ASSERT_TRUE(daemon.start());
    // Longer than the name field of the record, to show that the name is cut to 30 characters and
    // stays terminated.
    const std::string long_name(40, 'n');
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/5001", preset_body(300, 22, 0, long_name))).out);
    // A fisheye preset with action 23 sends the camera nothing. The next request differs by using
    // action 22, and there the camera message appears.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/5001", preset_body(5, 23, 1, "Gate"))).out);
    // The name consists of printf conversions. If it were ever used as a format string it would be
    // expanded or crash the page; as plain data it arrives unchanged.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/5001", preset_body(7, 22, 1, "%s%n"))).out);
    std::vector<JournalEntry> j = journal();
    // The camera message, 3226, occurs once, between the command and the log record of the third
    // request.
    ASSERT_EQ((std::vector<std::string>{"1253", "3485:206/904", "1253", "3485:206/904", "1253", "3226",
                                        "3485:206/904"}),
              sent_codes(j));
    EXPECT_EQ(std::string(30, 'n'), cmd_of(j[0]).name);
    EXPECT_EQ(300, cmd_of(j[0]).id);
    EXPECT_STREQ("", cmd_of(j[2]).name);
    EXPECT_EQ(1, cmd_of(j[4]).fisheyeType);
    const camera_http_param_req param = param_of(j[5]);
    EXPECT_STREQ("ipncptz=setfishpreset", param.key);
    // The value joins stream, preset and name with colons: 2, 7 and the name as typed.
    EXPECT_STREQ("2:7:%s%n", param.value);
}

TEST_F(PtzControl, PatternActionsMapToTheDaemonsCommands)
{
    ASSERT_TRUE(daemon.start());
    // Each pair maps an action of the page to the command sent. Actions outside 0 to 4 are not
    // refused: they go out as command 0 and the page still says OK.
    const std::vector<std::pair<int, int>> map = {{0, 26}, {1, 21}, {2, 25}, {3, 27}, {4, 40}, {5, 0}, {-1, 0}};
    for (const auto &m : map)
        EXPECT_EQ(TEXT_HEADER "OK",
                  run(page_post("/5004", R"({"chn":3,"tourid":2,"action":)" + std::to_string(m.first) + "}")).out);
    // One pattern request for each row, in the order of the table, so the same index serves both
    // lists below.
    std::vector<JournalEntry> patterns = sent(journal(), REQ_PTZ_PATTERN);
    ASSERT_EQ(map.size(), patterns.size());
    for (size_t i = 0; i < map.size(); ++i) {
        const ptz_cmd_req c = cmd_of(patterns[i]);
        EXPECT_EQ(map[i].second, c.action) << map[i].first;
        EXPECT_EQ(3, c.chn);
        EXPECT_EQ(2, c.id);
        // The page has no speeds to give, so these fields must go out as zero.
        EXPECT_EQ(0, c.panSpeed);
    }
}

TEST_F(PtzControl, CallsAndZoomPassTheirValuesThrough)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/5006", R"({"channelId":5,"action":9})")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/5007", R"({"camId":6,"Zoom":1})")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<std::string>{"1266", "3485:206/900", "1267", "3485:206/900"}), sent_codes(j));
    // Comparing whole records also catches stray bytes in fields the body does not mention, such
    // as the last member of the zoom record below, which must be 0.
    EXPECT_EQ(record_bytes(ptz_preset_call_req{5, 9}), j[0].payload);
    EXPECT_EQ(record_bytes(ptz_zoom_req{6, 1, 0}), j[2].payload);
    EXPECT_EQ(7, log_record(j[3].payload).chanNo);
}

// The pages pass a channel unchecked; the largest int (what 2^31 reads as)
// logs wrapped, with no overflow for the sanitizer build to report.
TEST_F(PtzControl, LargestChannelIsLoggedWithoutOverflow)
{
    ASSERT_TRUE(daemon.start());
    // The first value is one too large for an int and is read as 2147483647, so both bodies take
    // the same path from there. Adding one for the log then wraps to the smallest int.
    for (const char *body : {R"({"channelId":2147483648,"action":9})", R"({"channelId":2147483647,"action":9})"}) {
        const CgiResult r = run(page_post("/5006", body));
        EXPECT_EQ(TEXT_HEADER "OK", r.out) << body;
        // The undefined behaviour sanitizer writes "runtime error" to the error stream and by
        // default lets the program go on, so the page output alone would not show an overflow.
        EXPECT_EQ(std::string::npos, r.err.find("runtime error")) << r.err;
    }
    std::vector<JournalEntry> j = journal();
    // Each request leaves a command and a log record, which puts the log records at 1 and 3.
    ASSERT_EQ(4u, j.size());
    EXPECT_EQ(INT32_MIN, log_record(j[1].payload).chanNo);
    EXPECT_EQ(INT32_MIN, log_record(j[3].payload).chanNo);
}

TEST_F(PtzControl, InfoPrintsToursUpToTheirFirstUnusedPoint)
{
    ptz_info_reply info;
    // Everything not set below must read as disabled or unused, and 0 is the unused value for a
    // tour point.
    memset(&info, 0, sizeof info);
    info.preset[0].enable = 1;
    snprintf(info.preset[0].name, sizeof info.preset[0].name, "Gate");
    // The first three tours cover the ways a list can end. Tour 0 starts with an unused point and
    // prints empty despite its second one. Tour 1 holds 3, -1, 6 and stops at the -1, so the 6 is
    // dropped. Tour 2 has no unused point at all.
    info.tour[0].preset_id[1] = 4;   // the first point is unused
    info.tour[1].preset_id[0] = 3;
    info.tour[1].timeout[0] = 10;
    info.tour[1].speed[0] = 5;
    info.tour[1].preset_id[1] = -1;
    info.tour[1].preset_id[2] = 6;
    // With every point in use there is no end mark, so the printer has to stop at the array's own
    // length. The points count from 1 because a 0 would end the tour.
    for (int i = 0; i < PTZ_TOUR_POINTS; ++i)
        info.tour[2].preset_id[i] = i + 1;
    info.enable[3] = 1;
    info.tour_status[4][7] = 2;
    info.autoscan_status[1] = 1;
    const std::string out = plain_json(
        run_with(DaemonScript().reply_record(REQ_GET_PTZ_INFO, info), page_post("/5005", R"({"chn":2})")));
    json_object *obj = json_tokener_parse(out.c_str());
    ASSERT_NE(nullptr, obj) << out;
    // The pointers returned are borrowed from obj. They are valid until the json_object_put below
    // and must not be released one by one.
    auto member = [&](const char *key) { return json_object_object_get(obj, key); };
    EXPECT_STREQ("OK", json_object_get_string(member("status")));
    // Presets are printed in full, unused ones included, so their position in the list still tells
    // their number.
    ASSERT_EQ(300u, json_object_array_length(member("PRESET")));
    EXPECT_STREQ(R"({"enable":1,"name":"Gate"})",
                 json_object_to_json_string_ext(json_object_array_get_idx(member("PRESET"), 0), JSON_C_TO_STRING_PLAIN));
    json_object *tours = member("TOUR");
    ASSERT_EQ(8u, json_object_array_length(tours));
    EXPECT_EQ(0u, json_object_array_length(json_object_array_get_idx(tours, 0)));
    EXPECT_STREQ(R"([{"preset_id":3,"speed":5,"timeout":10}])",
                 json_object_to_json_string_ext(json_object_array_get_idx(tours, 1), JSON_C_TO_STRING_PLAIN));
    EXPECT_EQ(48u, json_object_array_length(json_object_array_get_idx(tours, 2)));
    EXPECT_STREQ(R"([{"enable":0},{"enable":0},{"enable":0},{"enable":1}])",
                 json_object_to_json_string_ext(member("PATTERN"), JSON_C_TO_STRING_PLAIN));
    EXPECT_STREQ("[0,1,0,0,0]", json_object_to_json_string_ext(member("autoscan_status"), JSON_C_TO_STRING_PLAIN));
    // The tour status is a list of lists; the single value set at [4][7] must come back at the
    // same place, which shows that rows and columns are not swapped.
    EXPECT_EQ(2, json_object_get_int(json_object_array_get_idx(json_object_array_get_idx(member("tour_status"), 4), 7)));
    json_object_put(obj);
    // Without a fisheyeType in the body the request is the channel alone.
    EXPECT_EQ(record_bytes(int32_t{2}), daemon.journal().at(0).payload);
}

TEST_F(PtzControl, FisheyeInfoAsksForTheStreamAndAShortReplyIsAnError)
{
    // A hundred zero bytes are less than the full reply. Filled with zeros they could pass for a
    // camera with nothing configured, so the length has to be checked.
    EXPECT_EQ(R"({"status":"Error"})",
              plain_json(run_with(DaemonScript().reply(REQ_GET_FISHEYE_PTZ_INFO, Bytes(100, 0)),
                                  page_post("/5005", R"({"chn":2,"fisheyeType":1,"streamId":3})"))));
    // With fisheyeType 1 the page sends another request, which carries the stream next to the
    // channel.
    EXPECT_EQ(record_bytes(ptz_fisheye_info_req{2, 3}), daemon.journal().at(0).payload);
}

TEST_F(PtzControl, SupportPrintsMinusOneOrZero)
{
    // The page does not pass the number through: -1 stays, and the 5 shows that other values are
    // printed as 0.
    const std::vector<std::pair<int32_t, const char *>> cases = {{-1, "-1"}, {0, "0"}, {5, "0"}};
    for (const auto &c : cases)
        EXPECT_EQ(std::string(TEXT_HEADER) + c.second,
                  run_with(DaemonScript().reply(REQ_GET_PTZ_SUPPORT, int_bytes<int32_t>(c.first)),
                           page_post("/6052", R"({"camId":4})"))
                      .out);
}

TEST_F(PtzControl, DirectControlAndLedCheckTheirChannel)
{
    ASSERT_TRUE(daemon.start());
    // These pages answer a bad body with an error page instead of silence. Channel 64 is the first
    // one refused, and the 63 below is the last one accepted.
    for (const char *bad : {R"({"chnid":64,"ptzCmd":1})", R"({"chnid":-1})", R"({"ptzCmd":1})", "x"}) {
        EXPECT_EQ(JSON_ERROR, run(page_post("/5009", bad)).out) << bad;
        EXPECT_EQ(JSON_ERROR, run(page_post("/5010", bad)).out) << bad;
    }
    EXPECT_EQ(R"({"res":0})", plain_json(run(page_post("/5009", R"({"chnid":63,"ptzCmd":7})"))));
    EXPECT_EQ(R"({"chnid":9,"status":0})", plain_json(run(page_post("/5010", R"({"chnid":9})"))));
    std::vector<JournalEntry> j = journal();
    // The refused bodies left no entry. The direct control is logged, the request of /5010 is not.
    ASSERT_EQ((std::vector<std::string>{"3361", "3485:206/904", "3363"}), sent_codes(j));
    EXPECT_EQ(record_bytes(ptz_control_req{63, 7}), j[0].payload);
    EXPECT_EQ(64, log_record(j[1].payload).chanNo);
}

TEST_F(PtzControl, BasicSettingsRoundTrip)
{
    ASSERT_TRUE(daemon.start());
    // Nothing has been stored yet, so these are the substitute's default settings. The comparison
    // covers the order of the members as well.
    EXPECT_EQ(R"({"status":0,"chnId":3,"zoomStatus":0,"panTiltStatus":0,"presetStatus":0,"patrolStatus":0,)"
              R"("patternStatus":0,"autoScanStatus":0,"presetFreezing":0,"presetSpeed":5,"manualSpeed":5,)"
              R"("patrolRecovering":0,"patrolRecoveryTime":0,"focusMode":0,"minFocusDistance":0,"resumeTime":30,)"
              R"("fanWorkingMode":0})",
              plain_json(run(page_post("/5011", R"({"chnId":3})"))));
    // Six characters more than the record keeps, so the mask is cut to 64.
    const std::string mask(70, '1');
    EXPECT_EQ(R"({"status":0})",
              plain_json(run(page_post("/5012", R"({"status":9,"chnId":3,"focusMode":2,"channelMask":")" + mask + "\"}"))));
    EXPECT_EQ(JSON_ERROR, run(page_post("/5012", "x")).out);
    EXPECT_EQ(JSON_ERROR, run(page_post("/5011", "x")).out);
    std::vector<JournalEntry> j = journal();
    // Neither page writes a log record, and the two unreadable bodies sent nothing.
    ASSERT_EQ((std::vector<int>{REQ_GET_PTZ_BASIC, REQ_SET_PTZ_BASIC}), journal_codes(j));
    const ptz_basic_req basic = journal_record<ptz_basic_req>(j[1]);
    // The body said 9: the status of the page is ignored and 0 is sent.
    EXPECT_EQ(0, basic.status);
    EXPECT_EQ(3, basic.chnId);
    EXPECT_EQ(2, basic.focusMode);
    // Missing settings go out as 0, not as the 5 that /5011 printed. The page does not merge the
    // body with the stored settings, so a caller has to send every value it wants to keep.
    EXPECT_EQ(0, basic.manualSpeed);
    EXPECT_EQ(std::string(64, '1'), basic.channelMask);
}

}  // namespace
