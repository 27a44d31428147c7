// Event-action parameters between rows and JSON, both ways.
#include "db_seed.h"
#include "json_owner.h"
#include "page/action_json.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Checks the converters that turn the action lists of a JSON body into fixed arrays of rows, and
// those that print stored rows as JSON again. Most cases parse a body, fill the rows with a marker
// byte and call the converter, so that a cleared row can be told from an untouched one. Round
// trips then write the rows to the database at KXDB_PATH and compare the printed list with an
// exact text. The fixture seeds that database anew for each test, so a test can count on finding
// no rows but its own.
std::string plain_json(json_object *o)
{
    return o ? json_object_to_json_string_ext(o, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE) : "(null)";
}

// json_tokener_parse returns null for text that does not parse. The callers do not check for it,
// so a typing error in a test body shows up as a converter returning -1.
JsonPtr parse(const std::string &s)
{
    return JsonPtr(json_tokener_parse(s.c_str()));
}

class ActionJson : public ::testing::Test {
protected:
    void SetUp() override
    {
        root.enter();
        DbSeed(root).create();
    }
    // The variable belongs to the process and outlives the fixture, so without this a later test
    // could still be pointed at this test's root.
    void TearDown() override { unsetenv("NVR_ROOT"); }
    TestRoot root;
};

// Builds an array whose values tell the place of each element: objects(2, 100) gives chnid 100
// with time 0, then chnid 101 with time 1.
std::string objects(int n, int base)
{
    std::string j = "[";
    for (int i = 0; i < n; ++i)
        j += (i ? "," : "") + std::string("{\"chnid\":") + std::to_string(base + i) + ",\"mode\":1,\"time\":" +
             std::to_string(i) + "}";
    return j + "]";
}

TEST_F(ActionJson, WhiteLedRowsIn)
{
    struct Row {
        int chn, chnid, mode, time;
    };
    // The form is picked once for the whole list. [[4],{"a":1},"7"] nowhere names chnid, so its
    // elements are read by position and the last two give zeros. [[5,1,2],{"chnid":6}] does name
    // it, so there the array gives zeros. Such elements still take a row with the source number 9
    // in chn.
    struct Case {
        const char *name;
        std::string body;
        std::vector<Row> rows;  // the rows after row 0..n-1; the rest are 0
    } cases[] = {
        {"positional", "{\"whiteInfo\":[[3,1,10]]}", {{9, 3, 1, 10}}},
        {"objects", "{\"whiteInfo\":[{\"chnid\":3,\"mode\":1,\"time\":10}]}", {{9, 3, 1, 10}}},
        {"objects with a missing key", "{\"whiteInfo\":[{\"chnid\":3,\"time\":10}]}", {{9, 3, 0, 10}}},
        {"short positional and elements of the other kind", "{\"whiteInfo\":[[4],{\"a\":1},\"7\"]}",
         {{9, 4, 0, 0}, {9, 0, 0, 0}, {9, 0, 0, 0}}},
        {"object form when the text names chnid, arrays in it read as 0",
         "{\"whiteInfo\":[[5,1,2],{\"chnid\":6}]}", {{9, 0, 0, 0}, {9, 6, 0, 0}}},
        {"the list ends at the first missing element", "{\"whiteInfo\":[[1,1,1],null,[2,2,2]]}",
         {{9, 1, 1, 1}}},
        {"values as json-c reads integers", "{\"whiteInfo\":[[\"12\",true,2.9]]}", {{9, 12, 1, 2}}},
        {"empty list: row 0 still names the source", "{\"whiteInfo\":[]}", {{9, 0, 0, 0}}},
        {"a list that is not an array reads as empty", "{\"whiteInfo\":17}", {{9, 0, 0, 0}}},
    };
    for (const Case &c : cases) {
        whiteled_params rows[WHITELED_PARAMS_ROWS];
        // A field the converter skipped would read 0x33333333, so the zeros expected below can
        // come only from the converter clearing the array.
        memset(rows, 0x33, sizeof rows);
        JsonPtr obj = parse(c.body);
        ASSERT_EQ(0, get_white_params_by_json(9, rows, obj.get(), "whiteInfo")) << c.name;
        for (int i = 0; i < WHITELED_PARAMS_ROWS; ++i) {
            // Past the expected rows chn must be 0 as well: the source number marks the rows the
            // list filled, plus row 0 of an empty list.
            Row want = i < static_cast<int>(c.rows.size()) ? c.rows[i] : Row{0, 0, 0, 0};
            EXPECT_EQ(want.chn, rows[i].chn) << c.name << " row " << i;
            EXPECT_EQ(want.chnid, rows[i].chnid) << c.name << " row " << i;
            EXPECT_EQ(want.mode, rows[i].mode) << c.name << " row " << i;
            EXPECT_EQ(want.time, rows[i].time) << c.name << " row " << i;
        }
    }

    // Twenty objects store the first sixteen.
    whiteled_params rows[WHITELED_PARAMS_ROWS];
    JsonPtr twenty = parse("{\"whiteInfo\":" + objects(20, 100) + "}");
    ASSERT_EQ(0, get_white_params_by_json(2, rows, twenty.get(), "whiteInfo"));
    // Element 15 carries 100 + 15 = 115. A later element written over the last row would show as
    // 116 to 119.
    EXPECT_EQ(115, rows[15].chnid);
    EXPECT_EQ(2, rows[15].chn);

    // A missing key or argument changes nothing.
    memset(rows, 0x33, sizeof rows);
    whiteled_params before[WHITELED_PARAMS_ROWS];
    memcpy(before, rows, sizeof rows);
    // The list here is well formed and only its key differs, so the first refusal below comes from
    // the name and not from the value.
    JsonPtr other = parse("{\"warningLightInfo\":[[1,2]]}");
    EXPECT_EQ(-1, get_white_params_by_json(2, rows, other.get(), "whiteInfo"));
    EXPECT_EQ(-1, get_white_params_by_json(2, rows, nullptr, "whiteInfo"));
    EXPECT_EQ(-1, get_white_params_by_json(2, rows, other.get(), nullptr));
    // One comparison after three refused calls is enough, as a write by one of them would still
    // show here.
    EXPECT_EQ(0, memcmp(before, rows, sizeof rows));
}

