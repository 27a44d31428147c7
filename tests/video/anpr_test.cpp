// Licence-plate cameras: the actions of each list mode, the camera's
// recognition settings with its kept post password, the plate formats and
// the two camera queries.
#include "alarm_fixture.h"
#include "anpr_records.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Fixture for the plate pages. The actions lie in one table of 64 rows per mode, starting with
// mode -1: key (mode + 1) * 64 + chn puts channel 20 at 20 for the any-plate mode and at 212 for
// mode 2, the visitor. Tests that write rows directly have to use the same keys.
class Anpr : public AlarmRows {
protected:
    // The stored actions of (chn, mode).
    anpr_event event(int chn, int mode) { return row<anpr_event>("anpr_event", (mode + 1) * 64 + chn); }
};

// The bytes of an int reply.
Bytes result(int32_t v)
{
    return int_bytes(v);
}

// Builds the channel text of the pages, in which the character at index i stands for channel i.
// The index must be 0 to 63, as it is not checked.
std::string channels_with(int one)
{
    std::string s(64, '0');
    s[static_cast<size_t>(one)] = '1';
    return s;
}

// The any-plate mode shares the visitor's named tables but keeps its own
// schedules and record; PTZ rows belong to the mode's type and the page's
// channel (20: above the 16 sources of the other kinds).
TEST_F(Anpr, AnyPlateDialogSharesTheVisitorTablesButKeepsItsOwnScheduleAndRows)
{
    ASSERT_TRUE(daemon.start());
    // The numbers are chosen to tell sources apart: the page's channel is 20, ptzChnId is 5 and
    // the triggered channel is 40, so a row or bit stored under the wrong one shows up.
    const std::string body =
        R"({"chnid":20,"mode":-1,"enable":1,"dialog":{"interval":9,"triChannels":")" + channels_with(40) +
        R"(","whiteInfo":[{"chnid":3,"mode":1,"time":30}],"effective":)" + schedule_body("01:00", "02:00", 1) +
        R"(,"ptzType":0,"ptzChnId":5,"ptzParams":[{"acto_ptz_channel":4,"acto_ptz_type":1,"acto_ptz_preset":6}]}})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6180", body)).out);

    // The any-plate record takes the numbers of the dialog.
    const anpr_event any = event(20, -1);
    EXPECT_EQ((std::vector<int>{20, 1, 9}), (std::vector<int>{any.chnid, any.enable, any.interval}));
    // The mask is worked out from the channel text: the '1' at index 40 becomes bit 40, which
    // needs the full 64-bit width.
    EXPECT_EQ(uint64_t{1} << 40, any.triChannelsMask);
    // The visitor's record of the same channel keeps its interval of 0; the 9 went to mode -1
    // alone.
    EXPECT_EQ(0, event(20, 2).interval);
    // The PTZ type is the base type plus the mode, hence minus one here. The ptzType and ptzChnId
    // of the body are not followed, so nothing appears under the alarm input of channel 5.
    EXPECT_EQ(4, first_ptz(db, PTZ_TYPE_ANPR - 1, 20).acto_ptz_channel);
    EXPECT_EQ(0, first_ptz(db, PTZ_TYPE_ALARM_IN, 5).acto_ptz_channel);

    JsonPtr visitor = reply_object(run(page_post("/6179", R"({"chnid":20,"mode":2})")));
    // The whole key list is compared in order, so a key added, dropped or moved in the reply fails
    // here.
    EXPECT_EQ((std::vector<std::string>{
                  "chnid", "mode", "enable", "triAlarms", "interval", "email_interval", "email_pic_enable",
                  "tri_channels_pic", "ptz_interval", "alarmout_interval", "white_interval",
                  "warning_light_interval", "http_notification_interval", "triChannels", "effective",
                  "audible", "email", "ptz", "triChnAlarms", "white", "whiteInfo", "warningLight",
                  "warningLightInfo", "httpSche", "httpParams", "audioId",
                  "audioIdMask", "ptzParams"}),
              keys_of(visitor.get()));
    // The time of 30 was posted for mode -1 and is read back through mode 2, which shows the
    // shared table. The schedule and PTZ list below stay empty for the visitor, as those are kept
    // per mode.
    EXPECT_EQ("30", text_of(at(nth(at(visitor.get(), "whiteInfo"), 0), "time")));
    EXPECT_EQ("\"\"", text_of(at(nth(nth(at(visitor.get(), "effective"), 0), 0), "startTime")));
    EXPECT_EQ("\"\"", text_of(at(at(visitor.get(), "httpParams"), "password")));
    EXPECT_EQ("[]", text_of(at(visitor.get(), "ptzParams")));

    JsonPtr any_reply = reply_object(run(page_post("/6179", R"({"chnid":20,"mode":-1})")));
    // The any-plate reply carries no action fields, only the channel, the mode and its schedule.
    EXPECT_EQ((std::vector<std::string>{"chnid", "mode", "effective"}), keys_of(any_reply.get()));
    EXPECT_EQ("\"01:00\"", text_of(at(nth(nth(at(any_reply.get(), "effective"), 0), 0), "startTime")));

    const std::vector<JournalEntry> j = journal();
    // Only the set is announced, and once; the two reads send nothing. The record carries the mode
    // as -1, not as a row offset.
    ASSERT_EQ((std::vector<int>{REQ_ANPR_EVENT_CHANGED}), journal_codes(j));
    const anpr_event_changed changed = journal_record<anpr_event_changed>(j[0]);
    EXPECT_EQ((std::vector<int>{20, -1}), (std::vector<int>{changed.chnid, changed.mode}));
}

