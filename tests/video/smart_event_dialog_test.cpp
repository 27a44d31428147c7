// The action dialog of the smart events, as the analytics set pages store
// it: what it writes for (channel, event), which PTZ rows it owns, the copy
// and the change notification.
#include "alarm_fixture.h"
#include "video/vca.h"

namespace {

// Each test calls save_smart_event_dialog_data directly instead of posting a page, so its return
// value can be checked along with the database rows and the notices in the daemon's journal.
class SmartEventDialog : public InProcessPageTest {
protected:
    void SetUp() override
    {
        InProcessPageTest::SetUp();
        ASSERT_TRUE(daemon.start());
    }

    // Saves `dialog` (JSON text) for `event` with `copy_mask`.
    int save(int event, const std::string &dialog, uint64_t copy_mask = 0)
    {
        JsonPtr d(json_tokener_parse(dialog.c_str()));
        // Not a fatal assertion, because those cannot stand in a function that returns a value; a
        // text that does not parse goes on as a null dialog.
        EXPECT_TRUE(d) << dialog;
        return save_smart_event_dialog_data(event, d.get(), copy_mask);
    }

    smart_event record(int chn, int event)
    {
        // Rows are keyed event * 64 + channel, so event 3 on channel 5 is row 197. A missing row
        // fails the test and yields a zeroed record, which leaves the caller's comparisons defined
        // values to read.
        std::optional<smart_event> r = db.read<smart_event>("smart_event", event * 64LL + chn);
        EXPECT_TRUE(r) << chn << "/" << event;
        smart_event rec;
        memset(&rec, 0, sizeof rec);
        return r ? *r : rec;
    }

    std::vector<uint64_t> notices() { return sent_records<uint64_t>(journal(), REQ_SMART_EVENT_CHANGED_MASK); }
};

TEST_F(SmartEventDialog, StoresTheRecordKeysAndTheEventsOwnTables)
{
    const std::string dialog =
        R"({"chnid":5,"enable":1,"interval":9,"audioId":2,"email_interval":4,"white_interval":6,)"
        R"("http_notification_interval":8,"triChnAlarms":["101","01"],"tri_channels_pic":"0011",)"
        R"("audible":)" + schedule_body("01:00", "02:00", 1) +
        R"(,"white":)" + schedule_body("03:00", "04:00", 2) +
        R"(,"whiteInfo":[{"chnid":7,"mode":1,"time":30}],"warningLightInfo":[{"chnid":8,"time":20}],)"
        R"("httpSche":)" + schedule_body("05:00", "06:00", 3) +
        R"(,"httpParams":{"url":"http://h/x","username":"u","password":"p"}})";
    // The 7 matches the record keys given: interval, audioId, email_interval, white_interval,
    // http_notification_interval, triChnAlarms and tri_channels_pic.
    EXPECT_EQ(7, save(3, dialog));
    smart_event r = record(5, 3);
    EXPECT_EQ((std::vector<int>{5, 0, 9, 2, 4, 6, 8}),
              (std::vector<int>{r.chnid, r.enable, r.interval, r.audioId, r.email_interval, r.white_interval,
                                r.http_notification_interval}));   // "enable" is the set page's
    EXPECT_STREQ("101", r.triChnAlarms[0]);
    EXPECT_STREQ("0011", r.tri_channels_pic);
    // The audible table is shared by the events and keyed like the records, here 197; the vca3_
    // tables below belong to event 3 and are keyed by the channel alone.
    EXPECT_EQ("01:00-02:00/1", first_period(*db.read<schedule>("smart_event_audible_schedule", 3 * 64 + 5)));
    EXPECT_EQ("03:00-04:00/2", first_period(*db.read<schedule>("vca3_whiteled_esche", 5)));
    EXPECT_EQ("05:00-06:00/3", first_period(*db.read<schedule>("vca3_http_notification_sche", 5)));
    whiteled_params white[WHITELED_PARAMS_ROWS];
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(db.bytes("vca3_white_led_params", 5));
    memcpy(white, db.bytes("vca3_white_led_params", 5)->data(), sizeof white);
    // chn is the channel that owns the row, chnid the 7 from the whiteInfo entry.
    EXPECT_EQ((std::vector<int>{5, 7, 1, 30}), (std::vector<int>{white[0].chn, white[0].chnid, white[0].mode, white[0].time}));
    EXPECT_TRUE(db.bytes("vca3_warning_light_params", 5));
    EXPECT_STREQ("http://h/x", db.read<http_notification_params>("vca3_http_notification_params", 5)->url);
    // Nothing of another event or channel.
    EXPECT_EQ(0, record(5, 2).interval);
    EXPECT_EQ(0, record(6, 3).interval);
    EXPECT_FALSE(db.bytes("smart_event_audible_schedule", 2 * 64 + 5));
    EXPECT_EQ((std::vector<uint64_t>{1ULL << 5}), notices());
}

TEST_F(SmartEventDialog, TriChannelsSetTheBitOfEachOneAlone)
{
    // Bits 31, 40 and 63 would go wrong if the mask were built with a 32-bit shift. Each save
    // replaces the one before, so the exact comparison also shows that the earlier bit is gone.
    for (int bit : {31, 63, 0, 40}) {
        std::string text(64, '0');
        text[static_cast<size_t>(bit)] = '1';
        EXPECT_EQ(1, save(2, R"({"chnid":1,"triChannels":")" + text + "\"}")) << bit;
        EXPECT_EQ(1ULL << bit, record(1, 2).triChannelsMask) << bit;
        EXPECT_EQ(text, std::string(record(1, 2).triChannels)) << bit;
    }
}

