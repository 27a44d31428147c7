// The second form of line crossing and of the general VCA settings, and the
// analytics pages' waits.
#include "kxdb.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "vca_records.h"

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace {

// Starts a daemon with its default script before each test, so a page posted through run has
// something to talk to. The tests then check two sides: the text the page returns, and the
// requests found in the daemon's journal, read back as typed records. A test that needs a prepared
// answer replaces the daemon before it calls the page.
class VcaForm2 : public PageTest {
protected:
    void SetUp() override { ASSERT_TRUE(daemon.start()); }

    // The script is given at start, so the running daemon has to be stopped first. ASSERT_TRUE
    // returns from this helper alone; the calling test goes on after a failed start.
    void restart(const DaemonScript &script)
    {
        daemon.stop();
        ASSERT_TRUE(daemon.start(script));
    }
};

using Points = std::array<int32_t, 5>;

// Packs a line into one array, so that a single EXPECT_EQ compares and prints all five numbers, in
// the order x1, y1, x2, y2, direction.
Points points(const vca_line2 &l)
{
    return {l.x1, l.y1, l.x2, l.y2, l.direction};
}

Points points(const vca_line2_segment &s)
{
    return {s.x1, s.y1, s.x2, s.y2, s.direction};
}

// One complete segment, one with a single point and no direction, and one with a direction but no
// position, so each default shows in the stored record.
const char kSegments[] = R"("line":[{"position":"230;130;460;260","direction":1},{"position":"0;0"},{"direction":2}])";

// Lines from the canvas (at least 1); segments only for lineType 2.
TEST_F(VcaForm2, LineSetConvertsLinesAndSegmentsOnlyForLineType2)
{
    for (int type : {1, 2}) {
        const std::string body =
            R"({"chnid":3,"sensitivity":7,"width":1920,"height":1080,"lineType":)" + std::to_string(type) +
            R"(,"lineScene":2,"copyChn":"0001","line":[)"
            R"({"enable":1,"objtype":2,"direction":3,"position":"0;0;460;260",)" + kSegments + "},"
            R"({"position":"100;50;230"},{"enable":1}]})";
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6193", body)).out) << type;
    }
    const std::vector<JournalEntry> s = sent(journal(), REQ_SET_VCA_LINE2);
    ASSERT_EQ(2u, s.size());
    for (size_t t = 0; t < 2; ++t) {
        const vca_line2_req r = journal_record<vca_line2_req>(s[t]);
        // Width and height are 0 in the record although the body gives 1920 and 1080; here they
        // serve to convert the positions.
        EXPECT_EQ((std::array<int32_t, 6>{3, 7, 0, 0, static_cast<int32_t>(t + 1), 2}),
                  (std::array<int32_t, 6>{r.chnid, r.sensitivity, r.width, r.height, r.lineType, r.lineScene}));
        EXPECT_STREQ("0001", r.copyChn);
        // 0;0;460;260 converts to 0, 0, 1920, 1080, and the two zeros are then raised to 1.
        EXPECT_EQ((Points{1, 1, 1920, 1080, 3}), points(r.line[0]));
        EXPECT_EQ(1, r.line[0].enable);
        EXPECT_EQ(2, r.line[0].objtype);
        // Three numbers keep their values; y2 is stored as 1.
        EXPECT_EQ((Points{417, 208, 960, 1, 0}), points(r.line[1]));
        EXPECT_EQ((Points{1, 1, 1, 1, 0}), points(r.line[2]));
        EXPECT_EQ(1, r.line[2].enable);
        EXPECT_EQ((Points{1, 1, 1, 1, 0}), points(r.line[3]));
        // 230 * 1920 / 460 is 960 and 130 * 1080 / 260 is 540. Slots beyond the three given are
        // filled with points at 1 too, not left at 0.
        const Points segments[] = {{960, 540, 1920, 1080, 1}, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 2}, {1, 1, 1, 1, 0},
                                   {1, 1, 1, 1, 0}};
        for (size_t seg = 0; seg < VCA_LINE2_SEGMENTS; ++seg) {
            // t == 1 is the request with lineType 2; for lineType 1 the same segments in the body
            // leave the record's slots all zero.
            const Points expected = t == 1 ? segments[seg] : Points{0, 0, 0, 0, 0};
            EXPECT_EQ(expected, points(r.line[0].segment[seg])) << "type " << t + 1 << " segment " << seg;
            EXPECT_EQ((Points{0, 0, 0, 0, 0}), points(r.line[1].segment[seg])) << "no segments given";
        }
    }
}

// The dialog is the line-crossing event's, stored before the request.
TEST_F(VcaForm2, LineSetStoresItsDialogAsLineCrossing)
{
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6193", R"({"chnid":6,"dialog":{"chnid":6,"email_interval":12}})")).out);
    EXPECT_EQ((std::vector<int>{REQ_SMART_EVENT_CHANGED_MASK, REQ_SET_VCA_LINE2}), journal_codes(journal()));
    // Each event has a block of 64 rows, one for each channel, so channel 6 of event 4 is row 4 *
    // 64 + 6 = 262. The other events must keep 0.
    for (int ev = 0; ev < SMART_EVENTS; ++ev) {
        const std::optional<smart_event> rec = db.read<smart_event>("smart_event", ev * 64LL + 6);
        ASSERT_TRUE(rec);
        EXPECT_EQ(ev == 4 ? 12 : 0, rec->email_interval) << ev;
    }
}

