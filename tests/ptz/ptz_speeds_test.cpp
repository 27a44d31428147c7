// The manual PTZ speeds of a channel: stored whole from the body, read back,
// and refused for a channel without a row.
#include "ptz_fixture.h"
#include "user_fixture.h"

#include <string>
#include <vector>

namespace {

using PtzSpeeds = PageTest;

TEST_F(PtzSpeeds, SetReplacesAllFourSpeedsAndReadsBack)
{
    // All four old speeds are non-zero, so a value that survives the partial write below would
    // show.
    db.record("ptz_speed", 9, ptz_speed{9, 5, 6, 7, 8});
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6054", R"({"camId":9,"pan_speed":3})")).out);
    // Speeds missing from the body become 0 and do not keep their old values: 5, 6, 7, 8 turns
    // into 3, 0, 0, 0.
    EXPECT_EQ(record_bytes(ptz_speed{9, 3, 0, 0, 0}), record_bytes(db.read<ptz_speed>("ptz_speed", 9).value()));
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6054", R"({"camId":9,"pan_speed":1,"tilt_speed":2,"zoom_speed":3,"foucs_speed":4})")).out);
    EXPECT_EQ(R"({"pan_speed":1,"tilt_speed":2,"zoom_speed":3,"foucs_speed":4})",
              plain_json(run(page_post("/6053", R"({"camId":9})"))));
    std::vector<JournalEntry> j = journal();
    // Speeds have no notification of their own; each write leaves just its log entry.
    ASSERT_EQ((std::vector<std::string>{"3485:206/904", "3485:206/904"}), sent_codes(j));
    EXPECT_EQ(10, log_record(j[0].payload).chanNo);
}

TEST_F(PtzSpeeds, ChannelsWithoutARowGetNoAnswerAndChangeNothing)
{
    ASSERT_TRUE(daemon.start());
    const std::string before = db.table_snapshot("ptz_speed");
    // Read and write get the same bodies. The one without "camId" must not fall back to channel 0.
    for (const char *path : {"/6053", "/6054"})
        for (const char *body : {R"({"camId":64,"pan_speed":1})", R"({"camId":-1,"pan_speed":1})",
                                 R"({"pan_speed":1})", "x"})
            EXPECT_EQ("", run(page_post(path, body)).out) << path << " " << body;
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(before, db.table_snapshot("ptz_speed"));
}

} // namespace
