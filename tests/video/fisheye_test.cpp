// Fisheye modes and the privacy-mask edit request.
#include "page_fixture.h"
#include "req_codes.h"
#include "video_records.h"

#include <array>
#include <string>

namespace {

// The tests here hand a daemon reply and a body to one helper, which runs the page and gives back
// its output. They then read the request from the journal.
class Fisheye : public PageTest {
protected:
    // The page's answer to `body` when the daemon answers `code` with `reply`.
    template <typename T>
    std::string answer(int code, const T &reply, const std::string &path, const std::string &body)
    {
        // The reply goes out as the raw bytes of T, so T must be the record that the page reads.
        // Callers with a bare result write int32_t{0} to fix its size.
        EXPECT_TRUE(daemon.start(DaemonScript().reply_record(code, reply)));
        return run(page_post(path, body)).out;
    }
};

TEST_F(Fisheye, InfoOfAChannelIsPrintedInTheReplysOrder)
{
    // In the order chnid, fishmount, fishdisplay, fishcorrect, result. The page prints result
    // second, so the 4 moves up behind the 9.
    const fisheye_mode r = {9, 1, 2, 3, 4};
    EXPECT_EQ(JSON_HEADER "{ \"chnid\": 9, \"result\": 4, \"fishmount\": 1, \"fishdisplay\": 2, "
                          "\"fishcorrect\": 3 }",
              answer(REQ_GET_FISHEYE_INFO, r, "/6130", R"({"id":63})"));
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(1u, j.size());
    // The request carries the 63 from the body, while the printed chnid is the 9 of the reply.
    EXPECT_EQ(63, journal_record<int32_t>(j[0]));
}

// Nothing is sent for a channel outside 0-63 or a body that is not JSON.
TEST_F(Fisheye, InfoRefusesAChannelOutsideTheRecorder)
{
    ASSERT_TRUE(daemon.start());
    // 64 and -1 are the nearest ids outside the range; 63, the last one inside, is used in the
    // test above.
    for (const char *body : {R"({"id":64})", R"({"id":-1})", "id=3", ""})
        EXPECT_EQ("", run(page_post("/6130", body)).out) << body;
    EXPECT_TRUE(journal().empty());
}

TEST_F(Fisheye, ModeSetSendsAZeroLastWordAndAnswersByTheResult)
{
    EXPECT_EQ(TEXT_HEADER "OK", answer(REQ_SET_FISHEYE_MODE, int32_t{0}, "/6131",
                                       R"({"chnid":2,"fishmount":5,"fishdisplay":6,"fishcorrect":7,"result":9})"));
    const fisheye_mode sent_mode = journal_record<fisheye_mode>(sent(journal(), REQ_SET_FISHEYE_MODE).at(0));
    EXPECT_EQ(2, sent_mode.chnid);
    EXPECT_EQ(5, sent_mode.fishmount);
    EXPECT_EQ(6, sent_mode.fishdisplay);
    EXPECT_EQ(7, sent_mode.fishcorrect);
    // The body says 9 for result, but the page sends 0 in its place.
    EXPECT_EQ(0, sent_mode.result);
    // A result other than 0, here -3, gives FAILED.
    EXPECT_EQ(TEXT_HEADER "FAILED", answer(REQ_SET_FISHEYE_MODE, int32_t{-3}, "/6131", R"({"chnid":99})"));
}

const char kCamera[] = R"({"ddns":"cam.example","ipaddr":"10.1.2.3","username":"viewer",)"
                       R"("password":"s3cr3t-pw","port":8080,"transfer":1,"install":2,"display":3})";

TEST_F(Fisheye, CheckReportsSupportOnlyForOneAndKeepsThePasswordOnTheWire)
{
    // The first word is the support answer. 2 must print as 0, since 1 alone counts as support;
    // the last part of the test shows that side.
    const fisheye_check_reply two = {2, 1, 2, 3, 4};
    const std::string out = answer(REQ_CHECK_FISHEYE_INFO, two, "/6196", kCamera);
    EXPECT_EQ(JSON_HEADER "{ \"support\": 0, \"transfer\": 1, \"install\": 2, \"display\": 3, "
                          "\"streamCnt\": 4 }",
              out);
    const fisheye_camera cam = journal_record<fisheye_camera>(sent(journal(), REQ_CHECK_FISHEYE_INFO).at(0));
    EXPECT_STREQ("cam.example", cam.ddns);
    EXPECT_STREQ("10.1.2.3", cam.ipaddr);
    EXPECT_STREQ("viewer", cam.username);
    EXPECT_EQ(8080, cam.port);
    const std::vector<JournalEntry> j = sent(daemon.journal(), REQ_CHECK_FISHEYE_INFO);
    const std::string payload(j.at(0).payload.begin(), j.at(0).payload.end());
    // The password field starts at byte 192 of the payload. The second search begins one byte
    // later and shows that the text isn't there again.
    EXPECT_EQ(192u, payload.find("s3cr3t-pw"));
    EXPECT_EQ(std::string::npos, payload.find("s3cr3t-pw", 193));
    // The log file need not exist; an empty text then stands in for it.
    const std::string debug = root.exists("/mnt/nand/cgi_log.txt") ? root.read_file("/mnt/nand/cgi_log.txt") : "";
    EXPECT_EQ(std::string::npos, debug.find("s3cr3t-pw"));

    const fisheye_check_reply one = {1, 0, 0, 0, 0};
    EXPECT_NE(std::string::npos, answer(REQ_CHECK_FISHEYE_INFO, one, "/6196", kCamera).find("\"support\": 1,"));
}

TEST_F(Fisheye, InfoSetSendsTheCameraAndItsSettingsWithTextsCutTo63)
{
    // Unlike the mode page, this one prints the daemon's number as it is.
    EXPECT_EQ(JSON_HEADER "{ \"res\": -2 }", answer(REQ_SET_FISHEYE_INFO, int32_t{-2}, "/6197", kCamera));
    const fisheye_info_req req = journal_record<fisheye_info_req>(sent(journal(), REQ_SET_FISHEYE_INFO).at(0));
    EXPECT_STREQ("s3cr3t-pw", req.camera.password);
    EXPECT_EQ(8080, req.camera.port);
    // These three lie beside the camera part of the request, not in it.
    EXPECT_EQ((std::array<int32_t, 3>{1, 2, 3}), (std::array<int32_t, 3>{req.transfer, req.install, req.display}));

    const std::string long_name(80, 'u');
    // The answer is of no interest here, just the request that it causes.
    answer(REQ_SET_FISHEYE_INFO, int32_t{0}, "/6197", "{\"username\":\"" + long_name + "\"}");
    const fisheye_info_req cut = journal_record<fisheye_info_req>(sent(journal(), REQ_SET_FISHEYE_INFO).back());
    // 80 letters are cut to 63. The keys missing from this body, such as transfer, are sent as 0.
    EXPECT_EQ(std::string(63, 'u'), cut.camera.username);
    EXPECT_EQ(0, cut.transfer);
}

TEST_F(Fisheye, PrivacyEditPassesItsValuesAndPrintsTheResult)
{
    // 70 and -4 would be outside 0-63, but this page has no such limit and passes both on
    // unchanged.
    EXPECT_EQ(JSON_HEADER "{ \"res\": 1 }",
              answer(REQ_SET_PRIVACY_EDIT, int32_t{1}, "/6198", R"({"chnid":70,"maskid":-4})"));
    const privacy_edit_req req = journal_record<privacy_edit_req>(sent(journal(), REQ_SET_PRIVACY_EDIT).at(0));
    EXPECT_EQ(70, req.chnid);
    EXPECT_EQ(-4, req.maskid);
}

TEST_F(Fisheye, PagesWithoutAJsonBodySendNothing)
{
    // With a daemon there to take requests, the empty journal shows that the pages stopped at the
    // body.
    ASSERT_TRUE(daemon.start());
    for (const char *path : {"/6131", "/6196", "/6197", "/6198"})
        EXPECT_EQ("", run(page_post(path, "not json")).out) << path;
    EXPECT_TRUE(journal().empty());
}

} // namespace
