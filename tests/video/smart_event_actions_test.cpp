// The action pages of one smart event of a channel: the whole action set
// (read, store), the quick trigger change and the trigger fields; and the
// camera's analytics support.
#include "alarm_fixture.h"
#include "vca_support_records.h"

namespace {

using SmartEventActions = AlarmPage;

// Builds a channel set as the pages take it: 64 digits, with the position as the channel number.
// channel_text(40) is stored as the mask 1 << 40. `bit` must be 0 to 63, because the index is not
// checked.
std::string channel_text(int bit)
{
    std::string text(64, '0');
    text[static_cast<size_t>(bit)] = '1';
    return text;
}

TEST_F(SmartEventActions, ActionSetShowsTheEventsRecordTablesAndRowsInOrder)
{
    // The event's record and its mail schedule use the key event * 64 + channel, here 4 * 64 + 9 =
    // 265. The light tables have the event in their name, vca4_, and are keyed by the channel
    // alone.
    smart_event r = row<smart_event>("smart_event", 4 * 64 + 9);
    r.interval = 7;
    r.audioId = 3;
    snprintf(r.triChnAlarms[1], sizeof r.triChnAlarms[1], "11");
    db.record("smart_event", 4 * 64 + 9, r);
    whiteled_params white[WHITELED_PARAMS_ROWS] = {};
    // The first value is the channel that owns the row. The other three come out in the reply as
    // chnid 5, mode 1 and time 30.
    white[0] = {9, 5, 1, 30};
    db.record("vca4_white_led_params", 9, white);
    warning_light_params light[WARNING_LIGHT_PARAMS_ROWS] = {};
    light[0].chn = 9;
    light[0].chnid = 6;
    light[0].time = 15;
    db.record("vca4_warning_light_params", 9, light);
    ptz_params ptz[PTZ_PARAMS_ROWS] = {};
    ptz[0].id = 9;
    ptz[0].acto_ptz_channel = 2;
    ptz[0].acto_ptz_preset = 4;
    db.record("ptz_params", (PTZ_TYPE_SMART_EVENT + 4) * 64 + 9, ptz);
    schedule s;
    memset(&s, 0, sizeof s);
    // Only the mail schedule is stored, so the email and audible members of the reply can be told
    // apart below.
    snprintf(s.day[0].periods[0].startTime, 32, "01:00");
    db.record("smart_event_mail_schedule", 4 * 64 + 9, s);

    JsonPtr o = reply_object(run(page_post("/6148", R"({"chnid":9,"event":4})")));
    ASSERT_EQ((std::vector<std::string>{"action"}), keys_of(o.get()));
    json_object *a = nth(at(o.get(), "action"), 0);
    EXPECT_EQ((std::vector<std::string>{
                  "chnid", "event", "enable", "triAlarms", "interval", "email_interval", "email_pic_enable",
                  "tri_channels_pic", "ptz_interval", "alarmout_interval", "triChannels", "effective",
                  "audible", "email", "ptz", "triChnAlarms", "white", "whiteInfo", "white_interval",
                  "warningLight", "warningLightInfo", "warning_light_interval", "audioId", "audioIdMask",
                  "ptzParams"}),
              keys_of(a));
    EXPECT_EQ("4", text_of(at(a, "event")));
    EXPECT_EQ("7", text_of(at(a, "interval")));
    // The empty entry is printed as well, so that "11" keeps its index 1.
    EXPECT_EQ("[\"\",\"11\"]", text_of(at(a, "triChnAlarms")));
    EXPECT_EQ("\"01:00\"", text_of(at(nth(nth(at(a, "email"), 0), 0), "startTime")));
    // A schedule without a stored row is still shown, with empty times.
    EXPECT_EQ("\"\"", text_of(at(nth(nth(at(a, "audible"), 0), 0), "startTime")));
    EXPECT_EQ(R"({"chnid":5,"mode":1,"time":30})", text_of(nth(at(a, "whiteInfo"), 0)));
    EXPECT_EQ(R"({"chnid":6,"time":15})", text_of(nth(at(a, "warningLightInfo"), 0)));
    EXPECT_EQ("4", text_of(at(nth(at(a, "ptzParams"), 0), "acto_ptz_preset")));
    // Another event of the channel has none of them.
    JsonPtr other = reply_object(run(page_post("/6148", R"({"chnid":9,"event":5})")));
    // Lists without rows are empty arrays and not missing keys.
    EXPECT_EQ("[]", text_of(at(nth(at(other.get(), "action"), 0), "whiteInfo")));
    EXPECT_EQ("[]", text_of(at(nth(at(other.get(), "action"), 0), "ptzParams")));
}

TEST_F(SmartEventActions, ActionSetReadRejectsBadBodiesWithTheJsonError)
{
    // Channel and event are each tried just below and just above their range, which is 0 to 63 for
    // the channel and 0 to 8 for the event.
    for (const char *body : {"", "not json", R"({"chnid":64,"event":0})", R"({"chnid":0,"event":9})",
                             R"({"chnid":-1,"event":0})", R"({"chnid":0,"event":-1})"})
        EXPECT_EQ(JSON_ERROR, run(page_post("/6148", body)).out) << body;
}

TEST_F(SmartEventActions, StoringTheActionSetWritesWhatIsPresentAndNotifiesTheChannel)
{
    // The body mixes keys this page stores with three it must ignore: http_notification_interval,
    // httpSche and ptzParams.
    const std::string body =
        R"({"chnid":12,"event":7,"enable":1,"interval":4,"triChannels":")" + channel_text(40) +
        R"(","http_notification_interval":9,"effective":)" + schedule_body("01:00", "02:00", 1) +
        R"(,"warningLight":)" + schedule_body("03:00", "04:00", 1) +
        R"(,"whiteInfo":[[3,1,20]],"httpSche":)" + schedule_body("05:00", "06:00", 1) +
        R"(,"ptzParams":[{"acto_ptz_channel":3}]})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6149", body)).out);
    smart_event r = row<smart_event>("smart_event", 7 * 64 + 12);
    // The last 0 is the http_notification_interval, posted as 9 and not taken.
    EXPECT_EQ((std::vector<int>{12, 1, 4, 0}),
              (std::vector<int>{r.chnid, r.enable, r.interval, r.http_notification_interval}));
    EXPECT_EQ(1ULL << 40, r.triChannelsMask);
    // People counting's effective schedule is this page's to write.
    EXPECT_EQ("01:00-02:00/1", first_period(row<schedule>("smart_event_effective_schedule", 7 * 64 + 12)));
    EXPECT_EQ("03:00-04:00/1", first_period(row<schedule>("vca7_warning_light_esche", 12)));
    // The rows of "whiteInfo" are posted as arrays, [3,1,20], while the read page shows them as
    // objects.
    EXPECT_TRUE(db.bytes("vca7_white_led_params", 12));
    // No HTTP notification and no PTZ rows from this page.
    EXPECT_FALSE(db.bytes("vca7_http_notification_sche", 12));
    EXPECT_FALSE(db.bytes("ptz_params", (PTZ_TYPE_SMART_EVENT + 7) * 64 + 12));
    // The notice carries a mask with the channel's bit and not the channel number, so channel 12
    // is sent as 4096.
    EXPECT_EQ((std::vector<uint64_t>{1ULL << 12}), sent_records<uint64_t>(journal(), REQ_SMART_EVENT_CHANGED_MASK));
}

