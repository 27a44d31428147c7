// The video pages that ask the daemon, against its built-in answers as in the
// local demo, on the factory database: each answers, and none with its error.
#include "page_fixture.h"

#include <string>

namespace {

using VideoDemo = PageTest;

// Sends one request to each listed page, in table order, against one daemon and one database, and
// compares the start of every reply. What an earlier page stores is there for the later ones:
// /6180 posts enable 1 for channel 2 before /6179 reads it, and /6997 reads the name "Camera 3"
// before /6996 posts another. Keep this in mind when moving a row or adding a setter.
TEST_F(VideoDemo, EveryPageAnswersFromTheDaemonDefaults)
{
    // No script is given, so the answers are the daemon's own defaults. The assertion ends the
    // test early, since without a daemon the cases below would say nothing about the pages.
    ASSERT_TRUE(daemon.start());
    const struct {
        CgiRequest request;
        // An entry that stops in the middle of the JSON checks just that much; what follows it in
        // the reply is not compared.
        std::string answer;   // the whole reply, or its start
    } cases[] = {
        {page_get("/6000", "63"), JSON_HEADER R"({ "camId": 63, "camName": "CH64", )"},
        {page_post("/6115", R"({"id":2})"), JSON_HEADER R"([ { "id": 2, "num": 2,)"},
        {page_post("/6116", R"({"id":2})"), JSON_HEADER R"({ "result": 0 })"},
        {page_post("/6130", R"({"id":2})"), JSON_HEADER R"({ "chnid": 2, "result": 0, "fishmount": 1,)"},
        {page_post("/6131", R"({"chnid":2})"), TEXT_HEADER "OK"},
        {page_post("/6196", R"({"ipaddr":"10.0.0.9"})"), JSON_HEADER R"({ "support": 1, )"},
        {page_post("/6197", R"({"ipaddr":"10.0.0.9"})"), JSON_HEADER R"({ "res": 0 })"},
        {page_post("/6198", R"({"chnid":2,"maskid":1})"), JSON_HEADER R"({ "res": 0 })"},
        {page_post("/6997", R"({"id":2})"), JSON_HEADER R"({ "enable_text": 1, "text_name": "Camera 3",)"},
        {page_post("/6996", R"({"ch":2,"enable_text":1,"text_name":"a","textpos":0,"enable_date":1,)"
                            R"("datepos":0,"dateformat":0,"fontSize":1})"),
         TEXT_HEADER "OK"},
        {page_get("/6090", "2"), JSON_HEADER R"({ "camId": 2, "enable": 0,)"},
        {page_get("/6092", "2"), JSON_HEADER R"({ "camId": 2, "enable": 0, "type": 0, "volume": 50,)"},
        {page_get("/6999"), JSON_HEADER R"({ "httpParams": { "diskFull": {)"},
        {page_post("/6157", R"({"channel":2})"), JSON_HEADER R"({ "support": 1, "type": 2 })"},
        {page_post("/6150", R"({"channel":63,"event":8,"type":0,"triAlarms":1})"), TEXT_HEADER "OK"},
        {page_post("/6151", R"({"channel":63,"type":8})"), JSON_HEADER R"({ "chnid": 63, "enable": 0,)"},
        {page_post("/6148", R"({"chnid":63,"event":8})"), JSON_HEADER R"({ "action": [ { "chnid": 63,)"},
        {page_post("/6149", R"({"chnid":0,"event":0,"interval":3})"), TEXT_HEADER "OK"},
        {page_post("/6094", R"({"chnid":63})"), JSON_HEADER R"({ "chnid": 63, "enable": 0,)"},
        {page_post("/6095", R"({"chnid":63,"dialog":{"interval":3}})"), TEXT_HEADER "OK"},
        {page_post("/6180", R"({"chnid":2,"mode":1,"enable":1})"), TEXT_HEADER "OK"},
        {page_post("/6179", R"({"chnid":2,"mode":1})"), JSON_HEADER R"({ "chnid": 2, "mode": 1, "enable": 1,)"},
        {page_post("/6181", R"({"chnid":2})"), JSON_HEADER R"({ "chnid": 2, "enable": 1,)"},
        {page_post("/6182", R"({"chnid":2,"post_http_password":""})"), TEXT_HEADER "OK"},
        {page_post("/6186", R"({"chnid":2})"), JSON_HEADER R"({ "chnid": 2, "vca_support": 1,)"},
        {page_post("/6189", R"({"chnid":2})"), JSON_HEADER R"({ "chnid": 2, "state": 0,)"},
        {page_post("/6190", R"({"chnid":2})"), JSON_HEADER R"({ "chnid": 2, "filter": 0, "maxPlateCharNum": 10,)"},
        {page_post("/6191", R"({"chnid":2})"), TEXT_HEADER "OK"},
    };
    for (const auto &c : cases) {
        const std::string out = run(c.request).out;
        // substr shortens to what is there, so a reply shorter than expected, even an empty one,
        // fails the comparison instead of throwing. path_info names the page in the failure.
        EXPECT_EQ(c.answer, out.substr(0, c.answer.size())) << c.request.path_info;
    }
}

} // namespace