TEST_F(Anpr, ModeSetWithOnlyEnableKeepsTheStoredTriggers)
{
    ASSERT_TRUE(daemon.start());
    // Starts from the row already in the table, so that the later comparison covers fields this
    // test never sets.
    anpr_event stored = event(6, 0);
    stored.interval = 12;
    stored.triAlarms = 3;
    // Key 70 is channel 6 in mode 0.
    db.record("anpr_event", 1 * 64 + 6, stored);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6180", R"({"chnid":6,"mode":0,"enable":1})")).out);
    stored.enable = 1;
    const anpr_event after = event(6, 0);
    // Compares the whole record byte by byte: a key left out of the body must not reset its field
    // to zero.
    EXPECT_EQ(0, memcmp(&stored, &after, sizeof stored));
}

TEST_F(Anpr, EveryPageAnswersABadRequestWithTheJsonErrorAndSendsNothing)
{
    ASSERT_TRUE(daemon.start());
    // Taken before the first request, to show afterwards that no row has changed.
    const std::vector<std::string> snapshot = {db.table_snapshot("anpr_event")};
    for (const char *path : {"/6179", "/6180", "/6181", "/6182", "/6186", "/6189", "/6190", "/6191"}) {
        // Besides unreadable bodies, the channel is tried just outside 0 to 63 and at 2147483648,
        // one more than a signed 32-bit number holds, which must not wrap round to something
        // accepted.
        for (const char *body : {"", "not json", R"({"chnid":64,"mode":0})", R"({"chnid":-1,"mode":0})",
                                 R"({"chnid":2147483648,"mode":0})"})
            EXPECT_EQ(JSON_ERROR, run(page_post(path, body)).out) << path << " " << body;
    }
    // Only the two action pages are tried with a bad mode. The values used are the neighbours of
    // the valid range, which runs from -1 to 2.
    for (const char *path : {"/6179", "/6180"})
        for (const char *body : {R"({"chnid":1,"mode":3})", R"({"chnid":1,"mode":-2})"})
            EXPECT_EQ(JSON_ERROR, run(page_post(path, body)).out) << path << " " << body;
    EXPECT_EQ(snapshot[0], db.table_snapshot("anpr_event"));
    EXPECT_TRUE(journal().empty());
}

using AnprBareRoot = BareRootPageTest;

// Without the stored actions a set changes and sends nothing.
TEST_F(AnprBareRoot, SetsWithoutTheStoredActionsAnswerTheErrorAndSendNothing)
{
    ASSERT_TRUE(daemon.start());
    // The password is given so that /6182 has no reason to ask the camera for it; the error then
    // comes from the missing actions and not from an unanswered fetch.
    for (const char *path : {"/6180", "/6182"})
        EXPECT_EQ(JSON_ERROR, run(page_post(path, R"({"chnid":1,"mode":0,"post_http_password":"p",)"
                                                   R"("dialog":{"interval":3}})")).out)
            << path;
    // Key 65, channel 1 in mode 0: a failed set must not create the row.
    EXPECT_FALSE(db.bytes("anpr_event", 64 + 1));
    EXPECT_TRUE(journal().empty());
}

