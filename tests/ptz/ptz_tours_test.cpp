// PTZ tours: the stored tours of a channel and the daemon's tour requests,
// the tours of a fisheye stream, and tour start and stop.
#include "ptz_fixture.h"
#include "user_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

// Every test starts with channel 3's tours completely filled, so a point that was changed, cleared
// or kept can be told apart by its value.
class PtzTours : public PageTest {
protected:
    void SetUp() override { db.record("ptz_tour", 3, full_tours()); }

    // A missing row comes back as an all-zero tour, so a test fails on its comparisons and does
    // not read an empty optional.
    ptz_tour stored(int chn = 3) { return db.read<ptz_tour>("ptz_tour", chn).value_or(ptz_tour{}); }
};

// `rowsize` is given apart from `path`, so a test can announce more or fewer points than it sends.
std::string tour_body(int tourid, int rowsize, const std::string &path, int chn = 3)
{
    return R"({"chn":)" + std::to_string(chn) + R"(,"tourid":)" + std::to_string(tourid) + R"(,"rowsize":)" +
           std::to_string(rowsize) + R"(,"path":)" + path + "}";
}

TEST_F(PtzTours, SettingATourChangesOnlyItsGivenPoints)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6055", tour_body(2, 3, tour_path(3)))).out);
    std::vector<JournalEntry> j = journal();
    // The daemon's request goes out before the log entry.
    ASSERT_EQ((std::vector<std::string>{"1264", "3485:206/904"}), sent_codes(j));
    EXPECT_EQ(4, log_record(j[1].payload).chanNo);

    const ptz_tour_set_req set = journal_record<ptz_tour_set_req>(j[0]);
    EXPECT_EQ(3, set.chn);
    EXPECT_EQ(2, set.tourid);
    EXPECT_EQ(3, set.rowsize);
    for (int i = 0; i < PTZ_TOUR_POINTS; ++i) {
        // The browser's points are matched by name: tour_path sends preset 1, speed 2, time 3 for
        // point 0, and the record holds them as preset 1, time 3, speed 2. Points past the three
        // given ones are zero in the request.
        const ptz_tour_req_point want = i < 3 ? ptz_tour_req_point{i + 1, i + 3, i + 2} : ptz_tour_req_point{0, 0, 0};
        EXPECT_EQ(want.preset, set.point[i].preset) << i;
        EXPECT_EQ(want.time, set.point[i].time) << i;
        EXPECT_EQ(want.speed, set.point[i].speed) << i;
    }

    ptz_tour want = full_tours();
    // Tour numbers count from 1 and the stored array from 0, so tour 2 is index 1. Unlike in the
    // request, points 3 to 47 of the row keep their old values.
    for (int i = 0; i < 3; ++i)
        want.point[1][i] = {i + 1, i + 3, i + 2};
    const ptz_tour got = stored();
    for (int t = 0; t < PTZ_TOURS; ++t)
        for (int i = 0; i < PTZ_TOUR_POINTS; ++i)
            EXPECT_TRUE(same_point(want.point[t][i], got.point[t][i])) << "tour " << t << " point " << i;
}

// Points come only from what "path" holds, and never more than 48.
TEST_F(PtzTours, RowsizeIsCutToThePathAndTheTour)
{
    ASSERT_TRUE(daemon.start());
    struct Case {
        // `rowsize` is what the body claims, `held` the points its path has, `taken` the points
        // that must arrive. 60 claimed and 50 held are cut to the 48 a tour can hold; a negative
        // claim takes none and is still answered OK.
        int rowsize, held, taken;
    } cases[] = {{60, 50, 48}, {5, 2, 2}, {-1, 3, 0}, {4, 4, 4}};
    for (const Case &c : cases)
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6055", tour_body(8, c.rowsize, tour_path(c.held)))).out);
    // Leaving out the log entries lines request k up with case k.
    std::vector<JournalEntry> sets = sent(journal(), REQ_PTZ_TOUR_SET);
    ASSERT_EQ(4u, sets.size());
    for (size_t k = 0; k < sets.size(); ++k) {
        const ptz_tour_set_req set = journal_record<ptz_tour_set_req>(sets[k]);
        EXPECT_EQ(cases[k].taken, set.rowsize) << cases[k].rowsize;
        // The point after the last taken one must be empty. With all 48 taken there is no such
        // point, and the index would run past the array.
        if (cases[k].taken < PTZ_TOUR_POINTS) {
            EXPECT_EQ(0, set.point[cases[k].taken].preset) << cases[k].rowsize;
        }
    }
    // The last set took 4 points; the ones after stay as the 48 of the first.
    const ptz_tour got = stored();
    EXPECT_EQ(4, got.point[7][3].preset);
    // This preset started as 100 * 8 + 4 = 804, so 5 can only come from a write of this test.
    EXPECT_EQ(5, got.point[7][4].preset);
    EXPECT_EQ(48, got.point[7][47].preset);
}

