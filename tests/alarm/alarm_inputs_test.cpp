// NVR alarm inputs: the older pages, the action dialog and the name list.
#include "alarm_fixture.h"
#include "page/schedule_json.h"

namespace {

using AlarmInputs = AlarmPage;

// An input with every field that the older pages clear set to a mark.
alarm_in marked_input(int id)
{
    // Only the text fields written below end in a terminator of their own. A test that reads
    // another text field of this record meets the fill bytes first.
    alarm_in r;
    // Filling every byte with 0x11 makes any int that is not set afterwards read 0x11111111, which
    // is 286331153 in decimal. A field that a setter clears or overwrites therefore differs
    // visibly from one that it left alone.
    memset(&r, 0x11, sizeof r);
    r.id = id;
    r.enable = 1;
    snprintf(r.name, sizeof r.name, "Stored");
    snprintf(r.triChannels, sizeof r.triChannels, "01");
    snprintf(r.triSnapshot, sizeof r.triSnapshot, "11");
    snprintf(r.triChnAlarms[0], sizeof r.triChnAlarms[0], "a");
    snprintf(r.triChnAlarms[1], sizeof r.triChnAlarms[1], "b");
    snprintf(r.tri_channels_pic, sizeof r.tri_channels_pic, "1");
    return r;
}

// The text "101" is chosen for its mask: characters 0 and 2 are set, so bits 0 and 2 give 0x5.
const char kValid[] = R"({"id":5,"enable":1,"name":"Door","type":1,"triChannels":"101","triAlarms":3,"interval":7})";

TEST_F(AlarmInputs, OldPagesListAndShowTheStoredInput)
{
    // Only input 5 gets a row here. The other inputs keep what the factory root holds, so a
    // wrongly chosen input shows up by its name.
    db.record("alarm_in", 5, marked_input(5));
    JsonPtr list = reply_object(run(page_get("/6060")));
    // The assertion stops the test before element 5 is taken from a shorter list.
    ASSERT_EQ(16u, json_object_array_length(list.get()));
    // The type and triAlarms values are the 0x11 fill read as an int. They show that the page
    // passes stored numbers on without a range check.
    EXPECT_EQ(R"({"id":5,"enable":1,"name":"Stored","type":286331153,"triChannels":"01","triAlarms":286331153})",
              text_of(nth(list.get(), 5)));
    // The id is read from the leading digits, so "5abc" selects input 5 just as "5" does.
    for (const char *query : {"5", "5abc"}) {
        JsonPtr page = reply_object(run(page_get("/6061", query)));
        EXPECT_EQ((std::vector<std::string>{"id", "enable", "name", "type", "triChannels", "triAlarms",
                                            "interval", "triSnapshot"}),
                  keys_of(at(page.get(), "alarm")));
        EXPECT_EQ("\"Stored\"", text_of(at(at(page.get(), "alarm"), "name"))) << query;
        // The schedule always has eight day entries, although no schedule was stored for this
        // input.
        EXPECT_EQ(8u, json_object_array_length(at(page.get(), "schedule")));
    }
    // An empty or non-numeric id is input 0.
    JsonPtr zero = reply_object(run(page_get("/6061", "abc")));
    // The empty name belongs to input 0. "Stored" would appear here if the text had selected input
    // 5.
    EXPECT_EQ("\"\"", text_of(at(at(zero.get(), "alarm"), "name")));
}

TEST_F(AlarmInputs, FullSetterClearsTheOtherFieldsAndStoresActionType6Everywhere)
{
    // The marked row comes first so that fields missing from the body have something to lose.
    db.record("alarm_in", 5, marked_input(5));
    // The start time is longer than its field on purpose: 9 characters up to the dot and 27 digits
    // after it. Action 2 differs from the 6 that has to be stored.
    const std::string body = std::string(R"({"alarm":)") + kValid + R"(,"schedule":)" +
                             schedule_body("08:00:00.123456789012345678901234567", "09:00", 2) + "}";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6062", body)).out);
    alarm_in want;
    // The expected record starts as zeros and takes only what the body carries. The memcmp below
    // then also proves that triSnapshot, triChnAlarms and tri_channels_pic were cleared, and any
    // padding bytes too.
    memset(&want, 0, sizeof want);
    want.id = 5;
    want.enable = 1;
    snprintf(want.name, sizeof want.name, "Door");
    want.type = 1;
    snprintf(want.triChannels, sizeof want.triChannels, "101");
    // The body never names the mask. The setter derives it from the text, one bit per character:
    // "101" gives 1 + 4 = 5.
    want.triChannelsMask = 0x5;
    want.triAlarms = 3;
    want.interval = 7;
    alarm_in got = row<alarm_in>("alarm_in", 5);
    EXPECT_EQ(0, memcmp(&want, &got, sizeof want));
    schedule s = row<schedule>("alarm_in_schedule", 5);
    // The start time is cut to 31 characters, the 9 up to the dot and 22 of the 27 digits, which
    // leaves room for the terminator in 32 bytes.
    EXPECT_EQ("08:00:00.1234567890123456789012-09:00/6", first_period(s));
    // The body fills a single period, yet action 6 must stand in the first twelve periods of all
    // eight days, absent periods included.
    for (int d = 0; d < 8; ++d)
        for (int p = 0; p < 12; ++p)
            ASSERT_EQ(6, s.day[d].periods[p].actionType) << d << " " << p;
    // The stored day has more than twelve periods. Those from index 12 on are outside what the
    // page fills and stay zero.
    EXPECT_EQ(0, s.day[0].periods[12].actionType);
    std::vector<JournalEntry> j = journal();
    EXPECT_EQ((std::vector<int>{5}), sent_ints(j, REQ_ALARMIN_CHANGED));
    std::vector<op_log_record> logs = sent_records<op_log_record>(j, REQ_LOG_WRITE);
    ASSERT_EQ(1u, logs.size());
    EXPECT_EQ(910, logs[0].parameter);
    // The log counts inputs from 1, so input 5 is logged as 6, while the change notice above
    // carries the plain 5.
    EXPECT_EQ(6, logs[0].chanNo);
}

TEST_F(AlarmInputs, OldPagesAnswerNothingToABadBody)
{
    // Each body breaks one rule: id above 15, enable above 2, type above 1, triChannels missing,
    // negative triAlarms, negative interval, no alarm object, and text that is not JSON.
    const std::string bad[] = {
        R"({"alarm":{"id":16,"enable":1,"type":1,"triChannels":"","triAlarms":0,"interval":0}})",
        R"({"alarm":{"id":1,"enable":3,"type":1,"triChannels":"","triAlarms":0,"interval":0}})",
        R"({"alarm":{"id":1,"enable":1,"type":2,"triChannels":"","triAlarms":0,"interval":0}})",
        R"({"alarm":{"id":1,"enable":1,"type":1,"triAlarms":0,"interval":0}})",
        R"({"alarm":{"id":1,"enable":1,"type":1,"triChannels":"","triAlarms":-1,"interval":0}})",
        R"({"alarm":{"id":1,"enable":1,"type":1,"triChannels":"","triAlarms":0,"interval":-1}})",
        R"({"schedule":[]})",
        "alarm=1",
    };
    for (const std::string &body : bad) {
        // The answer is entirely empty, without even the header that an accepted request gets.
        EXPECT_EQ("", run(page_post("/6062", body)).out) << body;
        EXPECT_EQ("", run(page_post("/6064", body)).out) << body;
    }
    // The name page takes its id from "camId" inside "alarm". An id of 16, a missing id, an id
    // outside the object and a body that is not JSON are all refused.
    for (const char *body : {R"({"alarm":{"camId":16,"name":"x"}})", R"({"alarm":{"name":"x"}})",
                             R"({"camId":1})", "x"})
        EXPECT_EQ("", run(page_post("/6063", body)).out) << body;
    // The journal spans all requests of the test, so one check at the end covers every refused
    // body.
    EXPECT_TRUE(journal().empty());
}

TEST_F(AlarmInputs, NameAndInfoPagesChangeTheirFieldsOnly)
{
    db.record("alarm_in", 5, marked_input(5));
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6063", R"({"alarm":{"camId":5,"name":"Hall","type":1}})")).out);
    alarm_in got = row<alarm_in>("alarm_in", 5);
    EXPECT_STREQ("Hall", got.name);
    EXPECT_EQ(1, got.type);
    // The stored enable was 1, so the 0 was written by this request.
    EXPECT_EQ(0, got.enable);   // missing keys give 0
    // The name page edits the stored record in place. The full setter of /6062 would have cleared
    // this text.
    EXPECT_STREQ("11", got.triSnapshot);

    // Enable 2 passes the check and leaves the stored enable.
    const std::string info = R"({"alarm":{"id":5,"enable":2,"name":"Back","type":0,"triChannels":")" +
                             std::string(70, '1') + R"(","triAlarms":1,"interval":9}})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6064", info)).out);
    got = row<alarm_in>("alarm_in", 5);
    // The request before this one left enable at 0. Storing the 2 from the body would show here.
    EXPECT_EQ(0, got.enable);
    EXPECT_STREQ("Back", got.name);
    // Seventy characters are cut to 64, one for each bit of the mask.
    EXPECT_EQ(std::string(64, '1'), got.triChannels);
    // All 64 remaining characters are '1', so every bit is set.
    EXPECT_EQ(~0ull, got.triChannelsMask);
    EXPECT_EQ(9, got.interval);
    EXPECT_STREQ("a", got.triChnAlarms[0]);
    // Without "name" the stored name stays.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6064", R"({"alarm":{"id":5,"enable":1,"type":0,"triChannels":"1","triAlarms":1,"interval":20}})"))
                  .out);
    got = row<alarm_in>("alarm_in", 5);
    EXPECT_STREQ("Back", got.name);
    EXPECT_EQ(20, got.interval);
    // The mask is rebuilt from the new text and not merged: "1" leaves bit 0 alone out of the 64
    // bits that were set before.
    EXPECT_EQ(1ull, got.triChannelsMask);
    // Three accepted requests give three notices, each with the plain input number.
    EXPECT_EQ((std::vector<int>{5, 5, 5}), sent_ints(journal(), REQ_ALARMIN_CHANGED));
}

