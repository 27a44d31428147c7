// Every camera page against the daemon substitute's built-in answers, as in
// the local demo: each answers, and none with its error.
#include "camera_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

using CameraDemo = PageTest;

// The table is one session on one daemon, so its order is part of the test. /2004 and /2003 post
// the slot before /2001 expects camera 2 in the list, and /2005 comes near the end because the
// closing /2001 expects an empty one. Reads also stand before writes of the same setting: /2019
// expects smartir 1 before /2020 posts 0, and /2021 expects colorkiller 2 before /2022 posts 1.
// /2049 works the other way round and expects the exposure values 10 and 2 that /2048 has just
// posted. Add a new case where the state it needs holds.
TEST_F(CameraDemo, EveryPageAnswersFromTheDaemonDefaults)
{
    // No script is passed, so the replies are the substitute's own. Without a running daemon the
    // table would only yield a long row of follow-up failures, hence the ASSERT.
    ASSERT_TRUE(daemon.start());
    // Both slot pages post this same text, so the second repeats the first with equal values and
    // the list still starts with one known camera.
    const std::string slot = SlotBody().json();
    // Requests are built in full before the first one runs, so a case can't take a value from an
    // earlier reply; whatever it expects has to be written out here.
    struct Case {
        CgiRequest request;
        // Long replies are given only up to the part that identifies them, often in the middle of
        // a JSON object, so this text need not be valid JSON. Channel texts count from the left,
        // starting at 0: /2010 posts id 2 and expects "001000", and /2080 posts channel 3 and
        // expects "0001" followed by twelve zeros. The header macro is part of the text, so a page
        // that switches between plain text and JSON fails even if its body stays the same.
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
        {page_post("/2019", R"({"id":2})"), JSON_HEADER R"({ "id": 2, "smartir": 1, "whiteblance": 1,)"},
        {page_post("/2020", R"({"channel":[2],"type":0,"smartir":0})"), TEXT_HEADER "OK"},
        {page_post("/2021", R"({"id":2})"), JSON_HEADER R"({ "id": 2, "colorkiller": 2,)"},
        {page_post("/2022", R"({"id":2,"type":0,"colorkiller":1})"), TEXT_HEADER "OK"},
        {page_post("/2037", R"({"id":2})"), JSON_HEADER R"({ "image": [ { "id": 0, "enable": 1,)"},
        {page_post("/2038", R"({"channel":2,"id":0,"enable":1})"), TEXT_HEADER "OK"},
        {page_post("/2047", R"({"cnt":1,"chnid":[2],"type":0,"image":[{"enable":1}]})"), TEXT_HEADER "OK"},
        {page_post("/2039", R"({"id":2})"), JSON_HEADER R"({ "enable": 1, "sdkversion": "SDK 2.1", "area": [ { "id": 0,)"},
        {page_post("/2040", R"({"enable":1,"cnt":1,"chnid":[2],"area":[]})"), TEXT_HEADER "OK"},
        {page_post("/2050", R"({"chan_id":2,"area_id":1})"), TEXT_HEADER "OK"},
        {page_post("/2041", R"({"id":2})"), JSON_HEADER R"({ "schedule": [ [ { "startTime": "00:00", "endTime": "24:00", "actionType": 1 },)"},
        {page_post("/2043", R"({"id":2})"), JSON_HEADER R"({ "schedule": [ [ { "startTime": "00:00", "endTime": "24:00", "actionType": 1, "exposureTime": 0,)"},
        {page_post("/2045", R"({"id":2})"), JSON_HEADER R"({ "schedule": [ [ { "startTime": "00:00",)"},
        {page_post("/2042", R"({"channel":[2],"schedule":[]})"), TEXT_HEADER "OK"},
        {page_post("/2044", R"({"channel":[2],"schedule":[]})"), TEXT_HEADER "OK"},
        {page_post("/2046", R"({"channel":[2],"schedule":[]})"), TEXT_HEADER "OK"},
        {page_post("/2048", R"({"channel":2,"exposure":[{"exposureTime":10,"gainLevel":2}]})"), TEXT_HEADER "OK"},
        {page_post("/2049", R"({"channel":2})"), JSON_HEADER R"({ "exposure": [ { "exposureTime": 10, "gainLevel": 2 } ] })"},
        {page_get("/2008"), JSON_HEADER R"({ "protocols": [ ] })"},
        {page_get("/2034"), TEXT_HEADER "0"},
        {page_get("/2016"), TEXT_HEADER ""},
        {page_get("/2018"), TEXT_HEADER "0"},
        {page_post("/2013", R"({"time":"2024-02-10 08:00:00","chnid":2,"streamType":0})"), JSON_HEADER "[ 1, 1, 0,"},
        {page_post("/2025", R"({"id":2})"), JSON_HEADER R"({ "type": )"},
        {page_get("/2029"), JSON_HEADER R"({ "IPC": [ { "chnid": 0, "ipaddr": "", "model": "", "fwversion": "" }, { "chnid": 1,)"},
        {page_get("/2028"), JSON_HEADER R"({ "Motion": "1010000)"},
        {page_get("/2027"), JSON_HEADER R"({ "chip_code": "HI3798MV300" })"},
        {page_post("/2026", R"({"cmd":"show logo"})"), JSON_HEADER R"({ "result": "done: show logo" })"},
        {page_post("/2078", R"({"chnMask":"01","resetMask":"00","fileSize":9})"), JSON_HEADER R"({ "res": 0 })"},
        {page_upload("/2079", "fw.bin", "image"), TEXT_HEADER "chnid=2\r\nstatus1=100\r\nchnMask=0100000000000000\r\n"},
        {page_post("/2080", R"({"chnAry":[3],"reset":0,"url":"http://fw.example/f.bin"})"),
         JSON_HEADER R"({ "chnid": 8, "status": [ 100 ], "chnMask": "0001000000000000" })"},
        {page_post("/2081", R"({"stop":1})"), ""},
        {page_post("/2082", R"({"stop":1})"), TEXT_HEADER "CGI SUCCESS"},
        {page_post("/2005", R"({"chnid":2})"), TEXT_HEADER "OK"},
        {page_get("/2001"), JSON_HEADER R"({ "IPC": [ ], "maxIPCNums": 32 })"},
    };
    // A mismatch is recorded with EXPECT and the loop goes on, so one run reports the failing
    // pages together. An early failure can pull later ones with it: if the slot isn't stored,
    // /2001 fails too, so look at the first message first.
    for (const Case &c : cases) {
        const std::string out = run(c.request).out;
        // Cutting the reply to the expected length makes this a prefix test. A reply shorter than
        // expected is compared whole and fails, and an empty one is no special case, because
        // substr accepts position 0 on an empty string. The path names the page, but /2001 occurs
        // twice, so there the printed expectation tells which case failed.
        EXPECT_EQ(c.answer, out.substr(0, c.answer.size())) << c.request.path_info;
    }
}

// Unlike the session above, no case here adds a camera first: channel 2 is answered from the
// defaults alone. Many of the setting pages get a body with nothing but the channel or group, so
// this checks that they answer when the other members are absent, not which values they send on.
TEST_F(CameraDemo, FeaturePagesAnswerFromTheDaemonDefaults)
{
    // Again started without a script; a scripted reply would replace the defaults that the
    // expected texts quote.
    ASSERT_TRUE(daemon.start());
    // Pages answering with a JSON result share this text. /2036 and /2064 are setters as well but
    // answer in plain text, and /2077 calls its member "status", so those are spelled out.
    const std::string res0 = JSON_HEADER R"({ "res": 0 })";
    // Channel 2 returns as "chnid": 2 in many of the answers, which ties the reply to the request
    // instead of to a fixed channel 0.
    const std::string chn = R"({"chnid":2})";
    struct Case {
        CgiRequest request;
        // The shortened answers stop after the first members, so a change to a default further
        // back in a record leaves this test unaffected.
        std::string answer;   // the whole reply, or its start
    } cases[] = {
        {page_post("/2035", R"({"channel":1})"), JSON_HEADER R"({ "schedule_motion": [ [ { "startTime": "00:00")"},
        {page_post("/2036", R"({"channel":1})"), TEXT_HEADER "OK"},
        {page_post("/2051", chn), JSON_HEADER R"({ "chnid": 2, "enable": 1, "sensitivity": 5,)"},
        {page_post("/2052", chn), res0},
        {page_post("/2053", chn), TEXT_HEADER "type=IPC-B2;main=1;sub=0"},
        {page_post("/2054", chn), JSON_HEADER R"({ "chnid": 2, "enable": 0, "show": 1,)"},
        {page_post("/2055", chn), res0},
        {page_post("/2056", chn), res0},
        {page_post("/2057", chn), JSON_HEADER R"({ "chnid": 2, "ipaddr": "192.168.5.102", "model": "IPC-B2")"},
        {page_post("/2058", chn), JSON_HEADER R"({ "chnid": 2, "enable": 0, "watermark": "NVR-03" })"},
        {page_post("/2059", chn), res0},
        {page_post("/2060", chn),
         JSON_HEADER R"({ "chnid": 2, "enable": 1, "framerate": 25, "bitrate": 2048, "iframeinterval": 50 })"},
        {page_post("/2061", chn), res0},
        {page_post("/2062", chn), JSON_HEADER R"({ "chnid": 2, "nightMode": 0 })"},
        {page_post("/2063", chn), JSON_HEADER R"({ "res": 0, "support": 1,)"},
        {page_post("/2064", chn), TEXT_HEADER "OK"},
        {page_post("/2065", chn), JSON_HEADER R"({ "res": 0, "audioSupport": 1,)"},
        {page_post("/2068", chn), JSON_HEADER R"({ "res": 0, "chnid": 2, "data": )"},
        {page_post("/2066", "{}"), JSON_HEADER R"({ "groups": [ { "groupid": 0,)"},
        {page_post("/2067", R"({"groups":[]})"), res0},
        {page_post("/2069", R"({"groupid":1})"), JSON_HEADER R"({ "chnid": 1, "triAlarms": 0,)"},
        {page_post("/2070", R"({"groupid":1})"), res0},
        {page_post("/2071", R"({"groupid":1})"), res0},
        {page_post("/2072", R"({"groupid":1})"), res0},
        {page_post("/2073", R"({"id":0})"), JSON_HEADER R"({ "pos": [ { "id": 0,)"},
        {page_post("/2074", R"({"id":0})"), res0},
        {page_get("/2075"), JSON_HEADER R"({ "report": [ { "reportType": 0,)"},
        {page_post("/2076", R"({"report":[]})"), res0},
        {page_post("/2077", R"({"chnId":0})"), JSON_HEADER R"({ "status": 0 })"},
    };
    for (const Case &c : cases) {
        const std::string out = run(c.request).out;
        // The same prefix comparison as in the test above: res0 ends with its closing brace, so
        // for those pages the complete object is compared.
        EXPECT_EQ(c.answer, out.substr(0, c.answer.size())) << c.request.path_info;
    }
}

} // namespace
