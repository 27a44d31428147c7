// The overlay and camera name of a channel.
#include "kxdb.h"
#include "page_fixture.h"
#include "req_codes.h"

#include <array>
#include <string>

namespace {

class Osd : public PageTest {
protected:
    // Every test here talks to a running daemon. A failed assertion in SetUp keeps the test body
    // from running.
    void SetUp() override { ASSERT_TRUE(daemon.start()); }

    // Reads a channel's overlay straight from the database, past the pages. A missing row fails
    // the test, but a row of another size is only returned as zeros, so callers should also check
    // a value that is not 0.
    osd stored(int ch)
    {
        osd rec;
        memset(&rec, 0, sizeof rec);
        std::optional<std::string> b = db.bytes("osd", ch);
        EXPECT_TRUE(b);
        if (b && b->size() == sizeof rec)
            memcpy(&rec, b->data(), sizeof rec);
        return rec;
    }
};

// Every key valid; `replace` swaps one "key":value pair for another text
// (empty: the key is left out).
std::string osd_body(const std::string &key = "", const std::string &value = "")
{
    const std::pair<const char *, const char *> fields[] = {
        {"camId", "5"},      {"camName", "\"Gate\""}, {"showName", "1"}, {"showDate", "0"},
        {"showWeek", "1"},   {"dateFormat", "3"},     {"timeFormat", "1"}, {"datePosX", "0"},
        {"datePosY", "1.5"}, {"namePosX", "2.25"},    {"namePosY", "300"}, {"alpha", "7"},
    };
    std::string body = "{";
    for (const auto &f : fields) {
        // The value is pasted in as raw JSON, so a string has to bring its own quotes while a
        // number or a token such as NaN goes in as it is.
        std::string v = f.first == key ? value : f.second;
        if (f.first == key && value.empty())
            continue;
        // Looks at the text built so far and not at the position in the list. With "camId", the
        // first key, left out, the body still starts without a comma.
        if (body.size() > 1)
            body += ",";
        body += std::string("\"") + f.first + "\":" + v;
    }
    return body + "}";
}

TEST_F(Osd, SetStoresEveryFieldNotifiesAndGetPrintsIt)
{
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6001", osd_body())).out);
    // Positions are floating-point and print with a decimal part, so the posted 0 and 300 come
    // back as 0.0 and 300.0.
    EXPECT_EQ(JSON_HEADER "{ \"camId\": 5, \"camName\": \"Gate\", \"showName\": 1, \"showDate\": 0, "
                          "\"showWeek\": 1, \"dateFormat\": 3, \"timeFormat\": 1, \"datePosX\": 0.0, "
                          "\"datePosY\": 1.5, \"namePosX\": 2.25, \"namePosY\": 300.0, \"alpha\": 7 }",
              run(page_get("/6000", "5")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(1u, j.size());
    ASSERT_EQ(REQ_OSD_CHANGED, j[0].code);
    // The notification's payload is three 32-bit integers, the first being the channel.
    const std::array<int32_t, 3> changed = journal_record<std::array<int32_t, 3>>(j[0]);
    EXPECT_EQ((std::array<int32_t, 3>{5, 1, 0}), changed);
}

TEST_F(Osd, SetRefusesAMissingOrOutOfRangeKey)
{
    // Most values sit one step past a limit: channels run from 0 to 63, the show flags and
    // timeFormat stop at 1, dateFormat stops at 3, and positions and alpha may not be negative.
    // The NaN and Infinity tokens are refused as well, even if a JSON parser lets them through.
    const struct {
        const char *key, *value;
    } refused[] = {
        {"camId", ""},      {"camId", "-1"},       {"camId", "64"},       {"camName", ""},
        {"showName", ""},   {"showName", "2"},     {"showDate", "-1"},    {"showWeek", "2"},
        {"dateFormat", "4"}, {"timeFormat", "2"},  {"datePosX", "-0.5"},  {"datePosX", ""},
        {"datePosY", "NaN"}, {"namePosX", "Infinity"}, {"namePosY", "-Infinity"},
        {"alpha", ""},      {"alpha", "-1"},
    };
    for (const auto &c : refused)
        EXPECT_EQ("", run(page_post("/6001", osd_body(c.key, c.value))).out) << c.key << "=" << c.value;
    EXPECT_EQ("", run(page_post("/6001", "camId=5")).out);
    // The posted bodies carry alpha 7, so a 0 shows that none of them was stored. stored() also
    // expects channel 5 to have a row already.
    EXPECT_EQ(0, stored(5).alpha);
    EXPECT_TRUE(journal().empty());
}

TEST_F(Osd, NameOnlyCutsTo31AndStaysSilentTheFullSetKeeps63)
{
    const std::string name40(40, 'n');
    // The full set goes first so that alpha is 7 and the 40-character name is stored uncut before
    // the name-only page replaces it.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6001", osd_body("camName", "\"" + name40 + "\""))).out);
    EXPECT_EQ(name40, stored(5).name);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6002", "{\"camId\":5,\"camName\":\"" + name40 + "\"}")).out);
    const osd rec = stored(5);
    EXPECT_EQ(std::string(31, 'n'), rec.name);
    EXPECT_EQ(7, rec.alpha);   // the rest of the record stays
    for (const char *body : {"{\"camId\":64,\"camName\":\"x\"}", "{\"camId\":-1,\"camName\":\"x\"}", "camId=5"})
        EXPECT_EQ("", run(page_post("/6002", body)).out) << body;
    // Only the full set notifies; neither writes an operation-log entry.
    EXPECT_EQ(std::vector<int>{REQ_OSD_CHANGED}, journal_codes(journal()));
}

// A name holding a NUL cannot be stored as sent: both sets refuse it as they
// refuse a bad body, keeping the stored record and telling no one.
TEST_F(Osd, SetsRefuseANameHoldingANul)
{
    // A known record is put in place first, so that a refused name can be told from one cut at the
    // NUL: "Yard" would then replace "Gate".
    osd seeded;
    memset(&seeded, 0, sizeof seeded);
    seeded.id = 5;
    snprintf(seeded.name, sizeof seeded.name, "Gate");
    seeded.alpha = 7;
    db.record("osd", 5, seeded);
    EXPECT_EQ("", run(page_post("/6001", osd_body("camName", "\"Yard\\u0000x\""))).out);
    // Here the NUL comes first. Cut at that point, the name would look like a valid empty one.
    EXPECT_EQ("", run(page_post("/6001", osd_body("camName", "\"\\u0000\""))).out);
    EXPECT_EQ("", run(page_post("/6002", R"({"camId":5,"camName":"Yard\u0000x"})")).out);
    const osd rec = stored(5);
    EXPECT_STREQ("Gate", rec.name);
    EXPECT_EQ(7, rec.alpha);
    EXPECT_TRUE(journal().empty());
}

TEST_F(Osd, GetReadsTheQueryAsADecimalChannel)
{
    // Channel 0 gets the name "Gate" because a query without digits, such as "abc", is read as
    // channel 0.
    ASSERT_EQ(TEXT_HEADER "OK", run(page_post("/6001", osd_body("camId", "0"))).out);
    EXPECT_NE(std::string::npos, run(page_get("/6000", "abc")).out.find("\"camName\": \"Gate\""));
    // 4294967296 is 2 to the power of 32. Squeezed into 32 bits it would become 0 and wrongly
    // print channel 0.
    for (const char *query : {"64", "4294967296", "-1"})
        EXPECT_EQ("", run(page_get("/6000", query)).out) << query;
    EXPECT_NE(std::string::npos, run(page_get("/6000", "63")).out.find("\"camId\": 63"));
}

} // namespace