// The dialog of input 2 with the given members.
std::string dialog_body(int id, const std::string &members)
{
    // The members are pasted in as raw JSON text, so the caller writes them without a leading
    // comma or outer braces. With no members the body holds the id alone.
    return "{\"alarmId\":" + std::to_string(id) + (members.empty() ? "" : "," + members) + "}";
}

TEST_F(AlarmInputs, DialogGetterKeysInOrder)
{
    // Input 15 is the highest that the dialog accepts; 16 is refused further down.
    JsonPtr page = reply_object(run(page_post("/6026", R"({"alarmId":15})")));
    // Vectors compare element by element, so a key that moves, disappears or is added fails the
    // test.
    EXPECT_EQ((std::vector<std::string>{
                  "alarmId", "name", "alarmType", "enable", "triAlarms", "interval", "email_interval",
                  "email_pic_enable", "tri_channels_pic", "ptz_interval", "alarmout_interval",
                  "triChannels", "triSnapshot", "effective", "audible", "email", "ptz", "triChnAlarms",
                  "white", "whiteInfo", "white_interval", "warningLight", "warningLightInfo",
                  "warning_light_interval", "audioId", "audioIdMask", "ptzParams"}),
              keys_of(page.get()));
    EXPECT_EQ("15", text_of(at(page.get(), "alarmId")));
    // The list has two texts even when both are empty.
    EXPECT_EQ(R"(["",""])", text_of(at(page.get(), "triChnAlarms")));
    // A missing id is an error here. It does not fall back to input 0 as the older page /6061 does
    // with text that has no number.
    for (const char *body : {R"({"alarmId":16})", R"({"alarmId":-1})", "{}", "alarmId=1"}) {
        EXPECT_EQ(JSON_ERROR, run(page_post("/6026", body)).out) << body;
        EXPECT_EQ(JSON_ERROR, run(page_post("/6027", body)).out) << body;
    }
}