// A camera's answer for channel 3, zero in every field but the channel, user and password. Tests
// that use it have to post chnid 3 as well.
anpr_settings_req camera_settings(const char *password)
{
    anpr_settings_req r;
    memset(&r, 0, sizeof r);
    r.chnid = 3;
    snprintf(r.post_http_password, sizeof r.post_http_password, "%s", password);
    snprintf(r.post_http_user, sizeof r.post_http_user, "cam-user");
    return r;
}

// An empty password keeps the camera's: its settings are fetched first and
// only their password goes into the set; the formats go out unawaited, and
// their late answer adds nothing to the page.
TEST_F(Anpr, EmptyPostPasswordSendsTheCamerasStoredOneAndAnswersOnce)
{
    // Answered at once, the formats' answer comes while their link is open.
    for (const int delay_ms : {0, 200}) {
        SCOPED_TRACE(delay_ms);
        // The journal goes on across daemon starts, so the entries of the earlier round are
        // counted here and cut off below.
        const size_t before = journal().size();
        DaemonScript script;
        script.reply_record(REQ_GET_ANPR_SETTINGS, camera_settings("cam-secret"))
            .reply(REQ_SET_ANPR_WILDCARDS, result(0), 1, delay_ms)
            .reply(REQ_SET_ANPR_SETTINGS, result(0));
        ASSERT_TRUE(daemon.start(script));
        // The format text holds %d and %s on purpose: it is data and has to reach the camera
        // unchanged, never being used as a printf format.
        const std::string body =
            R"({"chnid":3,"post_http_user":"web","post_http_password":"","formatData":{"chnid":3,"filter":1,)"
            R"("maxPlateCharNum":8,"wildcards":[{"enable":1,"cr_count":7,"format":"AB%d%s"}]}})";
        // The full output is compared, so a second answer printed for the formats would fail here.
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6182", body)).out);
        std::vector<JournalEntry> j = journal();
        j.erase(j.begin(), j.begin() + static_cast<long>(before));
        // The formats go out before the fetch, and the fetch before the set that needs its
        // password.
        ASSERT_EQ((std::vector<int>{REQ_SET_ANPR_WILDCARDS, REQ_GET_ANPR_SETTINGS, REQ_SET_ANPR_SETTINGS}),
                  journal_codes(j));
        EXPECT_EQ((std::vector<int>{3}), sent_ints(j, REQ_GET_ANPR_SETTINGS));
        const anpr_wildcards_req cards = journal_record<anpr_wildcards_req>(j[0]);
        // One wildcard is posted; the zero at the end shows that the next slot stays off.
        EXPECT_EQ((std::vector<int>{3, 1, 8, 1, 7, 0}),
                  (std::vector<int>{cards.chnid, cards.filter, cards.maxPlateCharNum, cards.enable[0],
                                    cards.cr_count[0], cards.enable[1]}));
        EXPECT_STREQ("AB%d%s", cards.format[0]);
        // Has to hold before the next line, which reads the payload at a fixed offset and needs
        // the bytes to be there.
        ASSERT_EQ(sizeof(anpr_settings_req), j[2].payload.size());
        // Reads the raw bytes rather than the struct, so the password's place in the message, byte
        // 140, is checked too.
        EXPECT_EQ("cam-secret", std::string(reinterpret_cast<const char *>(j[2].payload.data()) + 140));
        const anpr_settings_req sent_req = journal_record<anpr_settings_req>(j[2]);
        // Fields given by the page win over the fetched ones: the camera's answer had "cam-user"
        // here.
        EXPECT_STREQ("web", sent_req.post_http_user);
    }
}