TEST_F(SmartEventDialog, NothingIsStoredOrSentForABadChannelEventOrDialog)
{
    const std::string before = db.table_snapshot("smart_event");
    // Channel 70 must be refused before a key is made from it: 0 * 64 + 70 is also the key of
    // event 1, channel 6.
    EXPECT_EQ(0, save(0, R"({"chnid":70,"interval":5,"audible":)" + schedule_body("01:00", "02:00", 1) + "}"));
    EXPECT_EQ(0, save(0, R"({"chnid":-1,"interval":5})"));
    EXPECT_EQ(0, save(0, R"({"interval":5})"));   // no "chnid": not channel 0
    EXPECT_EQ(0, save(9, R"({"chnid":1,"interval":5})"));
    EXPECT_EQ(0, save(-1, R"({"chnid":1,"interval":5})"));
    EXPECT_EQ(0, save_smart_event_dialog_data(1, nullptr, 0));
    EXPECT_EQ(before, db.table_snapshot("smart_event"));
    EXPECT_EQ("", db.table_snapshot("smart_event_audible_schedule"));
    EXPECT_TRUE(notices().empty());
}

TEST_F(SmartEventDialog, PtzRowsAreTheDialogsOwnEventAndChannel)
{
    // "ptzType" 1 and "ptzChnId" 0 would name the motion rows of channel 0.
    EXPECT_EQ(1, save(4, R"({"chnid":6,"ptzType":1,"ptzChnId":0,)"
                         R"("ptzParams":[{"acto_ptz_channel":3,"acto_ptz_type":1,"acto_ptz_preset":7}]})"));
    // The rows sit under PTZ_TYPE_SMART_EVENT plus the event, and id is the dialog's chnid 6, not
    // the acto_ptz_channel 3 inside the entry.
    ptz_params p = first_ptz(db, PTZ_TYPE_SMART_EVENT + 4, 6);
    EXPECT_EQ((std::vector<int>{6, 3, 7}), (std::vector<int>{p.id, p.acto_ptz_channel, p.acto_ptz_preset}));
    EXPECT_EQ(0, first_ptz(db, PTZ_TYPE_MOTION, 0).acto_ptz_channel);
    EXPECT_EQ(0, first_ptz(db, PTZ_TYPE_MOTION, 6).acto_ptz_channel);
}

TEST_F(SmartEventDialog, EffectiveScheduleIsStoredForEveryEventButPeopleCounting)
{
    const std::string body = R"({"chnid":2,"effective":)" + schedule_body("07:00", "08:00", 1) + "}";
    for (int event = 0; event < SMART_EVENTS; ++event) {
        save(event, body);
        // Event 7 is people counting and must have no row; event 2, for example, stores row 2 * 64
        // + 2 = 130.
        EXPECT_EQ(event != 7, db.bytes("smart_event_effective_schedule", event * 64 + 2).has_value()) << event;
    }
}

TEST_F(SmartEventDialog, CopiesToTheMaskAndAnnouncesItWithTheOwnChannel)
{
    const uint64_t copy = (1ULL << 3) | (1ULL << 63);
    // One key is counted, interval: neither the schedule nor the two copies raise the result.
    EXPECT_EQ(1, save(6, R"({"chnid":10,"interval":12,"email":)" + schedule_body("09:00", "10:00", 1) + "}", copy));
    for (int t : {3, 63}) {
        // A copied record carries its target's channel number, not the 10 it came from.
        EXPECT_EQ(t, record(t, 6).chnid);
        EXPECT_EQ(12, record(t, 6).interval);
        EXPECT_EQ("09:00-10:00/1", first_period(*db.read<schedule>("smart_event_mail_schedule", 6 * 64 + t)));
    }
    EXPECT_EQ(0, record(4, 6).interval);
    // A dialog that changes no record key still copies and announces.
    EXPECT_EQ(0, save(6, R"({"chnid":10})", 1ULL << 4));
    // The 12 was saved by the first call and is not in this dialog, so the copy takes channel 10's
    // stored record, not just the keys posted now.
    EXPECT_EQ(12, record(4, 6).interval);
    EXPECT_EQ((std::vector<uint64_t>{copy | (1ULL << 10), (1ULL << 4) | (1ULL << 10)}), notices());
}

} // namespace