TEST_F(AlarmInputs, DialogStoresEveryTableAndTheRecordAndShowsThemBack)
{
    // Each schedule ends at its own hour and has its own action, from 01:00 with 1 up to 07:00
    // with 7. Two tables swapped in the setter would therefore show at once.
    const std::string dialog =
        R"("dialog":{"effective":)" + schedule_body("00:00", "01:00", 1) + R"(,"audible":)" +
        schedule_body("00:00", "02:00", 2) + R"(,"email":)" + schedule_body("00:00", "03:00", 3) +
        R"(,"ptz":)" + schedule_body("00:00", "04:00", 4) + R"(,"white":)" + schedule_body("00:00", "05:00", 5) +
        R"(,"warningLight":)" + schedule_body("00:00", "06:00", 6) + R"(,"httpSche":)" +
        schedule_body("00:00", "07:00", 7) +
        R"(,"whiteInfo":[[3,1,10]],"warningLightInfo":[{"chnid":4,"time":20}],)"
        R"("httpParams":{"url":"http://h/x","username":"u","password":"pw"},)"
        R"("interval":10,"email_interval":30,"triAlarms":5,"audioId":2,"triSnapshot":"1",)"
        R"("triChnAlarms":["0101"],"ptzParams":[{"acto_ptz_channel":3,"acto_ptz_type":1,"acto_ptz_preset":8}]})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6027", dialog_body(2, dialog))).out);
    struct Table {
        const char *table;
        const char *period;
    } tables[] = {
        {"alarmin_effective_schedule", "00:00-01:00/1"}, {"alarmin_audible_schedule", "00:00-02:00/2"},
        {"alarmin_email_schedule", "00:00-03:00/3"},     {"alarmin_ptz_schedule", "00:00-04:00/4"},
        {"alarmin_whiteled_esche", "00:00-05:00/5"},     {"alarmin_warning_light_esche", "00:00-06:00/6"},
        {"alarmin_http_notification_sche", "00:00-07:00/7"},
    };
    // The expected texts follow the hours and actions of the body, so each table is matched to the
    // one member that feeds it.
    for (const Table &t : tables)
        EXPECT_EQ(t.period, first_period(row<schedule>(t.table, 2))) << t.table;
    alarm_in got = row<alarm_in>("alarm_in", 2);
    EXPECT_EQ(2, got.enable);   // the audible interval arms it
    EXPECT_EQ(10, got.interval);
    // The body has no member for email_enable, so the setter itself has to supply the 2.
    EXPECT_EQ(2, got.email_enable);
    EXPECT_EQ(30, got.email_interval);
    EXPECT_STREQ("0101", got.triChnAlarms[0]);
    // The body gives one text for two places, and the second place ends up empty.
    EXPECT_STREQ("", got.triChnAlarms[1]);
    EXPECT_EQ("pw", std::string(row<http_notification_params>("alarmin_http_notification_params", 2).password));

    JsonPtr page = reply_object(run(page_post("/6026", R"({"alarmId":2})")));
    // The setter takes this row as the bare list [3,1,10]; the getter names the values as chnid 3,
    // mode 1 and time 10.
    EXPECT_EQ(R"({"chnid":3,"mode":1,"time":10})", text_of(nth(at(page.get(), "whiteInfo"), 0)));
    EXPECT_EQ(R"({"chnid":4,"time":20})", text_of(nth(at(page.get(), "warningLightInfo"), 0)));
    // Only the row in use is listed, although the stored record has PTZ_PARAMS_ROWS of them. The
    // members that the body left out read as 0.
    EXPECT_EQ(R"([{"acto_ptz_channel":3,"acto_ptz_type":1,"acto_ptz_preset":8,"acto_ptz_patrol":0,"acto_ptz_pattern":0}])",
              text_of(at(page.get(), "ptzParams")));
    // The getter writes a period as an object, while the setter takes a list of start, end and
    // action.
    EXPECT_EQ(R"("00:00")", text_of(at(nth(nth(at(page.get(), "ptz"), 0), 0), "startTime")));
    EXPECT_EQ("2", text_of(at(page.get(), "enable")));
    // Nine tables and the record change, but the daemon hears of it once, by mask, and no log
    // entry is sent.
    EXPECT_EQ((std::vector<int>{REQ_ALARMIN_CHANGED_MASK}), journal_codes(journal()));
}