// A set that keeps the camera's password sends the settings it fetched:
// a set of another password sent meanwhile would be undone by it. The
// second set waits until the first has been answered, whenever it comes.
TEST_F(Anpr, ASetThatKeepsThePasswordIsNotOvertakenByAnotherSet)
{
    DaemonScript script;
    // The fetch answered late: the other set comes while it is out.
    script.reply_record(REQ_GET_ANPR_SETTINGS, camera_settings("cam-secret"), 1, 300)
        .reply(REQ_SET_ANPR_SETTINGS, result(0));
    ASSERT_TRUE(daemon.start(script));
    CgiResult keeping;
    // Runs the keeping set in a thread, because it blocks on the late answer while the other set
    // is posted.
    std::thread first([&] { keeping = run(page_post("/6182", R"({"chnid":3,"post_http_password":""})")); });
    // Waits until the fetch is in the daemon's journal, for up to 2000 times 5 ms, about ten
    // seconds. Without this the second set might start first and the two would never overlap.
    for (int i = 0; i < 2000 && daemon.journal().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6182", R"({"chnid":3,"post_http_password":"new-secret"})")).out);
    // The result belongs to the thread until it is joined, so it is read only afterwards.
    first.join();
    EXPECT_EQ(TEXT_HEADER "OK", keeping.out);
    const std::vector<JournalEntry> j = journal();
    // Both messages of the first set come before the second set. The new password is thus the last
    // one the camera gets.
    ASSERT_EQ((std::vector<int>{REQ_GET_ANPR_SETTINGS, REQ_SET_ANPR_SETTINGS, REQ_SET_ANPR_SETTINGS}),
              journal_codes(j));
    EXPECT_STREQ("cam-secret", journal_record<anpr_settings_req>(j[1]).post_http_password);
    EXPECT_STREQ("new-secret", journal_record<anpr_settings_req>(j[2]).post_http_password);
}

TEST_F(Anpr, CameraSettingsThatDoNotComeWholeStopTheSetWithTheJsonError)
{
    // Two ways for the fetch to fail: no answer at all, and an answer one byte shorter than the
    // record. A partly filled record must not be sent back as settings.
    const struct {
        const char *what;
        DaemonScript script;
    } cases[] = {
        {"silent", DaemonScript().silent(REQ_GET_ANPR_SETTINGS)},
        {"short", DaemonScript().reply(REQ_GET_ANPR_SETTINGS, Bytes(sizeof(anpr_settings_req) - 1, 0x41))},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(daemon.start(c.script));
        // The body has no post_http_password key, which is treated like an empty one: the fetch is
        // made.
        EXPECT_EQ(JSON_ERROR, run(page_post("/6182", R"({"chnid":3})")).out) << c.what;
        // Stopped here so that the next case starts with its own script alone.
        daemon.stop();
    }
    // The journal holds both runs: one fetch each, and no set.
    EXPECT_EQ((std::vector<int>{REQ_GET_ANPR_SETTINGS, REQ_GET_ANPR_SETTINGS}), journal_codes(journal()));
}

TEST_F(Anpr, OwnPostPasswordIsSentAsGivenAndAFailedSetSaysSo)
{
    DaemonScript script;
    // Any answer other than zero should be reported as a failure; 5 is used rather than the more
    // usual -1.
    script.reply(REQ_SET_ANPR_SETTINGS, result(5));
    ASSERT_TRUE(daemon.start(script));
    EXPECT_EQ(TEXT_HEADER "FAILED",
              run(page_post("/6182", R"({"chnid":3,"post_http_password":"mine","formatData":{"chnid":64}})")).out);
    // With a password of its own the page makes no fetch. The formatData for channel 64 is out of
    // range and is not sent either, yet it does not stop the settings.
    const std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_SET_ANPR_SETTINGS}), journal_codes(j));
    EXPECT_STREQ("mine", journal_record<anpr_settings_req>(j[0]).post_http_password);
}

