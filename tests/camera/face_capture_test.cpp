// Face capture: the configuration sent to the camera, and the face event
// actions stored beside it.
#include "camera_feature_records.h"
#include "camera_fixture.h"
#include "kxdb.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

// Drives page /2077, which takes one JSON body and does up to two things with it. An "action"
// block is stored in the face tables and announced to the daemon, and the configuration is then
// packed into a fixed binary record and sent on. The daemon has to run before any request, since
// its journal is where the tests read the codes, their order and the payload bytes. A channel
// outside 0 to 15 must stop the request before either step.
class FaceCapture : public PageTest {
protected:
    void SetUp() override { ASSERT_TRUE(daemon.start()); }
};

TEST_F(FaceCapture, ConfigurationGoesToTheCameraAtItsOffsets)
{
    // Several members are too big on purpose: strings of 80 and 200 characters, five shields and
    // four capture modes. They show that the page cuts input to the record instead of writing past
    // a field.
    const std::string body =
        R"({"chnId":15,"enable":1,"width":1920,"height":1080,"minPixel":40,"captureMode":2,"snapshotType":1,)"
        R"("poseYaw":30,"blurLimit":5,"detection_polygonX":")" + std::string(80, 'x') +
        R"(","httpUrl":")" + std::string(200, 'h') + R"(","httpUser":"u","httpPassword":"pw","recordSeconds":10,)"
        R"("postType":3,"mutuallyExclusive":1,"mosaicModeStatus":2,)"
        R"("shield":[{"enable":1,"polygonX":"1,2","polygonY":"3,4"},{},{"enable":1,"polygonX":"5"},{},{"enable":1}],)"
        R"("captureModeArray":[{"captureQuality":80,"snapshot":1},{"captureQuality":60},{"snapshot":2},{"snapshot":9}]})";
    EXPECT_EQ(JSON_HEADER R"({ "status": 0 })", run(page_post("/2077", body)).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_SET_FACE_CONFIG}), journal_codes(j));
    // The size is checked before the payload is read as a struct. Four shields of 196 bytes from
    // offset 804 end at 1588; a fifth would end at 1784, beyond the 1620 bytes.
    ASSERT_EQ(1620u, j[0].payload.size());
    const face_config_req req = journal_record<face_config_req>(j[0]);
    EXPECT_EQ(0, req.reserved0);
    EXPECT_EQ(15, req.chnId);
    EXPECT_EQ(1920, req.width);
    EXPECT_EQ(2, req.captureMode);
    EXPECT_EQ(30, req.poseYaw);
    // Cut to 63 characters, which leaves room for the terminator; the URL below is cut to 127 in
    // the same way.
    EXPECT_EQ(std::string(63, 'x'), req.detection_polygonX);
    EXPECT_EQ(std::string(127, 'h'), req.httpUrl);
    EXPECT_STREQ("pw", req.httpPassword);
    EXPECT_EQ(10, req.recordSeconds);
    EXPECT_EQ(3, req.postType);
    EXPECT_EQ(2, req.mosaicModeStatus);
    EXPECT_EQ(1, req.mutuallyExclusive);
    // A member missing from an element becomes 0 at that position: element 1 has no "snapshot" and
    // element 2 no "captureQuality". The values of later elements do not shift forward.
    EXPECT_EQ((std::vector<int>{80, 60, 0}), std::vector<int>(req.captureQuality, req.captureQuality + 3));
    EXPECT_EQ((std::vector<int>{1, 0, 2}), std::vector<int>(req.snapshot, req.snapshot + 3));
    EXPECT_EQ(1, req.shield[0].enable);
    EXPECT_STREQ("1,2", req.shield[0].polygonX);
    EXPECT_STREQ("3,4", req.shield[0].polygonY);
    EXPECT_EQ(0, req.shield[1].enable);
    EXPECT_STREQ("5", req.shield[2].polygonX);
    EXPECT_EQ(0, req.shield[3].enable);
    // The bytes between the fields stay zero.
    const Bytes &p = j[0].payload;
    EXPECT_EQ(Bytes(132, 0), Bytes(p.begin() + 8, p.begin() + 140));
    EXPECT_EQ(Bytes(80, 0), Bytes(p.begin() + 724, p.begin() + 804));
    // Reads raw bytes to pin the layout independently of the struct. The first polygonX starts at
    // 804 + 68 = 872, and that of shield 2 at 804 + 392 + 68 = 1264.
    EXPECT_EQ('1', static_cast<char>(p[804 + 68]));
    EXPECT_EQ('5', static_cast<char>(p[804 + 2 * 196 + 68]));
}

TEST_F(FaceCapture, ActionIsStoredAndAnnouncedBeforeTheConfiguration)
{
    std::string tri(64, '0');
    // Position 33 of the string becomes bit 33 of the mask. It lies above the low 32 bits, so a
    // mask built with 32-bit shifts would fail.
    tri[33] = '1';
    const std::string body = R"({"chnId":4,"enable":1,"action":{"triChannels":")" + tri +
                             R"(","audioId":2,"effective":[[["05:00","06:00",1]]],"email":[[["07:00","08:00",1]]],)"
                             R"("ptzParams":[{"acto_ptz_channel":3}]}})";
    EXPECT_EQ(JSON_HEADER R"({ "status": 0 })", run(page_post("/2077", body)).out);
    std::optional<face_event> e = db.read<face_event>("face_event", 4);
    ASSERT_TRUE(e);
    EXPECT_EQ(uint64_t{1} << 33, e->triChannelsMask);
    EXPECT_EQ(2, e->audioId);
    // The two schedules of the action go to tables of their own, under the same channel number as
    // the event row.
    EXPECT_STREQ("05:00", db.read<schedule>("face_effective_schedule", 4)->day[0].periods[0].startTime);
    EXPECT_STREQ("07:00", db.read<schedule>("face_mail_schedule", 4)->day[0].periods[0].startTime);
    std::vector<JournalEntry> j = journal();
    // The change notice comes first and carries the channel as a 32-bit number; the configuration
    // follows it.
    ASSERT_EQ((std::vector<int>{REQ_FACE_CHANGED, REQ_SET_FACE_CONFIG}), journal_codes(j));
    EXPECT_EQ(int_bytes<int32_t>(4), j[0].payload);
}

TEST_F(FaceCapture, ChannelOutsideZeroToFifteenIsRefused)
{
    const std::string before = db.table_snapshot("face_event");
    // The first body carries an action, so the unchanged table shows that the channel is checked
    // before anything is stored.
    for (const char *body : {R"({"chnId":16,"action":{"audioId":1}})", R"({"chnId":-1})", R"({"enable":1})", "chnId=1"})
        EXPECT_EQ(JSON_ERROR, run(page_post("/2077", body)).out) << body;
    EXPECT_EQ(before, db.table_snapshot("face_event"));
    EXPECT_TRUE(journal().empty());
}

} // namespace