TEST_F(AlarmInputs, DialogPtzRowsAreTheInputsOwnWhateverTypeTheBodyNames)
{
    // The body names type 1 and channel 5, which differ from the input's own type and number, so
    // rows stored under either of them can be told apart.
    const std::string body = dialog_body(
        2, R"("dialog":{"ptzType":1,"ptzChnId":5,"ptzParams":[{"acto_ptz_channel":9,"acto_ptz_type":2,"acto_ptz_patrol":1}]})");
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6027", body)).out);
    ptz_params rows[PTZ_PARAMS_ROWS];
    // PTZ rows are keyed by type * 64 + source, here the alarm input type with input 2 as the
    // source.
    std::optional<std::string> own = db.bytes("ptz_params", PTZ_TYPE_ALARM_IN * 64 + 2);
    // This must be an assertion, because the next line dereferences the optional.
    ASSERT_TRUE(own);
    memcpy(rows, own->data(), sizeof rows);
    EXPECT_EQ(9, rows[0].acto_ptz_channel);
    EXPECT_EQ(2, rows[0].id);
    // Neither the channel named in the body nor input 0 may receive rows.
    EXPECT_FALSE(db.bytes("ptz_params", PTZ_TYPE_MOTION * 64 + 5));
    EXPECT_FALSE(db.bytes("ptz_params", PTZ_TYPE_ALARM_IN * 64 + 0));
}