// A set body with every region of interest different: roi r and preset p,
// ROI j carry their numbers; presets read "endY" like "roi".
std::string regions_body(int json_support, int aitype)
{
    std::string rois, presets;
    for (int r = 0; r < 4; ++r)
        rois += std::string(r ? "," : "") + R"({"name":"roi)" + std::to_string(r) + R"(","startX":)" +
                std::to_string(r + 1) + R"(,"startY":2,"endX":3,"endY":)" + std::to_string(40 + r) + "}";
    // The numbers encode the indexes: preset 2, ROI 3 gets startX 203 and endY 1023, so a mixed-up
    // row and column cannot go unnoticed. The other two corners are left out of the body.
    for (int p = 0; p < 4; ++p) {
        presets += std::string(p ? "," : "") + "[";
        for (int j = 0; j < 4; ++j)
            presets += std::string(j ? "," : "") + R"({"name":"p)" + std::to_string(p) + std::to_string(j) +
                       R"(","startX":)" + std::to_string(100 * p + j) + R"(,"endY":)" +
                       std::to_string(1000 + 10 * p + j) + "}";
        presets += "]";
    }
    // Also holds values that are not to be taken as they are: in_night_mode and
    // irLedExternalSupport, which the page does not set, and a URL of 600 characters. The polygon
    // texts contain percent signs to catch their use as a format.
    return R"({"chnid":4,"post_http_password":"pw","jsonSupport":)" + std::to_string(json_support) +
           R"(,"aitype":)" + std::to_string(aitype) + R"(,"in_night_mode":5,"irLedExternalSupport":1,)"
           R"("night_mode_level":3,"cur_area":"lane","region":["north","south"],"post_http_url":")" +
           std::string(600, 'u') + R"(","roi":[)" + rois + R"(],"preset":[)" + presets +
           R"(],"normalPolygons":[{"name":"50%","polygonX":"%s%n%x","polygonY":"1,2"}]})";
}

TEST_F(Anpr, SettingsSetStoresEveryRegionInItsSlotAndPolygonsOnlyForJsonPlateCameras)
{
    ASSERT_TRUE(daemon.start());
    // Polygons need both JSON support and a fitting aitype: type 12 has them with jsonSupport 1
    // but not with 0, and type 10 lacks them even with 1.
    const struct {
        int json_support, aitype;
        bool polygons;
    } cases[] = {{1, 12, true}, {1, 14, true}, {1, 10, false}, {0, 12, false}};
    for (const auto &c : cases)
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6182", regions_body(c.json_support, c.aitype))).out);
    // The sets are journalled in the order they were posted, so set i belongs to case i; the count
    // has to be checked before indexing.
    const std::vector<anpr_settings_req> sets = sent_records<anpr_settings_req>(journal(), REQ_SET_ANPR_SETTINGS);
    ASSERT_EQ(4u, sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        const anpr_settings_req &s = sets[i];
        EXPECT_EQ(cases[i].polygons ? "%s%n%x" : "", std::string(s.normalPolygons[0].polygonX)) << i;
        EXPECT_EQ(cases[i].polygons ? "50%" : "", std::string(s.normalPolygons[0].name)) << i;
    }
    const anpr_settings_req &s = sets[0];
    // The body gave 5 and 1 for the two middle values, but the set carries 0 for both.
    EXPECT_EQ((std::vector<int>{4, 0, 0, 3}),
              (std::vector<int>{s.chnid, s.in_night_mode, s.irLedExternalSupport, s.night_mode_level}));
    EXPECT_STREQ("lane", s.cur_area);
    EXPECT_STREQ("south", s.region[1]);
    // Only two regions were posted, so the third slot is empty.
    EXPECT_STREQ("", s.region[2]);
    // The 600 characters are cut to 511, which leaves the text terminated.
    EXPECT_EQ(std::string(511, 'u'), s.post_http_url);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ("roi" + std::to_string(r), s.roi[r].name);
        EXPECT_EQ((std::vector<int>{r + 1, 2, 3, 40 + r}),
                  (std::vector<int>{s.roi[r].startX, s.roi[r].startY, s.roi[r].endX, s.roi[r].endY}));
    }
    for (int p = 0; p < 4; ++p)
        for (int j = 0; j < 4; ++j) {
            const anpr_roi &roi = s.preset[p][j];
            EXPECT_EQ("p" + std::to_string(p) + std::to_string(j), roi.name);
            EXPECT_EQ((std::vector<int>{100 * p + j, 1000 + 10 * p + j}), (std::vector<int>{roi.startX, roi.endY}));
        }
}