TEST_F(VcaForm2, LineGetShowsTheCanvasUnclamped)
{
    vca_line2_req r;
    memset(&r, 0, sizeof r);
    r.chnid = 3;
    r.sensitivity = 7;
    r.width = 1920;
    r.height = 1080;
    r.line[0].enable = 1;
    r.line[0].objtype = 2;
    r.line[0].direction = 3;
    r.line[0].x2 = 1920;
    r.line[0].y2 = 1080;
    r.line[0].segment[0] = {5, 5, 5, 5, 5};
    r.lineType = 2;
    restart(DaemonScript().reply_record(REQ_GET_VCA_LINE2, r));
    // Zero points stay 0;0;0;0 here, where the setter would store them as 1.
    const std::string zeros = "{ \"enable\": 0, \"objtype\": 0, \"direction\": 0, \"position\": \"0;0;0;0\" }";
    // chnid is 3, from the daemon's record, not the 63 asked for. The segment and lineType set
    // above are not shown.
    EXPECT_EQ(JSON_HEADER "{ \"chnid\": 3, \"width\": 1920, \"height\": 1080, \"sensitivity\": 7, \"line\": [ "
                          "{ \"enable\": 1, \"objtype\": 2, \"direction\": 3, \"position\": \"0;0;460;260\" }, " +
                  zeros + ", " + zeros + ", " + zeros + " ] }",
              run(page_post("/6192", R"({"chnid":63})")).out);
    for (const char *body : {R"({"chnid":64})", R"({"chnid":-1})", "chnid=1"})
        EXPECT_EQ(JSON_ERROR, run(page_post("/6192", body)).out) << body;
    // A single entry shows that the three rejected bodies never reached the daemon.
    const std::vector<JournalEntry> j = journal();
    EXPECT_EQ((std::vector<int>{REQ_GET_VCA_LINE2}), journal_codes(j));
    EXPECT_EQ(63, journal_record<int32_t>(j.at(0)));
}

// Boxes travel unconverted both ways; each entry of the reply repeats the
// picture's size.
TEST_F(VcaForm2, SettingsBoxesRoundTripUnchanged)
{
    std::string boxes;
    const char *keys[] = {"minStartX", "minStartY", "minWidth", "minHeight",
                          "maxStartX", "maxStartY", "maxWidth", "maxHeight"};
    for (int e = 0; e < 9; ++e) {   // a ninth entry is not read
        std::string box;
        // Each value tells its place: entry 3, key 6 is 306, so a swapped entry or key shows.
        for (int k = 0; k < 8; ++k)
            box += std::string(k ? "," : "") + "\"" + keys[k] + "\":" + std::to_string(e * 100 + k);
        boxes += std::string(e ? "," : "") + "{" + box + "}";
    }
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6195", R"({"chnid":2,"fps":15,"mode":1,"installation":2,"analysis":3,"width":1920,)"
                                     R"("height":1080,"copyChn":"011","position":[)" + boxes + "]}"))
                  .out);
    const JournalEntry set = sent(journal(), REQ_SET_VCA_SETTINGS2).at(0);
    ASSERT_EQ(sizeof(vca_settings2_req), set.size);
    const vca_settings2_req r = journal_record<vca_settings2_req>(set);
    EXPECT_EQ((std::array<int32_t, 8>{2, 0, 15, 1, 2, 3, 1920, 1080}),
              (std::array<int32_t, 8>{r.chnid, r.reserved0, r.fps, r.mode, r.installation, r.analysis, r.width,
                                      r.height}));
    EXPECT_STREQ("011", r.copyChn);
    // The record keeps one array per key, indexed by entry. The first and last keys are enough
    // here, as the reply below covers all eight.
    for (int e = 0; e < 8; ++e) {
        EXPECT_EQ(e * 100, r.minStartX[e]);
        EXPECT_EQ(e * 100 + 7, r.maxHeight[e]);
    }

    // The stored request itself serves as the daemon's answer, so this works only while both
    // directions share one record layout.
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_VCA_SETTINGS2, set.payload)));
    std::string entries;
    for (int e = 0; e < 8; ++e) {
        std::string box;
        for (int k = 0; k < 8; ++k)
            box += std::string(k ? ", " : "") + "\"" + keys[k] + "\": " + std::to_string(e * 100 + k);
        entries += std::string(e ? ", " : "") + "{ " + box + ", \"width\": 1920, \"height\": 1080 }";
    }
    EXPECT_EQ(JSON_HEADER "{ \"fps\": 15, \"mode\": 1, \"installation\": 2, \"analysis\": 3, \"width\": 1920, "
                          "\"height\": 1080, \"position\": [ " + entries + " ] }",
              run(page_post("/6194", R"({"channel":2})")).out);
}

// Silence waits the page's budget scaled by NVR_TIME_SCALE: 40 s for the
// analytics pages, 120 s for the general settings. Only the lower bounds are
// timed (a loaded machine stretches any wait); that the people page does not
// wait as long is held by the budget table's own test.
TEST(VcaTimeouts, TheSettingsPageWaitsThreeTimesAsLong)
{
    TestRoot root;
    DaemonHarness daemon(root);
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_GET_VCA_SETTINGS).silent(REQ_GET_VCA_PEOPLE)));
    // Returns the time of the whole page run, and checks on the way that silence ends in the JSON
    // error.
    const auto timed = [&root](const char *path) {
        CgiRequest req = page_post(path, R"({"channel":1})");
        req.env.emplace_back("NVR_TIME_SCALE", "0.025");   // 40 s -> 1 s, 120 s -> 3 s
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(JSON_ERROR, run_page(root, req).out) << path;
        return std::chrono::steady_clock::now() - start;
    };
    const auto people = timed("/6144");
    const auto settings = timed("/6146");
    EXPECT_GE(people, std::chrono::milliseconds(1000));
    EXPECT_GE(settings, std::chrono::milliseconds(3000));
    daemon.stop();
}

} // namespace
