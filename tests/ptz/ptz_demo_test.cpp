// Every PTZ page against the daemon substitute's built-in answers and the
// factory database, as in the local demo: each answers, none with its error.
#include "ptz_fixture.h"

#include <string>

namespace {

using PtzDemo = PageTest;

TEST_F(PtzDemo, EveryPageAnswersFromTheDefaults)
{
    ASSERT_TRUE(daemon.start());
    // Two tour pages, /6056 and /6055, take this same body. The rowsize of 2 has to agree with the
    // count given to tour_path.
    const std::string tour = R"({"chn":1,"tourid":1,"streamId":0,"fisheyeType":0,"rowsize":2,"path":)" + tour_path(2) + "}";
    // For short replies the answer is the full page. For long ones it stops after the first
    // members, enough to show that the right printer ran without repeating every default here.
    struct Case {
        CgiRequest request;
        std::string answer;   // the whole reply, or its start
    } cases[] = {
        {page_post("/5000", R"({"channelId":1,"action":1,"panSpeed":4})"), TEXT_HEADER "OK"},
        {page_post("/5001", R"({"channelId":1,"action":22,"presetId":2,"name":"Gate","panSpeed":1,)"
                            R"("tiltSpeed":1,"zoomSpeed":1,"focusSpeed":1,"fisheyeType":1,"streamId":0})"),
         TEXT_HEADER "OK"},
        {page_post("/6050", R"({"chnid":1})"), JSON_HEADER R"({ "camId": 1, "connectType": 0)"},
        {page_post("/6051", R"({"cnt":1,"chnid":[1],"connectType":0,"baudRate":9600,"dataBits":8,)"
                            R"("stopBits":1,"parityType":0,"protocol":0,"address":1})"),
         TEXT_HEADER "OK"},
        {page_post("/6052", R"({"camId":1})"), TEXT_HEADER "0"},
        {page_post("/6053", R"({"camId":1})"), JSON_HEADER R"({ "pan_speed": 0,)"},
        {page_post("/6054", R"({"camId":1,"pan_speed":3})"), TEXT_HEADER "OK"},
        {page_post("/6056", tour), TEXT_HEADER "OK"},
        {page_post("/6055", tour), TEXT_HEADER "OK"},
        {page_post("/6057", R"({"chn":1,"tourid":1})"), TEXT_HEADER "OK"},
        {page_post("/5002", R"({"chn":1,"tourid":1})"), TEXT_HEADER "OK"},
        {page_post("/5003", R"({"chn":1,"tourid":1})"), TEXT_HEADER "OK"},
        {page_post("/5004", R"({"chn":1,"tourid":1,"action":0})"), TEXT_HEADER "OK"},
        {page_post("/5005", R"({"chn":1})"), JSON_HEADER R"({ "status": "OK", "PRESET": [ { "enable": 1, "name": "Gate" })"},
        {page_post("/5006", R"({"channelId":1,"action":1})"), TEXT_HEADER "OK"},
        {page_post("/5007", R"({"camId":1,"Zoom":1,"ZoomSpeed":2})"), TEXT_HEADER "OK"},
        {page_post("/5008", R"({"chn":1,"Speed":4})"), TEXT_HEADER "OK"},
        {page_post("/5009", R"({"chnid":1,"ptzCmd":1})"), JSON_HEADER R"({ "res": 0 })"},
        {page_post("/5010", R"({"chnid":1})"), JSON_HEADER R"({ "chnid": 1, "status": 0 })"},
        {page_post("/5011", R"({"chnId":1})"), JSON_HEADER R"({ "status": 0, "chnId": 1,)"},
        {page_post("/5012", R"({"chnId":1})"), JSON_HEADER R"({ "status": 0 })"},
    };
    // All requests go to one running daemon in the order of the table, and a failure names the
    // page by its path.
    for (const Case &c : cases) {
        const std::string out = run(c.request).out;
        // Only as many characters as the expected answer has are compared. A reply shorter than
        // that is taken whole and fails the comparison, so an empty page cannot pass.
        EXPECT_EQ(c.answer, out.substr(0, c.answer.size())) << c.request.path_info;
        // Looks for an error text behind the compared start. The search is case sensitive and
        // would miss a status of "Error", as /5005 prints it, but there the "OK" in the expected
        // start already rules that out.
        EXPECT_EQ(std::string::npos, out.find("ERROR")) << c.request.path_info << ": " << out;
    }
}

} // namespace