TEST_F(Anpr, SettingsSetWithADialogOfOneKeyChangesOnlyThatFieldOfTheAnyPlateActions)
{
    ASSERT_TRUE(daemon.start());
    // Mode -1 starts at row 0, so the key is just the channel, 5.
    anpr_event stored = event(5, -1);
    stored.enable = 1;
    stored.triAlarms = 3;
    stored.interval = 2;
    // Nothing in the body names channels, so this text has to survive the set as well.
    snprintf(stored.triChannels, sizeof stored.triChannels, "0110");
    db.record("anpr_event", 5, stored);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6182", R"({"chnid":5,"post_http_password":"p","dialog":{"interval":44}})")).out);
    stored.interval = 44;
    const anpr_event after = event(5, -1);
    EXPECT_EQ(0, memcmp(&stored, &after, sizeof stored));
    // Unlike the action page, the settings page does not announce changed actions; only the
    // camera's settings are sent.
    EXPECT_EQ((std::vector<int>{REQ_SET_ANPR_SETTINGS}), journal_codes(journal()));
}

// Puts its marks at later indexes of the arrays, so that a reply which repeats the first entry or
// stops early is noticed.
anpr_settings_req printed_settings(int aitype)
{
    anpr_settings_req r = camera_settings("do-not-show");
    r.jsonSupport = 1;
    r.aitype = aitype;
    r.in_night_mode = 1;
    r.roi[1].endY = 55;
    r.preset[2][3].endY = 77;
    memset(r.region[63], 'r', sizeof r.region[63]);   // no terminator
    snprintf(r.normalPolygons[3].polygonX, sizeof r.normalPolygons[3].polygonX, "%s", "9%d");
    return r;
}

TEST_F(Anpr, SettingsReplyHidesThePasswordPrintsPresetsWithEndyAndPolygonsByTheRule)
{
    // Every scripted entry of a code answers each request: one script per run.
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_ANPR_SETTINGS, printed_settings(13))));
    JsonPtr o = reply_object(run(page_post("/6181", R"({"chnid":3})")));
    daemon.stop();
    // The expected keys in reply order. normalPolygons has to stay last, since it is taken off
    // again below for the older camera.
    std::vector<std::string> keys = {
        "chnid", "enable", "resolution_width", "resolution_height", "area_x", "area_y", "area_width",
        "area_height", "day_night_mode_enable", "scene", "direction_enable", "region_enable", "roiid_enable",
        "process_mode", "repeat_check_time_value", "repeat_check_time_unit", "post_enable", "post_type",
        "post_tcp_port", "post_http_user", "post_http_password", "post_http_url", "confidence",
        "night_mode_enable", "night_mode_level", "night_mode_starthour", "night_mode_startminute",
        "night_mode_stophour", "night_mode_stopminute", "night_mode_effective_mode", "region", "cur_area",
        "in_night_mode", "roi", "preset", "platecolorEnable", "vehicletypeEnable", "vehiclecolorEnable",
        "jsonSupport", "irLedExternalSupport", "vehicleEnhancement", "vehicleBrandEnable", "aitype",
        "normalPolygons"};
    EXPECT_EQ(keys, keys_of(o.get()));
    // The camera's answer did hold a password; the page gets an empty text, and posting that back
    // keeps the stored one.
    EXPECT_EQ("\"\"", text_of(at(o.get(), "post_http_password")));
    EXPECT_EQ("\"cam-user\"", text_of(at(o.get(), "post_http_user")));
    EXPECT_EQ("55", text_of(at(nth(at(o.get(), "roi"), 1), "endY")));
    json_object *preset = nth(nth(at(o.get(), "preset"), 2), 3);
    // Presets are printed with "endy" but regions of interest with "endY". The page's script
    // depends on the exact spelling, so the two must not be made alike here.
    EXPECT_EQ((std::vector<std::string>{"name", "startX", "startY", "endX", "endy"}), keys_of(preset));
    EXPECT_EQ("77", text_of(at(preset, "endy")));
    EXPECT_EQ(4u, json_object_array_length(at(o.get(), "preset")));
    // The field is full to its last byte, so printing has to stop at its size of 32 instead of
    // looking for a terminator.
    EXPECT_EQ("\"" + std::string(32, 'r') + "\"", text_of(nth(at(o.get(), "region"), 63)));
    EXPECT_EQ("\"9%d\"", text_of(at(nth(at(o.get(), "normalPolygons"), 3), "polygonX")));
    EXPECT_EQ("1", text_of(at(o.get(), "in_night_mode")));

    // An aitype of 10 drops the polygons even with jsonSupport 1; the rest of the keys stay the
    // same.
    keys.pop_back();
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_ANPR_SETTINGS, printed_settings(10))));
    JsonPtr older = reply_object(run(page_post("/6181", R"({"chnid":3})")));
    EXPECT_EQ(keys, keys_of(older.get()));
}