TEST_F(AlarmInputs, TriChannelsTextsAndTheirMask)
{
    // The first text sets bits 0 and 63. The second has 33 zeros and 37 ones; after the cut to 64
    // characters 31 ones remain, which are bits 33 to 63. The empty text gives mask 0.
    struct Case {
        std::string text, stored;
        uint64_t mask;
    } cases[] = {
        {"1" + std::string(62, '0') + "1", "1" + std::string(62, '0') + "1", 1ull | (1ull << 63)},
        {std::string(33, '0') + "1" + std::string(36, '1'), std::string(33, '0') + std::string(31, '1'),
         ~0ull << 33},
        {"", "", 0},
    };
    // All cases write input 4 in turn, so the empty text also has to clear what the case before it
    // stored.
    for (const Case &c : cases) {
        EXPECT_EQ(TEXT_HEADER "OK",
                  run(page_post("/6027", dialog_body(4, R"("dialog":{"triChannels":")" + c.text + "\"}"))).out);
        alarm_in got = row<alarm_in>("alarm_in", 4);
        EXPECT_EQ(c.stored, got.triChannels);
        EXPECT_EQ(c.mask, got.triChannelsMask) << c.text;
    }
}

TEST_F(AlarmInputs, DialogWithoutKeysWritesNothingAndStillAnnounces)
{
    db.record("alarm_in", 6, marked_input(6));
    // The raw bytes are kept, so the later comparison covers every field of the record.
    const std::optional<std::string> before = db.bytes("alarm_in", 6);
    // Neither "enable" nor "ptzType" counts as a setting inside the dialog: the stored record must
    // not change.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6027", dialog_body(6, R"("dialog":{"enable":1,"ptzType":0})"))).out);
    EXPECT_EQ(before, db.bytes("alarm_in", 6));
    EXPECT_FALSE(db.bytes("alarmin_effective_schedule", 6));
    // Key 6 is 0 * 64 + 6, the place that the body's ptzType 0 would select.
    EXPECT_FALSE(db.bytes("ptz_params", 6));
    std::vector<JournalEntry> j = journal();
    std::vector<uint64_t> masks = sent_records<uint64_t>(j, REQ_ALARMIN_CHANGED_MASK);
    // The notice goes out although nothing was stored, with the bit of input 6.
    EXPECT_EQ((std::vector<uint64_t>{1ull << 6}), masks);
    EXPECT_TRUE(sent(j, REQ_LOG_WRITE).empty());
}

TEST_F(AlarmInputs, InputZeroCarriesTheDisarmingSettings)
{
    disarming d;
    memset(&d, 0, sizeof d);
    // The two reserved values are marks that reveal a setter that rebuilds the record from zero.
    d.reserved0 = 7;
    d.reserved1 = 8;
    db.record("disarming", 0, d);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6027", dialog_body(0, R"("name":"Front")"))).out);
    EXPECT_STREQ("Front", row<alarm_in>("alarm_in", 0).name);
    disarming same = row<disarming>("disarming", 0);
    // A request to input 0 without the disarming members leaves this record as it was, byte for
    // byte.
    EXPECT_EQ(0, memcmp(&d, &same, sizeof d));

    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6027", dialog_body(0, R"("linkageAction":3,"disarmActionMask":12)"))).out);
    // Another input leaves them alone.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6027", dialog_body(1, R"("linkageAction":9,"disarmActionMask":9)"))).out);
    // The values must be those sent for input 0. The 9s sent for input 1 came later and would have
    // replaced them.
    disarming got = row<disarming>("disarming", 0);
    EXPECT_EQ(3, got.linkageAction);
    EXPECT_EQ(12, got.disarmActionMask);
    EXPECT_EQ(7, got.reserved0);
    EXPECT_EQ(8, got.reserved1);
}

