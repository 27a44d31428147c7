// People-counting groups: the nine stored groups, their action blocks, and
// what each change stores and tells the daemon.
#include "camera_fixture.h"
#include "json_owner.h"
#include "kxdb.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

// Covers the people-counting pages: /2066 and /2067 read and set the group settings, /2069 and
// /2070 the action block of one group, and /2071 and /2072 send resets. Settings, event records,
// schedules and PTZ rows lie in separate tables that share the group number 0 to 8 as key. Most
// tests post a change, then look at the stored rows and at the daemon's journal, so the daemon is
// started before each test. The journal adds up over a test, which is why its checks count the
// requests made so far.
class PeopleCounting : public PageTest {
protected:
    void SetUp() override { ASSERT_TRUE(daemon.start()); }

    std::optional<peoplecnt_settings> group(int g) const { return db.read<peoplecnt_settings>("peoplecnt_setting", g); }
    std::optional<peoplecnt_event> event(int g) const { return db.read<peoplecnt_event>("peoplecnt_event", g); }

    // The parsed reply; fails the test for another answer.
    JsonPtr reply_object(const CgiRequest &req)
    {
        // The check is an EXPECT because GoogleTest's ASSERT macros need a function that returns
        // void. After a failure the caller still goes on with the object it gets back.
        CgiResult r = run(req);
        JsonPtr o(json_tokener_parse(r.body().c_str()));
        EXPECT_TRUE(o && json_object_is_type(o.get(), json_type_object)) << r.out;
        return o;
    }
};

// Gives the text "null" for a null pointer, so two absent members compare as equal. A caller that
// compares two results must also check the content of one.
std::string plain(json_object *o)
{
    return o ? json_object_to_json_string_ext(o, JSON_C_TO_STRING_PLAIN) : "null";
}

const std::string kOk = JSON_HEADER R"({ "res": 0 })";

TEST_F(PeopleCounting, GroupsCarryTheirActionBlockOnlyWhenAsked)
{
    peoplecnt_settings g3;
    // Clears the record first, so the fields not set here are zero or empty, as the exact text
    // further down expects.
    memset(&g3, 0, sizeof g3);
    g3.groupid = 3;
    g3.enable = 1;
    snprintf(g3.name, sizeof g3.name, "Entrance");
    snprintf(g3.tri_channels, sizeof g3.tri_channels, "1100");
    db.record("peoplecnt_setting", 3, g3);
    for (const char *body : {"{}", R"({"action":0})", R"({"action":1})"}) {
        JsonPtr o = reply_object(page_post("/2066", body));
        json_object *groups = json_object_object_get(o.get(), "groups");
        // Nine groups are printed although the test recorded a row for group 3 alone.
        ASSERT_EQ(9u, json_object_array_length(groups)) << body;
        for (size_t g = 0; g < 9; ++g) {
            json_object *dialog = nullptr;
            // The _get_ex form tells an absent key from one whose value is null; the plain getter
            // returns a null pointer for both.
            const bool has = json_object_object_get_ex(json_object_array_get_idx(groups, g), "dialog", &dialog);
            EXPECT_EQ(std::string(body) == R"({"action":1})", has) << body << " group " << g;
            if (has) {
                // In this block "chnid" holds the group number.
                EXPECT_EQ(static_cast<int>(g), json_object_get_int(json_object_object_get(dialog, "chnid")));
            }
        }
        // Takes the block out again, so that one expected text serves all three bodies. Deleting a
        // key that is absent does no harm.
        json_object_object_del(json_object_array_get_idx(groups, 3), "dialog");
        EXPECT_EQ(R"({"groupid":3,"enable":1,"stays":0,"liveview_auto_reset":0,"auto_day":0,"liveview_font_size":0,)"
                  R"("name":"Entrance","auto_day_time":"","tri_channels":"1100","liveview_green_tips":"","liveview_red_tips":""})",
                  plain(json_object_array_get_idx(groups, 3)));
    }
    EXPECT_EQ(JSON_ERROR, run(page_post("/2066", "action=1")).out);
}