TEST_F(Anpr, WildcardsAndCameraQueriesPrintTheirRecords)
{
    anpr_wildcards_req cards;
    memset(&cards, 0, sizeof cards);
    cards.chnid = 2;
    cards.filter = 1;
    cards.maxPlateCharNum = 9;
    // Index 8 is the last of the nine wildcards, so the reply has to reach the end of the list.
    cards.enable[8] = 1;
    cards.cr_count[8] = 6;
    memset(cards.format[8], 'F', sizeof cards.format[8]);   // no terminator
    DaemonScript script;
    script.reply_record(REQ_GET_ANPR_WILDCARDS, cards)
        .reply_record(REQ_GET_ANPR_SUPPORT, anpr_support_reply{2, 1, 3})
        .reply_record(REQ_GET_IPC_ZOOM_STATE, ipc_zoom_state_reply{2, 4, 5})
        .reply(REQ_SET_ANPR_WILDCARDS, result(0));
    ASSERT_TRUE(daemon.start(script));

    JsonPtr o = reply_object(run(page_post("/6190", R"({"chnid":2})")));
    EXPECT_EQ((std::vector<std::string>{"chnid", "filter", "maxPlateCharNum", "wildcards"}), keys_of(o.get()));
    ASSERT_EQ(9u, json_object_array_length(at(o.get(), "wildcards")));
    json_object *last = nth(at(o.get(), "wildcards"), 8);
    EXPECT_EQ((std::vector<std::string>{"enable", "cr_count", "format"}), keys_of(last));
    // All 16 bytes are printed although none of them is a terminator.
    EXPECT_EQ("\"" + std::string(16, 'F') + "\"", text_of(at(last, "format")));
    EXPECT_EQ(JSON_HEADER R"({ "chnid": 2, "vca_support": 1, "vca_version": 3 })",
              run(page_post("/6186", R"({"chnid":2})")).out);
    EXPECT_EQ(JSON_HEADER R"({ "chnid": 2, "state": 4, "zoomNumber": 5 })",
              run(page_post("/6189", R"({"chnid":2})")).out);

    // Each entry leaves out keys the other has, and the second format is longer than its field.
    const std::string set = R"({"chnid":2,"filter":1,"maxPlateCharNum":7,"wildcards":[{"enable":1},)"
                            R"({"cr_count":3,"format":")" + std::string(20, 'x') + R"("}]})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6191", set)).out);
    daemon.stop();
    // A new daemon is needed for the failing answer, as the first one goes on answering 0.
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_SET_ANPR_WILDCARDS, result(-1))));
    EXPECT_EQ(TEXT_HEADER "FAILED", run(page_post("/6191", set)).out);
    const std::vector<anpr_wildcards_req> sets =
        sent_records<anpr_wildcards_req>(journal(), REQ_SET_ANPR_WILDCARDS);
    ASSERT_EQ(2u, sets.size());
    const anpr_wildcards_req &s = sets[0];
    // Keys left out become 0: the first wildcard is on with a count of 0, the second is off with a
    // count of 3.
    EXPECT_EQ((std::vector<int>{2, 1, 7, 1, 0, 0, 3, 0}),
              (std::vector<int>{s.chnid, s.filter, s.maxPlateCharNum, s.enable[0], s.cr_count[0], s.enable[1],
                                s.cr_count[1], s.enable[2]}));
    // A set keeps 15 of the 20 characters, so the stored format always has its terminator, even
    // though a reply may fill all 16 bytes.
    EXPECT_EQ(std::string(15, 'x'), s.format[1]);
}

} // namespace
