// Every camera page against the daemon substitute's built-in answers, as in
// the local demo: each answers, and none with its error.
#include "camera_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

using CameraDemo = PageTest;

TEST_F(CameraDemo, EveryPageAnswersFromTheDaemonDefaults)
{
    ASSERT_TRUE(daemon.start());
    const std::string slot = SlotBody().json();
    struct Case {
        CgiRequest request;
        std::string answer;   // the whole reply, or its start
    } cases[] = {
        {page_post("/2004", slot), TEXT_HEADER "OK"},
        {page_post("/2003", slot), TEXT_HEADER "OK"},
        {page_get("/2001"), JSON_HEADER R"({ "IPC": [ { "id": 2, "enable": 1, "name": "Gate", "ipAddr": "10.1.1.5")"},
        {page_get("/2007"), JSON_HEADER R"({ "IPC": [ { "id": 2,)"},
        {page_post("/2000", R"({"chnid":2})"), JSON_HEADER R"({ "id": 2, "name": "Gate")"},
        {page_get("/2012"), JSON_HEADER R"({ "IPC": [ { "id": 0, "name": "CH1" })"},
        {page_post("/2017", R"({"id":2,"userName":"u","password":"p"})"), TEXT_HEADER "OK"},
        {page_post("/2031", R"({"id":2,"transmitProtocol":0})"), TEXT_HEADER "OK"},
        {page_post("/2006", R"({"protocol":0})"), JSON_HEADER R"({ "resultString": "OK", "IPC": [ { "ipAddr": "192.168.1.101")"},
        {page_post("/2011", R"({"macAddr":"m","oldIpcAddr":"a","newIpcAddr":"b","netmask":"n","gateway":"g",)"
                            R"("primaryDNS":"d","port":80,"username":"u","password":"p","protocol":0})"),
         JSON_HEADER R"({ "resultString": "OK" })"},
        {page_post("/2032", R"({"cnt":1,"oIPCAddr":[{"macAddr":"00:1A"}]})"), TEXT_HEADER "OK"},
        {page_get("/2033"), JSON_HEADER R"({ "IPC": [ { "mac": "00:1A", "result": 0 } ] })"},
        {page_post("/2014", R"({"ipAddr":"x","managePort":80,"camProtocol":0})"), TEXT_HEADER "OK"},
        {page_post("/2015", R"({"ipAddr":"x","managePort":80,"camProtocol":0})"), TEXT_HEADER "OK"},
        {page_post("/2023", R"({"id":2,"httpname":"h","key":"k"})"),
         JSON_HEADER R"({ "id": 2, "pagename": "", "httpname": "h", "key": "k", "value": "1" })"},
        {page_post("/2024", R"({"id":2,"httpname":"h","key":"k","value":"2"})"), TEXT_HEADER "OK"},
        {page_post("/2009", R"({"chnid":2})"), JSON_HEADER R"({ "stateCode": 0, "id": 2, "name": "Gate")"},
        {page_post("/2010", R"({"id":2,"mainFramerate":25,"mainBitrate":2048,"subEnable":1,"audioEnable":0,)"
                            R"("mainResWidth":1920,"mainResHeight":1080})"),
         JSON_HEADER R"({ "res": "001000)"},
        {page_post("/2030", R"({"chans":[0,1]})"), JSON_HEADER R"({ "res": "010000)"},
        {page_post("/2005", R"({"chnid":2})"), TEXT_HEADER "OK"},
        {page_get("/2001"), JSON_HEADER R"({ "IPC": [ ], "maxIPCNums": 32 })"},
    };
    for (const Case &c : cases) {
        const std::string out = run(c.request).out;
        EXPECT_EQ(c.answer, out.substr(0, c.answer.size())) << c.request.path_info;
    }
}

} // namespace