TEST_F(SmartEventActions, StoringOnlyTheKeyWritesNothingButStillNotifies)
{
    const std::string before = db.table_snapshot("smart_event");
    // Channel 63 and event 8 are the highest pair the page accepts.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6149", R"({"chnid":63,"event":8})")).out);
    EXPECT_EQ(before, db.table_snapshot("smart_event"));
    EXPECT_EQ("", db.table_snapshot("smart_event_audible_schedule"));
    // Bit 63 needs a 64-bit constant, since shifting a plain int that far is undefined.
    EXPECT_EQ((std::vector<uint64_t>{1ULL << 63}), sent_records<uint64_t>(journal(), REQ_SMART_EVENT_CHANGED_MASK));
}

TEST_F(SmartEventActions, StoringTheActionSetRejectsBadBodies)
{
    // An empty body gets the text error, but one that cannot be parsed gets no output. The two
    // bodies with a bad key also carry an interval, so a store would change the snapshot.
    struct Case {
        const char *body;
        std::string out;
    } cases[] = {
        {"", TEXT_ERROR},
        {"not json", ""},
        {R"({"chnid":64,"event":0,"interval":1})", TEXT_ERROR},
        {R"({"chnid":0,"event":9,"interval":1})", TEXT_ERROR},
    };
    const std::string before = db.table_snapshot("smart_event");
    for (const Case &c : cases)
        EXPECT_EQ(c.out, run(page_post("/6149", c.body)).out) << c.body;
    EXPECT_EQ(before, db.table_snapshot("smart_event"));
    EXPECT_TRUE(journal().empty());
}

