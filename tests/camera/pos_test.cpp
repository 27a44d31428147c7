// Point-of-sale terminals: the terminal records, their action blocks, and
// what a change stores and tells the daemon.
#include "camera_fixture.h"
#include "json_owner.h"
#include "kxdb.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

// Covers page /2074, which sets a terminal, and /2073, which reads them back. The terminal id, 0
// to 7, is the key of the settings row, the event row and the action schedules. A set stores the
// terminal and, if the body has an "action", its event record and schedules, and then tells the
// daemon. The tests compare the stored rows, the printed JSON and the daemon's journal, so the
// daemon is started before each one.
class PointOfSale : public PageTest {
protected:
    void SetUp() override { ASSERT_TRUE(daemon.start()); }
    std::optional<pos_settings> terminal(int id) const { return db.read<pos_settings>("pos_setting", id); }
    std::optional<pos_event> event(int id) const { return db.read<pos_event>("pos_event", id); }
};

const std::string kPosOk = JSON_HEADER R"({ "res": 0 })";

TEST_F(PointOfSale, SetStoresTheTerminalAndNotifiesWithItsId)
{
    // Taken before the set so that the whole event table can be compared afterwards.
    const std::string before = db.table_snapshot("pos_event");
    const std::string body = R"({"id":3,"enable":1,"name":")" + std::string(40, 'p') +
                             R"(","protocol":2,"ip":"10.0.0.30","port":9000,"nvrPort":9001,"clearTime":5,)"
                             R"("privacy1":")" + std::string(70, 'x') + R"(","characterEncodeing":1,"fontSize":3})";
    EXPECT_EQ(kPosOk, run(page_post("/2074", body)).out);
    std::optional<pos_settings> t = terminal(3);
    ASSERT_TRUE(t);
    EXPECT_EQ(3, t->id);
    EXPECT_EQ(1, t->enable);
    // The limits differ from field to field: of 40 characters the name keeps 32, while privacy1
    // keeps 63 of 70.
    EXPECT_EQ(std::string(32, 'p'), t->name);
    EXPECT_STREQ("10.0.0.30", t->ip);
    EXPECT_EQ(std::string(63, 'x'), t->privacy1);
    EXPECT_EQ(9000, t->port);
    EXPECT_EQ(9001, t->nvrPort);
    EXPECT_EQ(5, t->clearTime);
    EXPECT_EQ(1, t->characterEncodeing);
    // Without "action" the terminal's event record stays as it was.
    EXPECT_EQ(before, db.table_snapshot("pos_event"));
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_POS_CHANGED}), journal_codes(j));
    // The notice carries just the id as a 32-bit number, not the settings.
    EXPECT_EQ(int_bytes<int32_t>(3), j[0].payload);
}

