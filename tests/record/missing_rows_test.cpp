// Writes of the recording pages on a database that lacks a row they read:
// their failure answer, nothing stored, nothing sent.
#include "record_fixture.h"

namespace {

class MissingRows : public BareRootPageTest {
protected:
    // Every channel's rows but the last one's.
    void SetUp() override
    {
        for (int i = 0; i < RECORD_CHANNELS - 1; ++i) {
            db.record("record", i, channel_record(i, 0));
            db.record("camera", i, camera_slot(i, 1, 0, 0, 0));
        }
    }

    std::string tables() const
    {
        std::string s;
        for (const char *table : {"record", "camera", "record_schedule"})
            s += db.table_snapshot(table);
        return s;
    }
};

TEST_F(MissingRows, WritesAnswerTheirFailureAndChangeNothing)
{
    std::string all_modes;
    for (int i = 0; i < RECORD_CHANNELS; ++i)
        all_modes += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) + R"(,"mode":1})";
    const struct Case {
        CgiRequest request;
        std::string answer;
    } cases[] = {
        {page_post("/6041", R"({"cnt":1,"chnid":[0],"recordplanmode":1})"), ""},
        {page_post("/6043", R"({"records":[)" + all_modes + "]}"), TEXT_HEADER "ERROR"},
        {page_post("/6045", R"({"cnt":1,"chnid":[0],"camAnr":1,"postRecordDuration":1})"), ""},
    };
    const std::string before = tables();
    ASSERT_TRUE(daemon.start());
    for (const Case &c : cases)
        EXPECT_EQ(c.answer, run(c.request).out) << c.request.path_info;
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(before, tables());
}

} // namespace
