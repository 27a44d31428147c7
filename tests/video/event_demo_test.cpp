// The motion, video-loss, schedule, batch and snapshot pages on the factory
// database against the daemon substitute's built-in answers, as the local
// demo runs them.
#include "alarm_fixture.h"

namespace {

using EventDemo = AlarmPage;

// Sends one well-formed request to each listed page, in order and on one database. The order
// counts: /6014 expects "enable": 0 and /6176 expects "resolution": 0, and both stand before the
// sets that send 1 under those keys. A new case that changes a value belongs after the gets that
// expect the old one.
TEST_F(EventDemo, EveryPageAnswers)
{
    // A key with its value but without braces, to be glued into the bodies below. The period runs
    // over the whole day, from 00:00 to 24:00.
    const std::string sched = R"("schedule":)" + schedule_body("00:00", "24:00", 1);
    // The target list of the batch pages; cnt agrees with the number of ids, so both channels 1
    // and 2 are meant.
    const std::string list = R"("cnt":2,"chnid":[1,2])";
    const std::string ok = TEXT_HEADER "OK";
    // The answer of the schedule getters up to the first start time: an array of days, each an
    // array of periods. It stops before the time itself, so the stored hours don't matter here.
    const std::string week = JSON_HEADER "[ [ { \"startTime\": \"";
    // For the setters the text is the full OK answer. For the getters it ends after the first
    // fields, which is enough to show that the page found its record.
    struct Case {
        CgiRequest request;
        std::string answer;   // the start of the answer
    } cases[] = {
        {page_post("/6010", R"({"chnid":1})"), JSON_HEADER "{ \"chnid\": 1, \"enable\": 0,"},
        {page_get("/6011", "1"), week},
        {page_post("/6012", R"({"camId":1,"enable":1,"sensitivity":3,"triChannels":"1","triAlarms":0,)"
                            R"("interval":10,"motionTable":"ff","enableKX":1})"), ok},
        {page_post("/6013", R"({"camId":1,)" + sched + "}"), ok},
        {page_get("/6014", "1"), JSON_HEADER "{ \"camId\": 1, \"enable\": 0,"},
        {page_get("/6015", "1"), week},
        {page_post("/6016", R"({"camId":1,"enable":1,"triAlarms":1,"interval":5})"), ok},
        {page_post("/6017", R"({"camId":1,"enable":1,)" + sched + "}"), ok},
        {page_post("/6098", R"({"id":1})"), JSON_HEADER "{ \"map\": \"ff\", \"sensitivity\": 3,"},
        {page_post("/6112", R"({"chnid":1,"dialog":{"chnid":1,"enable":1},"enableKX":1,"copyChn":[2],"copyCnt":1})"), ok},
        {page_post("/6113", R"({"camId":1,"sensitivity":2,"enableKX":0,)" + sched + "}"), ok},
        {page_post("/6114", R"({"camId":1,"sensitivity":2,"triChannels":"1"})"), ok},
        {page_post("/6117", R"({"chnid":1,"enable":1})"), ok},
        {page_post("/6118", R"({"camId":1,"enable":1,"interval":5,)" + sched + "}"), ok},
        {page_post("/6119", R"({"camId":1,"type":2,"triAlarms":1})"), ok},
        {page_get("/6120", "1"), week},
        {page_post("/6121", R"({"enable":1,"interval":5,)" + sched + "," + list + "}"), ok},
        {page_post("/6122", R"({"enable":1,"interval":5,)" + sched + "," + list + "}"), ok},
        {page_post("/6123", R"({"triAlarms":1,)" + list + "}"), ok},
        {page_get("/6124", "1"), week},
        {page_post("/6125", R"({"enable":1,"interval":5,)" + sched + "," + list + "}"), ok},
        {page_post("/6126", R"({"enable":1,"interval":5,"triSnapshot":"1",)" + sched + "," + list + "}"), ok},
        {page_post("/6127", R"({"camId":1,"type":1,"triAlarms":1,)" + list + "}"), ok},
        {page_get("/6128", "1"), week},
        {page_get("/6129", "1"), week},
        {page_post("/6152", R"({"camId":1,)" + sched + "}"), ok},
        {page_get("/6153", "1"), week},
        {page_get("/6158", "1"), week},
        {page_post("/6159", R"({"camId":1,)" + sched + "}"), ok},
        {page_post("/6165", R"({"camId":1,)" + sched + "," + list + "}"), ok},
        {page_get("/6166", "1"), week},
        {page_post("/6167", R"({"camId":1,)" + sched + "," + list + "}"), ok},
        {page_get("/6168", "1"), week},
        {page_get("/6169", "1"), week},
        {page_post("/6170", R"({"camId":1,)" + sched + "}"), ok},
        {page_get("/6174", "1"), week},
        {page_post("/6175", "{" + sched + "," + list + "}"), ok},
        {page_get("/6176", "1"), JSON_HEADER "{ \"resolution\": 0,"},
        {page_post("/6177", R"({"resolution":1,"quality":1,)" + list + "}"), ok},
        {page_post("/6178", R"({"snapshotCnt":1,"snapshotChnId":[1]})"), ok},
    };
    // A failed case doesn't end the loop, so one run names all the pages that answer wrongly.
    for (const Case &c : cases) {
        const std::string out = run(c.request).out;
        // The output is cut to the length of the expected text before the two are compared. A
        // shorter or empty output stays as it is and fails, since no expected text is empty. The
        // message gives the path and the full output, because the cut text alone would hide the
        // rest.
        EXPECT_EQ(c.answer, out.substr(0, c.answer.size())) << c.request.path_info << ": " << out;
    }
}

} // namespace