TEST_F(PointOfSale, ActionTriChannelsBuildsTheSixtyFourBitMask)
{
    std::string tri(64, '0');
    // Positions 31 and 40 test two edges of a 64-bit mask. Bit 31 is the sign bit of a 32-bit int
    // and would spread upwards if widened from one, and bit 40 is lost in 32-bit arithmetic.
    tri[31] = '1';
    tri[40] = '1';
    const std::string body = R"({"id":7,"action":{"triChannels":")" + tri + R"(","interval":20,"triAlarms":3,)"
                             R"("triChnAlarms":["1","01"],"ptzParams":[{"acto_ptz_channel":2,"acto_ptz_preset":4}],)"
                             R"("white":[[["01:00","02:00",1]]],"httpSche":[[["03:00","04:00",1]]],)"
                             R"("whiteInfo":[{"chnid":5,"mode":1,"time":30}],"httpParams":{"url":"http://h/p","username":"u","password":"pw"}}})";
    EXPECT_EQ(kPosOk, run(page_post("/2074", body)).out);
    std::optional<pos_event> e = event(7);
    ASSERT_TRUE(e);
    // The character at position n sets bit n, giving 2147483648 + 1099511627776. The ones are
    // uint64_t because shifting a plain int by 40 is undefined.
    EXPECT_EQ((uint64_t{1} << 31) | (uint64_t{1} << 40), e->triChannelsMask);
    // The string is stored next to the mask, with all 64 characters.
    EXPECT_EQ(tri, e->triChannels);
    // The event record's chnid holds the terminal id.
    EXPECT_EQ(7, e->chnid);
    EXPECT_EQ(20, e->interval);
    EXPECT_EQ(3, e->triAlarms);
    EXPECT_STREQ("01", e->triChnAlarms[1]);
    // Each schedule of the action has its own table, with the terminal id as the row.
    std::optional<schedule> white = db.read<schedule>("pos_white_schedule", 7);
    ASSERT_TRUE(white);
    EXPECT_STREQ("01:00", white->day[0].periods[0].startTime);
    std::optional<schedule> http = db.read<schedule>("pos_http_notification_sche", 7);
    ASSERT_TRUE(http);
    EXPECT_STREQ("03:00", http->day[0].periods[0].startTime);

    // The read shows the terminals and the action keys in order.
    CgiResult r = run(page_post("/2073", R"({"id":7})"));
    JsonPtr o(json_tokener_parse(r.body().c_str()));
    ASSERT_TRUE(o) << r.out;
    json_object *pos = json_object_object_get(o.get(), "pos");
    // All eight terminals are listed although the request named one; the id selects whose action
    // block is added.
    ASSERT_EQ(8u, json_object_array_length(pos));
    // Terminal 1 was not set by this test. It prints its position as the id, and zeros or empty
    // strings for the rest.
    EXPECT_EQ(R"({"id":1,"enable":0,"name":"","protocol":0,"connectionMode":0,"ip":"","liveviewDisplay":0,)"
              R"("displayChannel":0,"startX":0,"startY":0,"areaWidth":0,"areaHeight":0,"characterEncodeing":0,)"
              R"("fontSize":0,"fontColor":0,"overlayMode":0,"displayTime":0,"timeout":0,"privacy1":"","privacy2":"",)"
              R"("privacy3":"","port":0,"nvrPort":0,"clearTime":0})",
              std::string(json_object_to_json_string_ext(json_object_array_get_idx(pos, 1), JSON_C_TO_STRING_PLAIN)));
    json_object *action = json_object_object_get(o.get(), "action");
    std::vector<std::string> keys;
    json_object_object_foreach(action, key, value) {
        (void)value;
        keys.push_back(key);
    }
    // Compares names and order together, since json-c walks the keys in the order they were added.
    EXPECT_EQ((std::vector<std::string>{"effective", "audible", "interval", "audioId", "email", "email_interval",
                                        "email_pic_enable", "tri_channels_pic", "ptz", "ptz_interval", "ptzParams",
                                        "white", "whiteInfo", "white_interval", "httpSche", "httpParams",
                                        "http_notification_interval", "alarmout_interval", "triAlarms",
                                        "triChannels", "triChnAlarms"}),
              keys);
    const std::string text = json_object_to_json_string_ext(action, JSON_C_TO_STRING_PLAIN);
    // The body left out "acto_ptz_type", which reads back as 0.
    EXPECT_NE(std::string::npos, text.find(R"("ptzParams":[{"acto_ptz_channel":2,"acto_ptz_type":0,"acto_ptz_preset":4)"));
    // One entry was sent, and the list goes on with an entry for channel 0.
    EXPECT_NE(std::string::npos, text.find(R"("whiteInfo":[{"chnid":5,"mode":1,"time":30},{"chnid":0,)"));
    // The set sent "pw", but the read prints an empty password. json-c writes each slash as \/,
    // hence the backslashes in the raw string.
    EXPECT_NE(std::string::npos, text.find(R"("httpParams":{"chnId":7,"url":"http:\/\/h\/p","username":"u","password":""})"));
    EXPECT_NE(std::string::npos, text.find(R"("httpSche":[[{"startTime":"03:00")"));
}

TEST_F(PointOfSale, TerminalOutsideZeroToSevenIsRefused)
{
    // Both tables go into one snapshot, so a refused set may change neither.
    const std::string before = db.table_snapshot("pos_setting") + db.table_snapshot("pos_event");
    // Ids one step outside each end of 0 to 7, no id, and a body that is not JSON. The read page
    // must refuse them just like the set page.
    for (const char *body : {R"({"id":8,"enable":1})", R"({"id":-1})", R"({"enable":1})", "id=1"}) {
        EXPECT_EQ(JSON_ERROR, run(page_post("/2074", body)).out) << body;
        EXPECT_EQ(JSON_ERROR, run(page_post("/2073", body)).out) << body;
    }
    EXPECT_EQ(before, db.table_snapshot("pos_setting") + db.table_snapshot("pos_event"));
    EXPECT_TRUE(journal().empty());
}

} // namespace