// Follows one element from JSON to rows, into the table and out again. The zero rows are stored
// and printed too, so a list of one comes back as a list of sixteen.
TEST_F(ActionJson, WhiteLedRowsOutThroughTheDatabase)
{
    whiteled_params rows[WHITELED_PARAMS_ROWS];
    JsonPtr body = parse("{\"whiteInfo\":[[3,1,10]]}");
    ASSERT_EQ(0, get_white_params_by_json(40, rows, body.get(), "whiteInfo"));
    ASSERT_EQ(0, write_whiteled_params_all(KXDB_PATH, rows, "motion_white_led_params", 40));
    JsonPtr out(get_white_params_json_object(40, "motion_white_led_params"));
    std::string want = "[{\"chnid\":3,\"mode\":1,\"time\":10}";
    for (int i = 1; i < 16; ++i)
        want += ",{\"chnid\":0,\"mode\":0,\"time\":0}";
    EXPECT_EQ(want + "]", plain_json(out.get()));
    // Nothing stored: an empty list; a table outside the list is refused,
    // as a read that fails: no list.
    JsonPtr none(get_white_params_json_object(41, "motion_white_led_params"));
    EXPECT_EQ("[]", plain_json(none.get()));
    // The text begins with a valid table name, so a check of the beginning alone would accept it;
    // the name has to match as a whole. The null result also keeps a refusal apart from the empty
    // list of a channel without rows.
    JsonPtr bad(get_white_params_json_object(40, "motion_white_led_params; --"));
    EXPECT_EQ(nullptr, bad.get());
}