TEST_F(PtzTours, ClearingATourUnsetsItsPresetsAndKeepsTimesAndSpeeds)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6057", R"({"chn":3,"tourid":2,"fisheyeType":1,"streamId":2})")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<std::string>{"1257", "3485:206/904"}), sent_codes(j));
    // The request carries the tour number as the browser sent it, 2, while the row is changed at
    // index 1.
    EXPECT_EQ(record_bytes(ptz_tour_req{3, 2, {0, 0, 0, 0}, 1, 2}), j[0].payload);
    const ptz_tour full = full_tours();
    const ptz_tour got = stored();
    for (int i = 0; i < PTZ_TOUR_POINTS; ++i) {
        // A preset of 0 marks the point as unset; its time 1000 + i and speed 2 stay in the row.
        EXPECT_EQ(0, got.point[1][i].preset) << i;
        EXPECT_EQ(full.point[1][i].time, got.point[1][i].time) << i;
        EXPECT_EQ(full.point[1][i].speed, got.point[1][i].speed) << i;
        // Tours 1 and 3, the neighbours on both sides, would show a clear that hit the wrong
        // index.
        EXPECT_TRUE(same_point(full.point[0][i], got.point[0][i])) << i;
        EXPECT_TRUE(same_point(full.point[2][i], got.point[2][i])) << i;
    }
}

// A tour number outside 1-8 or a stored tour's channel outside 0-63 gets no
// answer: nothing is written, sent or logged.
TEST_F(PtzTours, RefusedToursChangeNothing)
{
    // The last channel has a stored tour as well, so a channel 64 that was cut down to 63 would
    // change the snapshot.
    db.record("ptz_tour", 63, full_tours());
    ASSERT_TRUE(daemon.start());
    const std::string path = tour_path(2);
    // A missing "tourid" is refused like 0. The fisheye cases for /6056 cover the tour number but
    // no channel limit.
    const std::vector<std::pair<const char *, std::string>> cases = {
        {"/6055", "x"},
        {"/6055", tour_body(9, 2, path)},
        {"/6055", tour_body(0, 2, path)},
        {"/6055", R"({"chn":3,"rowsize":2,"path":)" + path + "}"},
        {"/6055", tour_body(2, 2, path, 64)},
        {"/6055", tour_body(2, 2, path, -1)},
        {"/6057", "x"},
        {"/6057", R"({"chn":3,"tourid":9})"},
        {"/6057", R"({"chn":3,"tourid":0})"},
        {"/6057", R"({"chn":64,"tourid":1})"},
        {"/6056", "x"},
        {"/6056", R"({"chn":3,"tourid":9,"streamId":1,"rowsize":2,"path":)" + path + "}"},
        {"/6056", R"({"chn":3,"tourid":0,"streamId":1,"rowsize":2,"path":)" + path + "}"},
        {"/5002", "x"},
        {"/5003", "x"},
    };
    const std::string before = db.table_snapshot("ptz_tour");
    for (const auto &c : cases)
        EXPECT_EQ("", run(page_post(c.first, c.second)).out) << c.first << " " << c.second;
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(before, db.table_snapshot("ptz_tour"));
}

TEST_F(PtzTours, FisheyeTourFillsItsTourOnlyAndStoresNothing)
{
    ASSERT_TRUE(daemon.start());
    const std::string before = db.table_snapshot("ptz_tour");
    // The body claims 9 points and holds 2, so here too the path's length decides.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6056", R"({"chn":5,"tourid":3,"streamId":2,"rowsize":9,"path":)" + tour_path(2) + "}"))
                  .out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<std::string>{"1269", "3485:206/904"}), sent_codes(j));
    EXPECT_EQ(6, log_record(j[1].payload).chanNo);
    fisheye_tour_req want;
    // The request is compared byte by byte, so everything the test does not set, padding included,
    // has to be zero.
    memset(&want, 0, sizeof want);
    want.chn = 5;
    want.streamId = 2;
    // This request counts tours from 0, so "tourid" 3 is sent as 2; the clear, start and stop
    // requests send the number unchanged.
    want.tour = 2;
    for (int i = 0; i < 2; ++i) {
        // Fisheye tours keep presets, speeds and times in three separate arrays, not in an array
        // of points.
        want.tours[2].preset[i] = i + 1;
        want.tours[2].speed[i] = i + 2;
        want.tours[2].time[i] = i + 3;
    }
    EXPECT_EQ(record_bytes(want), j[0].payload);
    EXPECT_EQ(before, db.table_snapshot("ptz_tour"));
}

TEST_F(PtzTours, RunAndStopAreCommandsOfTheirTour)
{
    ASSERT_TRUE(daemon.start());
    const std::string body = R"({"chn":6,"tourid":4,"fisheyeType":1,"streamId":3})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/5002", body)).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/5003", body)).out);
    std::vector<JournalEntry> j = journal();
    // Start and stop are logged as 206/900, apart from the 206/904 of the pages that change
    // settings.
    ASSERT_EQ((std::vector<std::string>{"1260", "3485:206/900", "1261", "3485:206/900"}), sent_codes(j));
    EXPECT_EQ(record_bytes(ptz_tour_req{6, 4, {0, 0, 0, 0}, 1, 3}), j[0].payload);
    // Both commands carry the same record; the request code alone tells start from stop.
    EXPECT_EQ(j[0].payload, j[2].payload);
    EXPECT_EQ(7, log_record(j[3].payload).chanNo);
}

} // namespace
