// Holidays: the list, and the write that replaces one row whole.
#include "json_owner.h"
#include "record_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

using Holidays = RecordPage;

// No field is zero, so whatever a later write fails to clear stands out.
holiday stored_holiday()
{
    holiday h;
    memset(&h, 0, sizeof h);
    h.id = 3;
    snprintf(h.name, sizeof h.name, "New Year");
    h.enable = 1;
    h.type = 2;
    h.startYear = 2025;
    h.startMon = 1;
    h.startMDay = 1;
    h.startMWeek = 4;
    h.startWDay = 5;
    h.endYear = 2025;
    h.endMon = 1;
    h.endMDay = 2;
    h.endMWeek = 6;
    h.endWDay = 7;
    return h;
}

TEST_F(Holidays, ListsEveryStoredRowInOrder)
{
    db.record("holiday", 3, stored_holiday());
    CgiResult r = run(page_get("/6030"));
    // Position 0 means that nothing is printed ahead of the header.
    ASSERT_EQ(0u, r.out.find(JSON_HEADER)) << r.out;
    JsonPtr page(json_tokener_parse(r.body().c_str()));
    json_object *list = cgi_json_member(page.get(), "holidays");
    // Rows that were never set are listed too, so the count is always the full table.
    ASSERT_EQ(static_cast<size_t>(HOLIDAY_ROWS), cgi_json_length(list)) << r.out;
    EXPECT_EQ("{ \"id\": 3, \"enable\": 1, \"name\": \"New Year\", \"type\": 2, \"startYear\": 2025, "
              "\"startMon\": 1, \"startMDay\": 1, \"startMWeek\": 4, \"startWDay\": 5, \"endYear\": 2025, "
              "\"endMon\": 1, \"endMDay\": 2, \"endMWeek\": 6, \"endWDay\": 7 }",
              json_text(cgi_json_element(list, 3)));
    // The last row was not set by the test; it still shows its own id, with empty and zero fields.
    EXPECT_EQ("{ \"id\": 31, \"enable\": 0, \"name\": \"\", \"type\": 0, \"startYear\": 0, \"startMon\": 0, "
              "\"startMDay\": 0, \"startMWeek\": 0, \"startWDay\": 0, \"endYear\": 0, \"endMon\": 0, "
              "\"endMDay\": 0, \"endMWeek\": 0, \"endWDay\": 0 }",
              json_text(cgi_json_element(list, 31)));
}

TEST_F(Holidays, WriteReplacesTheRowWholeAndLogsItsChannel)
{
    db.record("holiday", 3, stored_holiday());
    ASSERT_TRUE(daemon.start());
    // Longer than the name field, to show that a long name is cut and not refused.
    const std::string long_name(300, 'h');
    // The name and all start fields are left out on purpose: they must end up empty, not as "New
    // Year" and 2025.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6031", R"({"id":3,"enable":0,"type":1,"endYear":2030})")).out);
    // The month is sent as a string and has to arrive as the number 7.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6031", R"({"id":31,"enable":1,"type":0,"name":")" + long_name +
                                                           R"(","startMon":"7"})"))
                                    .out);
    holiday want;
    // memcmp below also covers padding and the bytes behind the name, so the expected row starts
    // from zeros.
    memset(&want, 0, sizeof want);
    want.id = 3;
    want.type = 1;
    want.endYear = 2030;
    std::optional<holiday> got = db.read<holiday>("holiday", 3);
    ASSERT_TRUE(got);
    EXPECT_EQ(0, memcmp(&want, &*got, sizeof want)) << "name and start fields of the old row are gone";
    got = db.read<holiday>("holiday", 31);
    ASSERT_TRUE(got);
    // 255 of the 300 letters stay, and the stored name still ends in a terminator.
    EXPECT_EQ(std::string(255, 'h'), got->name);
    EXPECT_EQ(7, got->startMon);

    std::vector<JournalEntry> j = journal();
    // Each write sends its notification first and its log entry second, so the log records are at
    // 1 and 3.
    EXPECT_EQ((std::vector<std::string>{"1401", "3485:204/920", "1401", "3485:204/920"}), sent_codes(j));
    // The notification has no payload, so it does not say which holiday changed.
    EXPECT_EQ(0u, j[0].size);
    // The log's channel field holds the holiday's id plus one: 3 gives 4 and 31 gives 32.
    EXPECT_EQ(4, journal_record<op_log_record>(j[1]).chanNo);
    EXPECT_EQ(32, journal_record<op_log_record>(j[3]).chanNo);
}

TEST_F(Holidays, RefusedBodiesChangeNothing)
{
    // The snapshot spans the record, schedule and camera tables as well, so a stray write outside
    // the holidays shows.
    const std::string before = snapshot();
    ASSERT_TRUE(daemon.start());
    // "id", "enable" and "type" are all required, and "enable" takes 0 or 1 only. Other fields may
    // be missing, as the write test above relies on.
    for (const char *body : {
             R"({"id":32,"enable":1,"type":0})",   // past the 32 rows
             R"({"id":-1,"enable":1,"type":0})",
             R"({"id":1,"enable":2,"type":0})",
             R"({"id":1,"enable":1,"type":-1})",
             R"({"enable":1,"type":0})",
             R"({"id":1,"type":0})",
             R"({"id":1,"enable":1})",
             "id=1&enable=1&type=0",
             "",
         })
        EXPECT_EQ("", run(page_post("/6031", body)).out) << body;
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(before, snapshot());
}

} // namespace