// This converter differs from the white-light one: it writes the rows the list names and does not
// clear the rest, which makes clearing the caller's duty.
TEST_F(ActionJson, PeopleCountingLedRows)
{
    peoplecnt_wled_params rows[PEOPLECNT_WLED_PARAMS_ROWS];
    // Needed before the call, since rows the list does not reach keep what the array held and are
    // written to the table further down.
    memset(rows, 0, sizeof rows);
    rows[5].chnid = 77;  // the caller clears; the converter leaves later rows
    JsonPtr body = parse("{\"whiteInfo\":[{\"chnid\":2,\"mode\":3,\"time\":4}]}");
    ASSERT_EQ(0, get_pcnt_white_params_by_json(6, rows, body.get(), "whiteInfo"));
    EXPECT_EQ(6, rows[0].chn);
    EXPECT_EQ(2, rows[0].chnid);
    EXPECT_EQ(0, rows[1].chn);
    EXPECT_EQ(77, rows[5].chnid);
    JsonPtr none = parse("{}");
    EXPECT_EQ(-1, get_pcnt_white_params_by_json(6, rows, none.get(), "whiteInfo"));

    // The rows are still those of the first call, because the refused one above must leave them
    // alone.
    ASSERT_EQ(0, write_peoplecnt_wled_params_all(KXDB_PATH, rows, 6));
    JsonPtr out(get_pcnt_white_params_json_object(6));
    ASSERT_EQ(16u, json_object_array_length(out.get()));
    EXPECT_EQ("{\"chnid\":2,\"mode\":3,\"time\":4}", plain_json(json_object_array_get_idx(out.get(), 0)));
    // The 77 set by hand comes back at index 5, so the place in the printed list is the row
    // number. Its mode and time are the zeros of the memset.
    EXPECT_EQ("{\"chnid\":77,\"mode\":0,\"time\":0}", plain_json(json_object_array_get_idx(out.get(), 5)));
}