// The array position selects the group, whatever "groupid" says.
TEST_F(PeopleCounting, SettingsSetChangesTheGroupsOfTheElementsAndKeepsTheRest)
{
    peoplecnt_settings g5;
    memset(&g5, 0, sizeof g5);
    g5.groupid = 5;
    snprintf(g5.name, sizeof g5.name, "Kept");
    db.record("peoplecnt_setting", 5, g5);
    const std::string long_name(80, 'n');
    // Element 0 claims group 7 and element 1 claims group 5. By position they must land in groups
    // 0 and 1.
    const std::string body = R"({"groups":[{"groupid":7,"enable":1,"name":")" + long_name +
                             R"(","stays":30,"liveview_red_tips":"Full"},{"groupid":5,"enable":1,"name":"Second"}]})";
    EXPECT_EQ(kOk, run(page_post("/2067", body)).out);
    EXPECT_EQ(std::string(63, 'n'), group(0)->name);
    // The stored groupid is the position as well, not the 7 from the body.
    EXPECT_EQ(0, group(0)->groupid);
    EXPECT_EQ(30, group(0)->stays);
    EXPECT_STREQ("Full", group(0)->liveview_red_tips);
    EXPECT_STREQ("Second", group(1)->name);
    EXPECT_EQ(1, group(1)->groupid);
    // Group 5 has no element at its position, so its row stays, even though an element named it.
    EXPECT_STREQ("Kept", group(5)->name);
    EXPECT_STREQ("", group(7)->name);
    std::vector<JournalEntry> j = journal();
    // Two groups changed, yet one notice is sent, with the payload 0.
    ASSERT_EQ((std::vector<int>{REQ_PEOPLECNT_CHANGED}), journal_codes(j));
    EXPECT_EQ(int_bytes<int32_t>(0), j[0].payload);
}

TEST_F(PeopleCounting, SettingsSetReadsNineElementsAtMost)
{
    std::string body = R"({"groups":[)";
    // Ten elements, G0 to G9. The last has index 9, one past the last group.
    for (int i = 0; i < 10; ++i)
        body += std::string(i ? "," : "") + R"({"name":"G)" + std::to_string(i) + "\"}";
    EXPECT_EQ(kOk, run(page_post("/2067", body + "]}")).out);
    for (int g = 0; g < 9; ++g)
        EXPECT_EQ("G" + std::to_string(g), group(g)->name);
    // The surplus element must not create a row of its own; the request as a whole still succeeds.
    EXPECT_FALSE(db.bytes("peoplecnt_setting", 9));
}

TEST_F(PeopleCounting, ActionBlockShowsTheAudibleScheduleAsEffectiveAndNoPtzRows)
{
    const std::string audible = R"([[["08:00","09:00",1]]])";
    // The two schedules start at different times, 08:00 and 01:00, so the read reveals which one
    // it prints.
    EXPECT_EQ(kOk, run(page_post("/2070", R"({"groupid":2,"audible":)" + audible +
                                              R"(,"effective":[[["01:00","02:00",1]]],"interval":15,"audioId":3})"))
                       .out);
    JsonPtr o = reply_object(page_post("/2069", R"({"groupid":2})"));
    std::vector<std::string> keys;
    json_object_object_foreach(o.get(), key, value) {
        (void)value;
        keys.push_back(key);
    }
    // The exact list shows the order of the keys and that "ptzParams" is not among them, although
    // the block inside the /2066 reply has it.
    EXPECT_EQ((std::vector<std::string>{"chnid", "triAlarms", "interval", "email_interval", "email_pic_enable",
                                        "tri_channels_pic", "ptz_interval", "alarmout_interval", "white_interval",
                                        "effective", "audible", "email", "ptz", "triChnAlarms", "white", "whiteInfo",
                                        "audioId", "audioIdMask"}),
              keys);
    EXPECT_EQ(plain(json_object_object_get(o.get(), "audible")), plain(json_object_object_get(o.get(), "effective")));
    // Needed beside the comparison above, which would also hold if both members were missing.
    EXPECT_NE(std::string::npos, plain(json_object_object_get(o.get(), "audible")).find("08:00"));
    EXPECT_EQ(15, json_object_get_int(json_object_object_get(o.get(), "interval")));
    EXPECT_EQ(3, json_object_get_int(json_object_object_get(o.get(), "audioId")));
    // One step past each end of 0 to 8, a missing group and a body that is not JSON, tried on all
    // four pages that take a group.
    for (const char *bad : {R"({"groupid":9})", R"({"groupid":-1})", "{}", "groupid=1"}) {
        EXPECT_EQ(JSON_ERROR, run(page_post("/2069", bad)).out) << bad;
        EXPECT_EQ(JSON_ERROR, run(page_post("/2070", bad)).out) << bad;
        EXPECT_EQ(JSON_ERROR, run(page_post("/2071", bad)).out) << bad;
        EXPECT_EQ(JSON_ERROR, run(page_post("/2072", bad)).out) << bad;
    }
    // The one valid set at the top accounts for the single entry, so none of the refused requests
    // reached the daemon.
    EXPECT_EQ((std::vector<int>{REQ_PEOPLECNT_ACTION_CHANGED}), journal_codes(journal()));
}

