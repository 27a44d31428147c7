// The field tables: what a get page prints, what a set page takes, and the
// copies and comparisons built on the same rows.
#include "json_owner.h"
#include "page/record_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct sample {
    int32_t level;
    char name[8];
    char secret[8];
    int32_t other;
};

constexpr record_field<sample> sample_fields[] = {
    RECORD_INT(sample, "level", level),
    RECORD_TEXT(sample, "name", name),
    RECORD_SECRET(sample, "secret", secret),
};

sample stored()
{
    sample s;
    memset(&s, 0x55, sizeof s);   // bytes past each text's end are not its text
    s.level = 7;
    memcpy(s.name, "cam", 4);
    memcpy(s.secret, "pw", 3);
    s.other = 9;
    return s;
}

std::string printed_sample(const sample &s)
{
    JsonPtr obj(json_object_new_object());
    record_print(obj.get(), sample_fields, s);
    return json_object_to_json_string_ext(obj.get(), JSON_C_TO_STRING_PLAIN);
}

TEST(RecordJson, PrintKeepsRowOrderReadsWithinTheFieldAndHidesSecrets)
{
    sample s = stored();
    EXPECT_EQ(R"({"level":7,"name":"cam","secret":""})", printed_sample(s));
    memset(s.name, 'n', sizeof s.name);   // no NUL: the text ends with the field
    EXPECT_EQ(R"({"level":7,"name":"nnnnnnnn","secret":""})", printed_sample(s));
}

TEST(RecordJson, TakeKeepsOrClearsAbsentKeysAndNeverAnEmptySecret)
{
    struct Case {
        const char *body;
        record_absent absent;
        int level;
        const char *name, *secret;
    } cases[] = {
        {R"({"level":3})", RECORD_KEEP_ABSENT, 3, "cam", "pw"},
        {R"({"level":3})", RECORD_CLEAR_ABSENT, 3, "", "pw"},
        {R"({"name":"abcdefghij"})", RECORD_KEEP_ABSENT, 7, "abcdefg", "pw"},
        {R"({"level":"12","name":null})", RECORD_CLEAR_ABSENT, 12, "", "pw"},
        {R"({"secret":""})", RECORD_CLEAR_ABSENT, 0, "", "pw"},
        {R"({"secret":"new"})", RECORD_KEEP_ABSENT, 7, "cam", "new"},
    };
    for (const Case &c : cases) {
        sample s = stored();
        JsonPtr req(json_tokener_parse(c.body));
        EXPECT_TRUE(record_take(req.get(), sample_fields, s, c.absent)) << c.body;
        EXPECT_EQ(c.level, s.level) << c.body;
        EXPECT_STREQ(c.name, s.name) << c.body;
        EXPECT_STREQ(c.secret, s.secret) << c.body;
        EXPECT_EQ(9, s.other) << c.body;   // no row, never touched
    }
}

TEST(RecordJson, ATextHoldingANulIsRefusedAndLeavesItsMemberCleared)
{
    // The other rows are taken all the same; the page refuses the request.
    sample s = stored();
    JsonPtr req(json_tokener_parse(R"({"level":4,"name":"c\u0000m","secret":"x\u0000"})"));
    size_t taken = 0;
    EXPECT_FALSE(record_take(req.get(), sample_fields, s, RECORD_KEEP_ABSENT, &taken));
    EXPECT_EQ(3u, taken);
    EXPECT_EQ(4, s.level);
    EXPECT_EQ(std::string(sizeof s.name, '\0'), std::string(s.name, sizeof s.name));
    EXPECT_EQ(std::string(sizeof s.secret, '\0'), std::string(s.secret, sizeof s.secret));
    // Another value's JSON text holds the NUL escaped.
    req.reset(json_tokener_parse(R"({"name":["\u0000"]})"));
    EXPECT_TRUE(record_take(req.get(), sample_fields, s, RECORD_KEEP_ABSENT));
}

TEST(RecordJson, CopyMovesTheRowsAndSameComparesTheirValues)
{
    sample a = stored();
    sample b;
    memset(&b, 0, sizeof b);
    EXPECT_FALSE(record_same(sample_fields, a, b));
    record_copy(sample_fields, b, a);
    EXPECT_TRUE(record_same(sample_fields, a, b));
    EXPECT_EQ(0, b.other);
    // Bytes after a text's end do not count, the text itself does.
    b.name[5] = 'x';
    EXPECT_TRUE(record_same(sample_fields, a, b));
    b.secret[0] = 'P';
    EXPECT_FALSE(record_same(sample_fields, a, b));
}

struct stream {
    char url[48];
};

constexpr record_field<stream> stream_fields[] = {
    RECORD_URL(stream, "url", url),
};

TEST(RecordJson, UrlsPrintWithoutTheirPasswordAndTheShownFormKeepsTheStoredOne)
{
    stream s;
    memset(&s, 0, sizeof s);
    memcpy(s.url, "rtsp://admin:pa/ss@cam:554/live", 32);
    JsonPtr obj(json_object_new_object());
    record_print(obj.get(), stream_fields, s);
    EXPECT_STREQ(R"({"url":"rtsp:\/\/admin:@cam:554\/live"})",
                 json_object_to_json_string_ext(obj.get(), JSON_C_TO_STRING_PLAIN));
    struct Case {
        const char *body;
        record_absent absent;
        const char *url;
    } cases[] = {
        {R"({"url":"rtsp://admin:@cam:554/live"})", RECORD_CLEAR_ABSENT, "rtsp://admin:pa/ss@cam:554/live"},
        {R"({"url":"rtsp://admin:new@cam:554/live"})", RECORD_KEEP_ABSENT, "rtsp://admin:new@cam:554/live"},
        {R"({"url":"rtsp://cam/live"})", RECORD_KEEP_ABSENT, "rtsp://cam/live"},
        {R"({})", RECORD_KEEP_ABSENT, "rtsp://admin:pa/ss@cam:554/live"},
        {R"({})", RECORD_CLEAR_ABSENT, ""},
    };
    for (const Case &c : cases) {
        stream t = s;
        JsonPtr req(json_tokener_parse(c.body));
        EXPECT_TRUE(record_take(req.get(), stream_fields, t, c.absent)) << c.body;
        EXPECT_STREQ(c.url, t.url) << c.body;
    }
}

} // namespace