// These elements have no mode, so the positional form is chnid then time: [3,20] gives chnid 3 and
// time 20. An object in place of the list counts as an empty list, which returns 0 and leaves just
// the source number in row 0.
TEST_F(ActionJson, WarningLightRows)
{
    struct Case {
        std::string body;
        int chnid0, time0, chnid1, time1;
    } cases[] = {
        {"{\"w\":[[3,20],[4,30]]}", 3, 20, 4, 30},
        {"{\"w\":[{\"chnid\":3,\"time\":20},{\"time\":30}]}", 3, 20, 0, 30},
        {"{\"w\":[[3]]}", 3, 0, 0, 0},
        {"{\"w\":{\"chnid\":1}}", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        warning_light_params rows[WARNING_LIGHT_PARAMS_ROWS];
        memset(rows, 0x44, sizeof rows);
        JsonPtr obj = parse(c.body);
        ASSERT_EQ(0, get_warning_light_params_by_json(5, rows, obj.get(), "w")) << c.body;
        EXPECT_EQ(5, rows[0].chn) << c.body;
        EXPECT_EQ(c.chnid0, rows[0].chnid) << c.body;
        EXPECT_EQ(c.time0, rows[0].time) << c.body;
        EXPECT_EQ(c.chnid1, rows[1].chnid) << c.body;
        EXPECT_EQ(c.time1, rows[1].time) << c.body;
        // The reserved fields are part of the stored record. They held 0x44 bytes before the call,
        // so a zero shows that the converter sets them too.
        EXPECT_EQ(0, rows[0].reserved[0]);
        EXPECT_EQ(0, rows[0].reserved2);
        // No case has more than two elements, so row 15 shows the clearing of the unused rows.
        EXPECT_EQ(0, rows[15].chn);
    }
    warning_light_params rows[WARNING_LIGHT_PARAMS_ROWS];
    JsonPtr obj = parse("{\"w\":[[3,20]]}");
    ASSERT_EQ(0, get_warning_light_params_by_json(5, rows, obj.get(), "w"));
    ASSERT_EQ(0, write_warning_light_params_all(KXDB_PATH, rows, "video_loss_warning_light_params", 5));
    JsonPtr out(get_warning_light_params_json_object(5, "video_loss_warning_light_params"));
    ASSERT_EQ(16u, json_object_array_length(out.get()));
    EXPECT_EQ("{\"chnid\":3,\"time\":20}", plain_json(json_object_array_get_idx(out.get(), 0)));
    // The body names its list w, so asking for another name fails although a usable list is there.
    EXPECT_EQ(-1, get_warning_light_params_by_json(5, rows, obj.get(), "warningLightInfo"));
}

// The printed record never carries the password, so a page that sends back what it was shown would
// wipe it. The converter therefore takes the password from the stored record of the same table and
// channel when the body brings none, which is why this test has to write a record first.
TEST_F(ActionJson, HttpNotificationKeepsTheStoredPassword)
{
    const char *table = "motion_http_notification_params";
    http_notification_params rec;
    JsonPtr body = parse("{\"httpParams\":{\"url\":\"http://h/a\",\"username\":\"u\",\"password\":\"secret\"}}");
    ASSERT_EQ(0, get_http_params_by_json(7, &rec, body.get(), "httpParams", table));
    EXPECT_EQ(7, rec.chnId);
    EXPECT_STREQ("secret", rec.password);
    ASSERT_EQ(0, write_http_notification_params(KXDB_PATH, &rec, table, 7));

    // The read shows the key with an empty value; saving that back keeps it.
    JsonPtr out(get_http_params_json_object(7, table));
    EXPECT_EQ("{\"chnId\":7,\"url\":\"http://h/a\",\"username\":\"u\",\"password\":\"\"}", plain_json(out.get()));
    // An empty password and an absent one must act alike. The URL changes in both bodies, which
    // shows that the rest of the record is taken from the body and not from the store.
    for (const char *again : {"{\"httpParams\":{\"url\":\"http://h/b\",\"username\":\"u\",\"password\":\"\"}}",
                              "{\"httpParams\":{\"url\":\"http://h/b\",\"username\":\"u\"}}"}) {
        JsonPtr b = parse(again);
        http_notification_params r2;
        ASSERT_EQ(0, get_http_params_by_json(7, &r2, b.get(), "httpParams", table));
        EXPECT_STREQ("http://h/b", r2.url);
        EXPECT_STREQ("secret", r2.password) << again;
    }
    // No stored record: an empty password stays empty.
    JsonPtr b = parse("{\"httpParams\":{\"url\":\"x\"}}");
    // Nothing was written for channel 8. rec still holds "secret" from the first call, so the
    // empty text also shows that no old content of the caller's record stays behind.
    ASSERT_EQ(0, get_http_params_by_json(8, &rec, b.get(), "httpParams", table));
    EXPECT_STREQ("", rec.password);
    // A stored record that cannot be read is a failure, not a missing one.
    for (const std::string fault : {"read:", "lookup:"}) {
        // The value joins a step and a table name, as in read:motion_http_notification_params. The
        // body has no password and channel 7 has a record, so the converter must go to the store
        // and meet the fault. Returning success here would let a save replace the password with an
        // empty one.
        setenv("NVR_KXDB_FAULT", (fault + table).c_str(), 1);
        EXPECT_EQ(-1, get_http_params_by_json(7, &rec, b.get(), "httpParams", table)) << fault;
        // Left set, the fault would reach the reads further down in this test.
        unsetenv("NVR_KXDB_FAULT");
    }

    // Texts are cut to their fields.
    std::string body2 = "{\"h\":{\"url\":\"" + std::string(600, 'u') + "\",\"username\":\"" +
                        std::string(120, 'n') + "\",\"password\":\"" + std::string(80, 'p') + "\"}}";
    JsonPtr long_body = parse(body2);
    ASSERT_EQ(0, get_http_params_by_json(1, &rec, long_body.get(), "h", table));
    // 600, 120 and 80 characters are cut to 512, 96 and 64. The comparison reads up to the NUL, so
    // it also fails if the cut text is not terminated.
    EXPECT_EQ(std::string(512, 'u'), rec.url);
    EXPECT_EQ(std::string(96, 'n'), rec.username);
    EXPECT_EQ(std::string(64, 'p'), rec.password);

    // A missing key changes nothing.
    memset(&rec, 0x41, sizeof rec);
    http_notification_params before = rec;
    // This converter returns 1 for an absent key and -1 for a missing record pointer, so a caller
    // can tell a body without the section from a bad call. The row converters above return -1 for
    // both.
    EXPECT_EQ(1, get_http_params_by_json(1, &rec, long_body.get(), "httpParams", table));
    EXPECT_EQ(-1, get_http_params_by_json(1, nullptr, long_body.get(), "h", table));
    EXPECT_EQ(0, memcmp(&before, &rec, sizeof rec));

    // A stored record whose texts fill their fields prints within them.
    memset(&rec, 'z', sizeof rec);
    rec.chnId = 3;
    ASSERT_EQ(0, write_http_notification_params(KXDB_PATH, &rec, table, 3));
    JsonPtr full(get_http_params_json_object(3, table));
    // 513 characters are one more than the converter stores: the printer takes the whole field and
    // stops at its end without finding a NUL.
    EXPECT_EQ(std::string(513, 'z'), json_object_get_string(json_object_object_get(full.get(), "url")));
    EXPECT_EQ(std::string(97, 'z'), json_object_get_string(json_object_object_get(full.get(), "username")));
}

TEST_F(ActionJson, HttpNotificationUrlShowsNoPasswordAndTheShownFormKeepsIt)
{
    const char *table = "motion_http_notification_params";
    http_notification_params rec;
    JsonPtr body = parse("{\"h\":{\"url\":\"http://op:pa@ss@h/a\",\"username\":\"u\"}}");
    ASSERT_EQ(0, get_http_params_by_json(4, &rec, body.get(), "h", table));
    ASSERT_EQ(0, write_http_notification_params(KXDB_PATH, &rec, table, 4));
    JsonPtr out(get_http_params_json_object(4, table));
    EXPECT_EQ("{\"chnId\":4,\"url\":\"http://op:@h/a\",\"username\":\"u\",\"password\":\"\"}",
              plain_json(out.get()));
    // The shown form back keeps the stored URL; another URL replaces it.
    for (const auto &c : {std::make_pair("http://op:@h/a", "http://op:pa@ss@h/a"),
                          std::make_pair("http://op:x@h/a", "http://op:x@h/a")}) {
        JsonPtr b = parse(std::string("{\"h\":{\"url\":\"") + c.first + "\"}}");
        http_notification_params r2;
        ASSERT_EQ(0, get_http_params_by_json(4, &r2, b.get(), "h", table));
        // The stored URL comes back only when the text sent equals its shown form. With x as the
        // password the text differs, so it is taken as a new URL.
        EXPECT_STREQ(c.second, r2.url) << c.first;
    }
}

// Element i has acto_ptz_channel i + 1 and acto_ptz_pattern i, so a row can be traced to its
// element. The channel starts at 1 because rows with channel 0 are not printed.
std::string ptz_body(int n)
{
    std::string j = "[";
    for (int i = 0; i < n; ++i)
        j += (i ? "," : "") + std::string("{\"acto_ptz_channel\":") + std::to_string(i + 1) +
             ",\"acto_ptz_type\":3,\"acto_ptz_preset\":0,\"acto_ptz_patrol\":0,\"acto_ptz_pattern\":" +
             std::to_string(i) + "}";
    return j + "]";
}

TEST_F(ActionJson, PtzRowsIn)
{
    // The kind decides how far the source number may go. Alarm inputs and people counting take 15
    // and refuse 16, and POS and face refuse 16 as well. Motion takes 63 and refuses 64 and -1;
    // video loss, the smart event kind and the per-channel alarm kind also take 63.
    struct Case {
        int id, kind, result;
    } cases[] = {
        {0, PTZ_TYPE_ALARM_IN, 0},      {15, PTZ_TYPE_ALARM_IN, 0},     {16, PTZ_TYPE_ALARM_IN, -1},
        {-1, PTZ_TYPE_MOTION, -1},      {63, PTZ_TYPE_MOTION, 0},       {64, PTZ_TYPE_MOTION, -1},
        {63, PTZ_TYPE_VIDEO_LOSS, 0},   {63, PTZ_TYPE_SMART_EVENT + 8, 0},
        {63, converse_chn_alarmid_to_event_in(3), 0},                   {15, PTZ_TYPE_PEOPLECNT, 0},
        {16, PTZ_TYPE_PEOPLECNT, -1},   {16, PTZ_TYPE_POS, -1},         {16, PTZ_TYPE_FACE, -1},
    };
    JsonPtr arr = parse(ptz_body(2));
    for (const Case &c : cases) {
        ptz_params rows[PTZ_PARAMS_ROWS];
        memset(rows, 0x22, sizeof rows);
        EXPECT_EQ(c.result, get_ptz_params_by_json(c.id, c.kind, arr.get(), rows))
            << "id " << c.id << " kind " << c.kind;
        if (c.result == 0) {
            // Looks at the second row to show that the source number goes into each filled row,
            // not just the first. Row 2 has no element and must be cleared, its id included.
            EXPECT_EQ(c.id, rows[1].id);
            EXPECT_EQ(2, rows[1].acto_ptz_channel);
            EXPECT_EQ(1, rows[1].acto_ptz_pattern);
            EXPECT_EQ(0, rows[1].reserved);
            EXPECT_EQ(0, rows[2].id);
            EXPECT_EQ(0, rows[63].acto_ptz_channel);
        } else {
            // A refused source leaves the array alone: four bytes of 0x22 read as the int
            // 0x22222222.
            EXPECT_EQ(0x22222222, rows[0].id);
        }
    }

    ptz_params rows[PTZ_PARAMS_ROWS];
    EXPECT_EQ(-1, get_ptz_params_by_json(0, 1, nullptr, rows));
    // Seventy elements fill the 64 rows; missing keys and elements that are
    // not objects read as 0; an empty list still names the source in row 0.
    JsonPtr many = parse(ptz_body(70));
    ASSERT_EQ(0, get_ptz_params_by_json(3, 1, many.get(), rows));
    // Element 63 has channel 63 + 1 = 64; the six elements after it have no row.
    EXPECT_EQ(64, rows[63].acto_ptz_channel);
    // The text "4" is read as 4. The 5 and the [1] are not skipped: each takes a row with id 3 and
    // zeros, so later elements keep their places.
    JsonPtr odd = parse("[{\"acto_ptz_channel\":\"4\"},5,[1]]");
    ASSERT_EQ(0, get_ptz_params_by_json(3, 1, odd.get(), rows));
    EXPECT_EQ(4, rows[0].acto_ptz_channel);
    EXPECT_EQ(3, rows[1].id);
    EXPECT_EQ(0, rows[1].acto_ptz_channel);
    EXPECT_EQ(3, rows[2].id);
    JsonPtr empty = parse("[]");
    ASSERT_EQ(0, get_ptz_params_by_json(9, 1, empty.get(), rows));
    EXPECT_EQ(9, rows[0].id);
    // Row 0 held channel 4 from the call before, so the 0 shows that an empty list clears old
    // rows.
    EXPECT_EQ(0, rows[0].acto_ptz_channel);
}

TEST_F(ActionJson, PtzRowsStoredAndPrinted)
{
    // Channel 40 of motion: stored in its block and printed with the pattern.
    JsonPtr arr = parse("[{\"acto_ptz_channel\":2,\"acto_ptz_type\":3,\"acto_ptz_pattern\":4},"
                        "{\"acto_ptz_channel\":0,\"acto_ptz_type\":1,\"acto_ptz_preset\":9},"
                        "{\"acto_ptz_channel\":5,\"acto_ptz_type\":1,\"acto_ptz_preset\":6}]");
    // Converts and writes in one call, so what follows checks both steps through the database.
    ASSERT_TRUE(set_ptz_params_by_json(40, PTZ_TYPE_MOTION, arr.get()));
    JsonPtr out(get_ptz_params_json_object(PTZ_TYPE_MOTION, 40));
    // Three elements go in and two come out, because a row whose acto_ptz_channel is 0 is left out
    // even with a type and a preset. Keys the body left out are printed as 0.
    EXPECT_EQ("[{\"acto_ptz_channel\":2,\"acto_ptz_type\":3,\"acto_ptz_preset\":0,\"acto_ptz_patrol\":0,"
              "\"acto_ptz_pattern\":4},"
              "{\"acto_ptz_channel\":5,\"acto_ptz_type\":1,\"acto_ptz_preset\":6,\"acto_ptz_patrol\":0,"
              "\"acto_ptz_pattern\":0}]",
              plain_json(out.get()));
    ptz_params rows[PTZ_PARAMS_ROWS];
    int count = 0;
    ASSERT_EQ(0, read_ptz_params(KXDB_PATH, rows, PTZ_TYPE_MOTION, 40, &count));
    EXPECT_EQ(40, rows[0].id);

    // A refused source writes nothing.
    EXPECT_FALSE(set_ptz_params_by_json(16, PTZ_TYPE_ALARM_IN, arr.get()));
    // KXDB_NO_ROW means the read worked and found nothing, so the refusal came before the write.
    EXPECT_EQ(KXDB_NO_ROW, read_ptz_params(KXDB_PATH, rows, PTZ_TYPE_ALARM_IN, 16, &count));
    EXPECT_FALSE(set_ptz_params_by_json(0, PTZ_TYPE_ALARM_IN, nullptr));
    // The result has three outcomes: 0 when the source or list is refused, -1 when the write fails
    // and another nonzero value on success. A plain test for nonzero does not tell the last two
    // apart.
    EXPECT_EQ(-1, set_ptz_params_by_json(0, PTZ_TYPES, arr.get()));  // no such table to write

    // People counting keeps 16 rows per group in its own table.
    JsonPtr many = parse(ptz_body(20));
    ASSERT_TRUE(set_ptz_params_by_json(2, PTZ_TYPE_PEOPLECNT, many.get()));
    // The general reader finds nothing for the group just saved, while the JSON printer does, as
    // it looks in the table of the people counting rows.
    EXPECT_EQ(KXDB_NO_ROW, read_ptz_params(KXDB_PATH, rows, PTZ_TYPE_PEOPLECNT, 2, &count));
    JsonPtr group(get_ptz_params_json_object(PTZ_TYPE_PEOPLECNT, 2));
    ASSERT_EQ(16u, json_object_array_length(group.get()));
    // Index 15 is the sixteenth element, with channel 15 + 1 = 16; elements 17 to 20 are dropped.
    EXPECT_EQ(16, json_object_get_int(json_object_object_get(json_object_array_get_idx(group.get(), 15),
                                                             "acto_ptz_channel")));

    // Channel 40 has rows by now, so the empty list also shows that the look-up goes by channel.
    JsonPtr none(get_ptz_params_json_object(PTZ_TYPE_MOTION, 41));
    EXPECT_EQ("[]", plain_json(none.get()));
}

TEST_F(ActionJson, AlarmOutputTexts)
{
    // A null text is printed as an empty one, so the list keeps two entries and the place still
    // tells which text is which.
    JsonPtr out(get_event_chn_alarmout_object("0101", nullptr));
    EXPECT_EQ("[\"0101\",\"\"]", plain_json(out.get()));
    char field[65];
    memset(field, '1', sizeof field);  // 65 characters, no NUL
    JsonPtr cut(get_event_chn_alarmout_object(field, "1"));
    // Reading stops after 64 characters, although the field has no NUL to stop at.
    EXPECT_EQ(std::string(64, '1'), json_object_get_string(json_object_array_get_idx(cut.get(), 0)));

    // The result tells only whether the key is there: a string in place of the list still gives 0
    // and changes nothing. A null or absent element leaves its row alone, a number is stored as
    // its text, and 70 characters are cut to 64.
    struct Case {
        std::string body;
        int result;
        const char *text0, *text1;  // nullptr: row untouched
    } cases[] = {
        {"{\"t\":[\"" + std::string(70, '1') + "\",\"01\"]}", 0, "1111111111111111111111111111111111111111111111111111111111111111",
         "01"},
        {"{\"t\":[\"a\"]}", 0, "a", nullptr},
        {"{\"t\":[null,5]}", 0, nullptr, "5"},
        {"{\"t\":\"abc\"}", 0, nullptr, nullptr},
        {"{\"x\":[\"a\",\"b\"]}", -1, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        event_chn_alarmout rows[2];
        memset(rows, 0, sizeof rows);
        // Known old texts make an untouched row visible; a cleared one would read as empty.
        snprintf(rows[0].text, sizeof rows[0].text, "old0");
        snprintf(rows[1].text, sizeof rows[1].text, "old1");
        JsonPtr obj = parse(c.body);
        EXPECT_EQ(c.result, get_event_chn_alarmout_by_object(12, obj.get(), "t", rows)) << c.body;
        EXPECT_STREQ(c.text0 ? c.text0 : "old0", rows[0].text) << c.body;
        EXPECT_STREQ(c.text1 ? c.text1 : "old1", rows[1].text) << c.body;
        // A written row also gets the source number and its place in the list.
        if (c.text1) {
            EXPECT_EQ(12, rows[1].id);
            EXPECT_EQ(1, rows[1].index);
        }
    }
    EXPECT_EQ(-1, get_event_chn_alarmout_by_object(0, nullptr, "t", nullptr));
}

TEST_F(ActionJson, CopyMaskFromAList)
{
    // The count limits how many entries are read and the list length limits the count. A count of
    // 2 stops before the 5 in [0,63,5], and a count of 9 reads just the two entries of [31,32].
    // Numbers outside 0 to 63 set no bit, and neither do true, null, lists and objects. The pair
    // 31 and 32 shows that the mask is built in 64 bits.
    struct Case {
        const char *body;
        uint64_t mask;
    } cases[] = {
        {"{\"copyCnt\":3,\"copyChn\":[0,63,70]}", 1ull | (1ull << 63)},
        {"{\"copyCnt\":2,\"copyChn\":[0,63,5]}", 1ull | (1ull << 63)},
        {"{\"copyCnt\":9,\"copyChn\":[31,32]}", (1ull << 31) | (1ull << 32)},
        {"{\"copyCnt\":\"2\",\"copyChn\":[\"4\",-1]}", 1ull << 4},
        {"{\"copyCnt\":4,\"copyChn\":[{\"a\":1},[2],null,true]}", 0},
        {"{\"copyCnt\":0,\"copyChn\":[1]}", 0},
        {"{\"copyCnt\":-4,\"copyChn\":[1]}", 0},
        {"{\"copyChn\":[1]}", 0},
        {"{\"copyCnt\":1}", 0},
        {"{\"copyCnt\":1,\"copyChn\":7}", 0},
    };
    for (const Case &c : cases) {
        JsonPtr obj = parse(c.body);
        EXPECT_EQ(c.mask, get_copy_flag_by_json(obj.get(), "copyChn", "copyCnt")) << c.body;
    }
    EXPECT_EQ(0u, get_copy_flag_by_json(nullptr, "copyChn", "copyCnt"));
}

TEST_F(ActionJson, AudioFileMaskAndSmartEventTypes)
{
    // Asks anew on each call, so the same lambda serves before and after the files are stored. A
    // missing object gives -1, which neither expected mask equals.
    const auto mask = [] {
        JsonPtr m(get_audio_file_id_mask_json());
        return m ? json_object_get_int(m.get()) : -1;
    };
    EXPECT_EQ(0, mask());
    // The 2 at index 2 tests that only the value 1 counts as enabled; a test for nonzero would
    // also set bit 2.
    int enable[ALARM_AUDIO_FILES] = {1, 0, 2, 1, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < ALARM_AUDIO_FILES; ++i) {
        alarm_audio_file f = {i, enable[i], "f"};
        ASSERT_EQ(0, write_alarm_audio_file(KXDB_PATH, &f));
    }
    // Bits 0, 3 and 9 make 1 + 8 + 512 = 521.
    EXPECT_EQ((1 << 0) | (1 << 3) | (1 << 9), mask());

    // Runs one step past both ends: 0 to 8 map to 5 to 13, while -1 and 9 give -1.
    for (int i = -1; i <= 9; ++i)
        EXPECT_EQ(i >= 0 && i <= 8 ? 5 + i : -1, get_smart_event_ptz_type(i)) << i;
}

} // namespace