// Which keys rewrite the group's event record; every set tells the daemon.
TEST_F(PeopleCounting, ActionSetRewritesTheRecordOnlyForItsOwnKeys)
{
    peoplecnt_event stored;
    memset(&stored, 0, sizeof stored);
    // A value no case sends. It must still be there at the end, which shows that a rewrite keeps
    // the fields it was not given.
    stored.triAlarms = 9;
    struct Case {
        const char *keys;
        // Tells whether the keys belong to the event record itself. Schedules and "whiteInfo"
        // leave it alone, while "ptzParams" rewrites it even as an empty list.
        bool rewrites;
    } cases[] = {
        {R"("httpSche":[[["10:00","11:00",1]]])", false},
        {R"("whiteInfo":[{"chnid":3,"mode":1,"time":10}])", false},
        {R"("effective":[[["10:00","11:00",1]]])", false},
        {R"("ptzParams":[])", true},
        {R"("triChnAlarms":["10","01"])", true},
        {R"("http_notification_interval":30)", true},
    };
    for (const Case &c : cases) {
        // A stored key unlike the row's shows whether the page wrote the
        // record: a write sets it to the group.
        stored.groupid = 99;
        db.record("peoplecnt_event", 4, stored);
        EXPECT_EQ(kOk, run(page_post("/2070", std::string(R"({"groupid":4,)") + c.keys + "}")).out) << c.keys;
        // The row key is 4 throughout. A groupid of 99 therefore means the record is as the test
        // left it, and 4 means the page wrote it.
        EXPECT_EQ(c.rewrites ? 4 : 99, event(4)->groupid) << c.keys;
    }
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(6u, j.size());
    for (const JournalEntry &e : j) {
        EXPECT_EQ(REQ_PEOPLECNT_ACTION_CHANGED, e.code);
        // Two 32-bit numbers, the group and -1, the same for each of the six sets whether or not
        // the record was rewritten.
        const std::vector<int32_t> payload = {4, -1};
        EXPECT_EQ(record_bytes(payload), e.payload);
    }
    // The first case left the event record alone but did store its schedule, in a table of its
    // own.
    std::optional<schedule> http = db.read<schedule>("people_cnt_http_notification_sche", 4);
    ASSERT_TRUE(http);
    EXPECT_STREQ("10:00", http->day[0].periods[0].startTime);
    EXPECT_EQ(30, event(4)->http_notification_interval);
    EXPECT_EQ(9, event(4)->triAlarms);
}

TEST_F(PeopleCounting, PtzRowsAreKeptToSixteenPerGroup)
{
    std::string rows = "[";
    // Row i gets channel i + 1, so the channel of a stored row tells its position in the list.
    for (int i = 0; i < 20; ++i)
        rows += std::string(i ? "," : "") + R"({"acto_ptz_channel":)" + std::to_string(i + 1) +
                R"(,"acto_ptz_type":1,"acto_ptz_preset":)" + std::to_string(i) + "}";
    EXPECT_EQ(kOk, run(page_post("/2070", R"({"groupid":6,"ptzParams":)" + rows + "]}")).out);
    std::optional<std::string> block = db.bytes("peoplecnt_ptz_params", 6);
    ASSERT_TRUE(block);
    ASSERT_EQ(16 * sizeof(ptz_params), block->size());
    ptz_params last;
    // Copies the row at index 15 out of the string's bytes, which avoids reading them through a
    // pointer of another type. It must be channel 16, so the first sixteen rows are the ones kept.
    memcpy(&last, block->data() + 15 * sizeof last, sizeof last);
    EXPECT_EQ(16, last.acto_ptz_channel);
    // The body gives no id for the rows; the page fills in the group.
    EXPECT_EQ(6, last.id);
    JsonPtr o = reply_object(page_post("/2066", R"({"action":1})"));
    json_object *dialog = json_object_object_get(json_object_array_get_idx(json_object_object_get(o.get(), "groups"), 6), "dialog");
    EXPECT_EQ(16u, json_object_array_length(json_object_object_get(dialog, "ptzParams")));
    // An empty list clears them.
    EXPECT_EQ(kOk, run(page_post("/2070", R"({"groupid":6,"ptzParams":[]})")).out);
    o = reply_object(page_post("/2066", R"({"action":1})"));
    // The pointer is looked up again because the earlier one belonged to the reply that was just
    // replaced.
    dialog = json_object_object_get(json_object_array_get_idx(json_object_object_get(o.get(), "groups"), 6), "dialog");
    EXPECT_EQ(0u, json_object_array_length(json_object_object_get(dialog, "ptzParams")));
}

// Uses the two ends of the group range, 8 and 0. Each page has a request code of its own, and the
// group is the whole payload.
TEST_F(PeopleCounting, ResetsSendTheGroup)
{
    EXPECT_EQ(kOk, run(page_post("/2071", R"({"groupid":8})")).out);
    EXPECT_EQ(kOk, run(page_post("/2072", R"({"groupid":0})")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_PEOPLECNT_DB_RESET, REQ_PEOPLECNT_LIVEVIEW_RESET}), journal_codes(j));
    EXPECT_EQ(int_bytes<int32_t>(8), j[0].payload);
    EXPECT_EQ(int_bytes<int32_t>(0), j[1].payload);
}

} // namespace