TEST_F(AlarmInputs, DialogCopiesGoToTheListedOtherInputsOnly)
{
    // The target is marked so that copied fields and kept fields can be told apart.
    alarm_in target = marked_input(3);
    db.record("alarm_in", 3, target);
    const std::string setup =
        R"("alarmType":1,"dialog":{"interval":12,"triSnapshot":"1","triChnAlarms":["x","y"],"triChannels":"1",)"
        R"("warning_light_interval":4,"tri_channels_pic":"11","audible":)" + schedule_body("10:00", "11:00", 1) +
        R"(,"whiteInfo":[[5,1,1]],"ptzParams":[{"acto_ptz_channel":2,"acto_ptz_type":1,"acto_ptz_preset":1}]})";
    // Announced is the mask that the daemon must receive: always bit 9 for the source, plus bit 3
    // once input 3 is really copied to. Naming 3 twice still sets one bit.
    struct Case {
        const char *copy;
        uint64_t announced;
        bool copied;
    } cases[] = {
        {R"("copyCnt":2,"copyChn":[9])", 1ull << 9, false},   // 9 is the source
        {R"("copyCnt":0,"copyChn":[3])", 1ull << 9, false},
        {R"("copyCnt":2,"copyChn":[16,-1])", 1ull << 9, false},
        {R"("copyCnt":2,"copyChn":[3,3])", (1ull << 9) | (1ull << 3), true},
    };
    // The copying case comes last, because the cases before it expect the target's interval to be
    // untouched.
    for (const Case &c : cases) {
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6027", dialog_body(9, setup + "," + c.copy))).out) << c.copy;
        alarm_in got = row<alarm_in>("alarm_in", 3);
        EXPECT_EQ(c.copied ? 12 : target.interval, got.interval) << c.copy;
    }
    alarm_in got = row<alarm_in>("alarm_in", 3);
    // The copy keeps the target's own id and does not carry the 9 over.
    EXPECT_EQ(3, got.id);
    EXPECT_EQ(1, got.type);
    EXPECT_EQ(2, got.enable);
    EXPECT_STREQ("1", got.triSnapshot);
    EXPECT_STREQ("y", got.triChnAlarms[1]);
    EXPECT_STREQ("Stored", got.name);            // not copied
    // The body has "1" for triChannels and "11" for tri_channels_pic, so these old values show
    // that neither is copied.
    EXPECT_STREQ("01", got.triChannels);
    EXPECT_STREQ("1", got.tri_channels_pic);
    EXPECT_EQ(target.warning_light_interval, got.warning_light_interval);
    EXPECT_EQ("10:00-11:00/1", first_period(row<schedule>("alarmin_audible_schedule", 3)));
    // The source has none: the target gets the cleared one.
    EXPECT_EQ(std::string(sizeof(schedule), '\0'), db.bytes("alarmin_effective_schedule", 3).value_or(""));
    EXPECT_TRUE(db.bytes("ptz_params", PTZ_TYPE_ALARM_IN * 64 + 3));
    // Input 4 was not listed and gets no row, while input 3 next to it does.
    EXPECT_FALSE(db.bytes("alarm_in_white_led_params", 4));
    EXPECT_TRUE(db.bytes("alarm_in_white_led_params", 3));
    std::vector<uint64_t> masks = sent_records<uint64_t>(journal(), REQ_ALARMIN_CHANGED_MASK);
    // One notice per request, in request order, lets the loop below pair each mask with its case
    // by index.
    ASSERT_EQ(4u, masks.size());
    for (size_t i = 0; i < masks.size(); ++i)
        EXPECT_EQ(cases[i].announced, masks[i]) << cases[i].copy;
}

TEST_F(AlarmInputs, NameListHoldsTheRecordersAndEveryCamerasFourInputs)
{
    alarm_in in = marked_input(15);
    db.record("alarm_in", 15, in);
    alarm_chn_in_event_name n;
    memset(&n, 0, sizeof n);
    n.chn = 1;
    n.index = 3;
    snprintf(n.name, sizeof n.name, "Cam2 in4");
    // The key is index * 64 + channel. Index 3 on channel 1 gives 193, the fourth input of the
    // second camera.
    db.record("alarm_chnIn_event_name", 3 * 64 + 1, n);
    JsonPtr page = reply_object(run(page_get("/6034")));
    json_object *nvr = at(page.get(), "nvr");
    ASSERT_EQ(16u, json_object_array_length(nvr));
    EXPECT_EQ("\"Stored\"", text_of(nth(nvr, 15)));
    json_object *camera = at(page.get(), "camera");
    ASSERT_EQ(64u, json_object_array_length(camera));
    // The stored name lands in the last of the camera's four places, and the inputs without a name
    // stay as empty texts.
    EXPECT_EQ(R"(["","","","Cam2 in4"])", text_of(nth(camera, 1)));
}

} // namespace
