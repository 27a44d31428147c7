// Single PTZ action rows of event sources, by PTZ type and source.
#include "kxdb.h"
#include "page_fixture.h"

#include <string>
#include <vector>

namespace {

// The tests post JSON bodies to five pages and read the result back in two ways: through the list
// reply of /6161 and straight from the stored blocks. A source is the pair (type, chn_id); its
// rows share one block at key type * 64 + chn_id, except that type 20 has a table keyed by chn_id
// alone. /6160 adds a channel's row or replaces it, /6162 deletes one, /6163 replaces the row of
// an old channel and /6164 deletes a list of channels.
class PtzRows : public PageTest {
protected:
    std::string rows_of(int type, int chn_id)
    {
        return run(page_post("/6161", body(type, chn_id))).out;
    }
    // `more` holds raw JSON members without a leading comma, which is added only when there are
    // some: body(1, 3) gives {"type":1,"chn_id":3}.
    static std::string body(int type, int chn_id, const std::string &more = "")
    {
        return "{\"type\":" + std::to_string(type) + ",\"chn_id\":" + std::to_string(chn_id) +
               (more.empty() ? "" : "," + more) + "}";
    }
};

const char kNoRows[] = JSON_HEADER "{ \"ptzInfo\": [ ] }";

TEST_F(PtzRows, RowsKeepOnlyTheValueTheirTypeSelects)
{
    EXPECT_EQ(kNoRows, rows_of(1, 3));
    // Type 2 selects the patrol: of preset 5, patrol 6 and pattern 7 only the 6 is kept, and the
    // other two are stored as 0.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6160", body(1, 3, R"("acto_ptz_channel":2,"acto_ptz_type":2,"acto_ptz_preset":5,"acto_ptz_patrol":6,"acto_ptz_pattern":7)"))).out);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6160", body(1, 3, R"("acto_ptz_channel":4,"acto_ptz_type":3,"acto_ptz_pattern":7)"))).out);
    EXPECT_EQ(JSON_HEADER "{ \"ptzInfo\": [ { \"acto_ptz_channel\": 2, \"acto_ptz_type\": 2, \"acto_ptz_preset\": 0, "
                          "\"acto_ptz_patrol\": 6 }, { \"acto_ptz_channel\": 4, \"acto_ptz_type\": 3, "
                          "\"acto_ptz_preset\": 0, \"acto_ptz_patrol\": 0 } ] }",
              rows_of(1, 3));
    // The list reply has no pattern member, so only the block at key 67 can show that the first
    // row dropped its pattern and the type 3 row kept it.
    std::optional<std::string> block = db.bytes("ptz_params", 1 * 64 + 3);
    ASSERT_TRUE(block);
    ptz_params rows[PTZ_PARAMS_ROWS];
    memcpy(rows, block->data(), sizeof rows);
    EXPECT_EQ(0, rows[0].acto_ptz_pattern);
    EXPECT_EQ(7, rows[1].acto_ptz_pattern);
    // The neighbouring keys, 131 for the next type and 68 for the next channel, must have no rows.
    EXPECT_EQ(kNoRows, rows_of(2, 3));
    EXPECT_EQ(kNoRows, rows_of(1, 4));
}

TEST_F(PtzRows, PeopleCountingGroupsUseTheirOwnTable)
{
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6160", body(20, 15, R"("acto_ptz_channel":9,"acto_ptz_type":1,"acto_ptz_preset":1)"))).out);
    EXPECT_EQ(JSON_HEADER "{ \"ptzInfo\": [ { \"acto_ptz_channel\": 9, \"acto_ptz_type\": 1, \"acto_ptz_preset\": 1, "
                          "\"acto_ptz_patrol\": 0 } ] }",
              rows_of(20, 15));
    EXPECT_TRUE(db.bytes("peoplecnt_ptz_params", 15));
    // Key 1295 is where the shared layout would have put this source.
    EXPECT_FALSE(db.bytes("ptz_params", 20 * 64 + 15));
    // Channel 9's row becomes channel 10's. Had the page added a row instead, deleting channel 10
    // would leave channel 9 in the last list.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6163", body(20, 15, R"("old_chn_id":9,"acto_ptz_channel":10,"acto_ptz_type":1,"acto_ptz_preset":3)"))).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6164", body(20, 15, R"("ptzChannel":[10])"))).out);
    EXPECT_EQ(kNoRows, rows_of(20, 15));
}

TEST_F(PtzRows, DeleteUpdateAndBatchDelete)
{
    for (int ch : {1, 2, 3})
        ASSERT_EQ(TEXT_HEADER "OK",
                  run(page_post("/6160", body(0, 15, "\"acto_ptz_channel\":" + std::to_string(ch) +
                                                         R"(,"acto_ptz_type":1,"acto_ptz_preset":)" + std::to_string(ch))))
                      .out);
    // An empty list and a "ptzChannel" that is no array both get OK but delete nothing: channel 1
    // is still in the list below.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6164", body(0, 15, R"("ptzChannel":[])"))).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6164", body(0, 15, R"("ptzChannel":"1")"))).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6162", body(0, 15, R"("acto_ptz_channel":2)"))).out);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6163", body(0, 15, R"("old_chn_id":3,"acto_ptz_channel":8,"acto_ptz_type":2,"acto_ptz_patrol":4)"))).out);
    EXPECT_EQ(JSON_HEADER "{ \"ptzInfo\": [ { \"acto_ptz_channel\": 1, \"acto_ptz_type\": 1, \"acto_ptz_preset\": 1, "
                          "\"acto_ptz_patrol\": 0 }, { \"acto_ptz_channel\": 8, \"acto_ptz_type\": 2, "
                          "\"acto_ptz_preset\": 0, \"acto_ptz_patrol\": 4 } ] }",
              rows_of(0, 15));
    // The entry "x" is skipped without ending the loop over the list, so channel 1 behind it is
    // deleted too.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6164", body(0, 15, R"("ptzChannel":[8,"x",1])"))).out);
    EXPECT_EQ(kNoRows, rows_of(0, 15));
    // No row of the old channel: nothing to replace.
    EXPECT_EQ(TEXT_ERROR,
              run(page_post("/6163", body(0, 15, R"("old_chn_id":3,"acto_ptz_channel":8,"acto_ptz_type":1)"))).out);
    EXPECT_EQ(kNoRows, rows_of(0, 15));
}

TEST_F(PtzRows, SourcesOutsideTheTypesRangeAndRefusedWritesGetTheTextError)
{
    // The upper limit depends on the type: types 0 and 20 end at 15, type 1 and the converted type
    // at 63. Type 64 and type -1 are refused even with chn_id 0.
    struct Case {
        int type, chn_id;
    } refused[] = {
        {1, -1}, {0, 16}, {1, 64}, {20, 16}, {converse_chn_alarmid_to_event_in(3), 64}, {64, 0}, {-1, 0},
    };
    for (const Case &c : refused)
        EXPECT_EQ(TEXT_ERROR, run(page_post("/6160", body(c.type, c.chn_id, R"("acto_ptz_channel":1)"))).out)
            << c.type << "/" << c.chn_id;
    // The same check on every page.
    for (const char *path : {"/6161", "/6162", "/6163", "/6164"})
        EXPECT_EQ(TEXT_ERROR, run(page_post(path, body(0, 16, R"("acto_ptz_channel":1)"))).out) << path;
    EXPECT_EQ(TEXT_ERROR, run(page_post("/6162", body(1, 0, R"("acto_ptz_channel":-1)"))).out);
    // 63 is the last chn_id of this type, one below the 64 refused above.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6160", body(converse_chn_alarmid_to_event_in(3), 63, R"("acto_ptz_channel":1)"))).out);
    // A body that is not JSON gets no output at all, not even the header of the text error.
    for (const char *path : {"/6160", "/6161", "/6162", "/6163", "/6164"})
        EXPECT_EQ("", run(page_post(path, "type=1")).out) << path;

    // A full block takes no new channel but still replaces a stored one.
    ptz_params rows[PTZ_PARAMS_ROWS];
    memset(rows, 0, sizeof rows);
    // Stores channels 1 to PTZ_PARAMS_ROWS. The two posts below need that constant to be 64, so
    // that 65 is a new channel and 64 is the one in the last row.
    for (int i = 0; i < PTZ_PARAMS_ROWS; ++i) {
        rows[i].id = 9;
        rows[i].acto_ptz_channel = i + 1;
    }
    db.record("ptz_params", 2 * 64 + 9, rows);
    EXPECT_EQ(TEXT_ERROR, run(page_post("/6160", body(2, 9, R"("acto_ptz_channel":65)"))).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6160", body(2, 9, R"("acto_ptz_channel":64,"acto_ptz_type":1,"acto_ptz_preset":2)"))).out);
}

} // namespace