TEST_F(SmartEventActions, QuickChangeSetsOneTriggerFieldByType)
{
    smart_event r = row<smart_event>("smart_event", 2 * 64 + 3);
    r.triAlarms = 6;
    r.interval = 11;
    db.record("smart_event", 2 * 64 + 3, r);
    // The cases run in order on one record, and each expects what the earlier ones left: triAlarms
    // goes 6, 9, 9, 0, and the mask set by the third case is still there after the fourth. Moving
    // a case changes the expected numbers.
    struct Case {
        std::string body;
        int tri_alarms;
        uint64_t mask;
    } cases[] = {
        {R"({"channel":3,"event":2,"type":2,"triAlarms":9})", 6, 0},   // rewritten unchanged
        {R"({"channel":3,"event":2,"type":0,"triAlarms":9})", 9, 0},
        {R"({"channel":3,"event":2,"type":1,"triChannels":")" + channel_text(63) + "\"}", 9, 1ULL << 63},
        {R"({"channel":3,"event":2,"type":0})", 0, 1ULL << 63},        // a missing number reads 0
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6150", c.body)).out) << c.body;
        smart_event got = row<smart_event>("smart_event", 2 * 64 + 3);
        EXPECT_EQ(c.tri_alarms, got.triAlarms) << c.body;
        EXPECT_EQ(c.mask, got.triChannelsMask) << c.body;
        // The page rewrites the whole record, so a field it does not handle must come through with
        // its stored value.
        EXPECT_EQ(11, got.interval) << c.body;
        EXPECT_EQ(3, got.chnid) << c.body;
    }
    // Four changes give four notices, including the first, which altered no field. Channel 3 is
    // bit 3.
    EXPECT_EQ(std::vector<uint64_t>(4, 1ULL << 3), sent_records<uint64_t>(journal(), REQ_SMART_EVENT_CHANGED_MASK));
}

TEST_F(SmartEventActions, QuickChangeAnswersErrotForAnUnknownEventWritingAndSendingNothing)
{
    const std::string before = db.table_snapshot("smart_event");
    // The last body needs the range check to come before the key is computed: 8 * 64 + 2147483647
    // does not fit an int.
    for (const char *body : {R"({"channel":64,"event":0,"type":0,"triAlarms":1})",
                             R"({"channel":-1,"event":0,"type":0})", R"({"channel":0,"event":9,"type":0})",
                             R"({"channel":2147483647,"event":8,"type":1})"})
        EXPECT_EQ(TEXT_HEADER "ERROT", run(page_post("/6150", body)).out) << body;
    EXPECT_EQ("", run(page_post("/6150", "not json")).out);
    EXPECT_EQ(before, db.table_snapshot("smart_event"));
    EXPECT_TRUE(journal().empty());
}

using BareSmartEvent = BareRootPageTest;

TEST_F(BareSmartEvent, PagesOfAMissingRecordAnswerTheirFailure)
{
    // Channel and event are in range in all three requests, so the missing record is the only
    // reason for the failures.
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "ERROT", run(page_post("/6150", R"({"channel":1,"event":1,"type":0})")).out);
    EXPECT_EQ(TEXT_ERROR, run(page_post("/6149", R"({"chnid":1,"event":1,"interval":2})")).out);
    EXPECT_EQ(TEXT_ERROR, run(page_post("/6151", R"({"channel":1,"type":1})")).out);
    // A failed change neither creates the record nor sends a notice.
    EXPECT_EQ("", db.table_snapshot("smart_event"));
    EXPECT_TRUE(journal().empty());
}

TEST_F(SmartEventActions, TriggerFieldsOfAnEvent)
{
    // The highest key of the table, 8 * 64 + 63 = 575. This page takes the event under the name
    // "type".
    smart_event r = row<smart_event>("smart_event", 8 * 64 + 63);
    r.enable = 1;
    r.email_pic_enable = 1;
    snprintf(r.triChannels, sizeof r.triChannels, "%s", "01");
    snprintf(r.tri_channels_pic, sizeof r.tri_channels_pic, "%s", "10");
    db.record("smart_event", 8 * 64 + 63, r);
    // Both channel texts are shown as stored, "10" and "01", without being filled up to 64 digits.
    // The spaces matter, because the reply is compared as text.
    EXPECT_EQ(JSON_HEADER R"({ "chnid": 63, "enable": 1, "triAlarms": 0, "interval": 0, "email_interval": 0, )"
                          R"("email_pic_enable": 1, "tri_channels_pic": "10", "triChannels": "01" })",
              run(page_post("/6151", R"({"channel":63,"type":8})")).out);
    for (const char *body : {R"({"channel":64,"type":0})", R"({"channel":0,"type":9})", R"({"channel":-1})"})
        EXPECT_EQ(TEXT_ERROR, run(page_post("/6151", body)).out) << body;
    // An empty body gets no output here, while /6149 answers it with the text error.
    EXPECT_EQ("", run(page_post("/6151", "")).out);
}

TEST_F(SmartEventActions, SupportQueryAsksForTheGivenChannel)
{
    // Channel 70 is passed on to the daemon as given, although /6148 to /6151 refuse anything
    // above 63.
    EXPECT_EQ(JSON_HEADER R"({ "support": 1, "type": 2 })", run(page_post("/6157", R"({"channel":70})")).out);
    EXPECT_EQ("", run(page_post("/6157", "not json")).out);
    // A single entry also shows that the body that could not be parsed sent nothing.
    EXPECT_EQ((std::vector<int>{70}), sent_ints(journal(), REQ_GET_VCA_SUPPORT));
}

} // namespace
