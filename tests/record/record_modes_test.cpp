// Record modes: the list up to "max_cameras", and the write that takes the
// list by position, all or nothing.
#include "json_owner.h"
#include "record_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

class RecordModes : public RecordPage {
protected:
    // Every channel starts in mode 0, with filler in the bytes that a mode write must leave alone.
    void SetUp() override { seed_records(); }
};

TEST_F(RecordModes, ListStopsAtMaxCameras)
{
    // One row differs from the seeded mode 0, which proves that the list prints stored values.
    db.record("record", 1, channel_record(1, 2));
    struct Case {
        const char *max_cameras;   // nullptr: absent
        // Without the parameter 32 rows are listed; a value above the 64 channels is cut to 64.
        size_t rows;
    } cases[] = {{nullptr, 32}, {"8", 8}, {"64", 64}, {"100", 64}};
    // The cases share one database, so the absent one has to run before the parameter is first
    // set.
    for (const Case &c : cases) {
        if (c.max_cameras)
            db.param("max_cameras", c.max_cameras);
        CgiResult r = run(page_get("/6042"));
        JsonPtr page(json_tokener_parse(r.body().c_str()));
        json_object *list = cgi_json_member(page.get(), "records");
        EXPECT_EQ(c.rows, cgi_json_length(list)) << (c.max_cameras ? c.max_cameras : "absent");
        EXPECT_EQ("{ \"id\": 1, \"mode\": 2 }", json_text(cgi_json_element(list, 1)));
    }
}

TEST_F(RecordModes, EntriesSetTheRowsOfTheirPositions)
{
    ASSERT_TRUE(daemon.start());
    // The ids 5 and 1 sit at positions 0 and 1. Position picks the row, so rows 0 and 1 change and
    // row 5 stays in mode 0.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6043", R"({"records":[{"id":5,"mode":1},{"id":1,"mode":2}]})")).out);
    // The whole row is compared, filler included, so a write that touches more than the mode
    // fails.
    record want0 = channel_record(0, 1), want1 = channel_record(1, 2);
    EXPECT_TRUE(stored_as(want0, db.read<record>("record", 0)));
    EXPECT_TRUE(stored_as(want1, db.read<record>("record", 1)));
    EXPECT_EQ(0, db.read<record>("record", 5)->mode);
    std::vector<JournalEntry> j = journal();
    // One log entry covers the whole post and comes first; then each entry has its notice, which
    // carries the position and not the id.
    ASSERT_EQ((std::vector<std::string>{"3485:204/905", "1407", "1407"}), sent_codes(j));
    EXPECT_EQ(0, journal_record<int32_t>(j[1]));
    EXPECT_EQ(1, journal_record<int32_t>(j[2]));
}

TEST_F(RecordModes, AnswerComesBeforeTheNotices)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6043", "{}")).out) << "no list: nothing to write";
    std::string all;
    for (int i = 0; i < RECORD_CHANNELS; ++i)
        all += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + R"(,"mode":2})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6043", R"({"records":[)" + all + "]}")).out);
    for (int i = 0; i < RECORD_CHANNELS; ++i)
        EXPECT_EQ(2, db.read<record>("record", i)->mode) << i;
    std::vector<JournalEntry> j = journal();
    // Each of the two posts is logged once, even the one without a list, and the second adds 64
    // notices: 66 in all.
    ASSERT_EQ(2u + RECORD_CHANNELS, j.size());
    std::vector<JournalEntry> notices = sent(j, REQ_RECORD_MODE_CHANGED);
    ASSERT_EQ(static_cast<size_t>(RECORD_CHANNELS), notices.size());
    EXPECT_EQ(63, journal_record<int32_t>(notices.back()));
}

TEST_F(RecordModes, ARefusedEntryWritesNothing)
{
    // Three good entries stand before each bad one, so a page that wrote rows while still checking
    // would be caught.
    const std::string valid = R"({"id":0,"mode":1},{"id":1,"mode":1},{"id":2,"mode":2},)";
    std::string too_many;
    // One entry more than there are channels; each is valid by itself, so the length alone causes
    // the refusal.
    for (int i = 0; i < 65; ++i)
        too_many += std::string(i ? "," : "") + R"({"id":0,"mode":1})";
    // An id is required and must be below 64, although it does not choose the row.
    const std::string cases[] = {
        valid + R"({"id":3,"mode":3})",
        valid + R"({"id":3,"mode":-1})",
        valid + R"({"id":64,"mode":1})",
        valid + R"({"id":3})",
        valid + R"({"mode":1})",
        valid + "7",
        too_many,
    };
    const std::string before = snapshot();
    ASSERT_TRUE(daemon.start());
    for (const std::string &list : cases)
        EXPECT_EQ(TEXT_HEADER "ERROR", run(page_post("/6043", R"({"records":[)" + list + "]}")).out) << list;
    // A body that is not JSON gets no answer at all, unlike a list that fails its checks.
    EXPECT_EQ("", run(page_post("/6043", "records")).out);
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(before, snapshot());
}

} // namespace
