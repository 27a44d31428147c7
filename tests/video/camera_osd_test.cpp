// The overlay a camera draws itself.
#include "page_fixture.h"
#include "req_codes.h"
#include "video_records.h"

#include <string>

namespace {

// Both helpers script one daemon reply, post to a page and return the text it printed. What the
// page sent is then read from the journal, so a test can check both ends of the exchange.
class CameraOsd : public PageTest {
protected:
    std::string get_with(const osd_config_req &reply)
    {
        // The request body always asks for camera 4, while the channel in the reply is up to the
        // caller. The tests can so tell which of the two the page goes by.
        EXPECT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_OSD_CONFIG, reply)));
        return run(page_post("/6997", R"({"id":4})")).out;
    }
    std::string set_with(int32_t result, const std::string &body)
    {
        // The set test calls this once per result, so a daemon left from the round before is
        // stopped before one with the new script starts.
        if (daemon.running())
            daemon.stop();
        EXPECT_TRUE(daemon.start(DaemonScript().reply_record(REQ_SET_OSD_CONFIG, result)));
        return run(page_post("/6996", body)).out;
    }
};

// Fields not assigned here stay 0 from the memset, and the expected answer prints them so, for
// example enable_date and textpos_sub.
osd_config_req camera_overlay(int ch)
{
    osd_config_req r;
    memset(&r, 0, sizeof r);
    r.ch = ch;
    r.enable_text = 1;
    // Filled to its last byte, so the page must stop at the field's size; the expected answer has
    // exactly 256 letters.
    memset(r.text_name, 'n', sizeof r.text_name);   // no terminator
    r.textpos = 2;
    r.datepos = 3;
    r.dateformat = 4;
    // Neither this 77 nor the type 9 below may turn up in the page's answer.
    r.fontSize = 77;
    strcpy(r.text_name_sub, "Sub");
    r.enable_date_sub = 1;
    r.dateformat_sub = 5;
    r.type = 9;
    return r;
}

// The answer is compared whole, so key order and spacing count too.
TEST_F(CameraOsd, GetPrintsBothStreamsWithoutFontSizes)
{
    EXPECT_EQ(JSON_HEADER "{ \"enable_text\": 1, \"text_name\": \"" + std::string(256, 'n') +
                  "\", \"textpos\": 2, \"enable_date\": 0, \"datepos\": 3, \"dateformat\": 4, "
                  "\"enable_text_sub\": 0, \"text_name_sub\": \"Sub\", \"textpos_sub\": 0, "
                  "\"enable_date_sub\": 1, \"datepos_sub\": 0, \"dateformat_sub\": 5, \"disconnect\": 1 }",
              get_with(camera_overlay(4)));
    EXPECT_EQ(4, journal_record<int32_t>(sent(journal(), REQ_GET_OSD_CONFIG).at(0)));
}

TEST_F(CameraOsd, GetOfADisconnectedCameraSaysOnlySo)
{
    // A reply with ch -1 means no camera, and the filled overlay fields are then left out.
    EXPECT_EQ(JSON_HEADER "{ \"disconnect\": 0 }", get_with(camera_overlay(-1)));
}

const char kSetBody[] = R"({"ch":3,"enable_text":1,"text_name":"Door","textpos":1,"enable_date":1,)"
                        R"("datepos":2,"dateformat":3,"fontSize":4,"type":6})";

TEST_F(CameraOsd, SetFillsTheRequestAndAnswersByTheResult)
{
    // 5 stands for a result other than the two that have their own answer.
    const struct {
        int32_t result;
        const char *answer;
    } results[] = {{0, TEXT_HEADER "OK"}, {-1, TEXT_HEADER "NO_SUPPORT"}, {5, TEXT_HEADER "ERROR"}};
    for (const auto &c : results)
        EXPECT_EQ(c.answer, set_with(c.result, kSetBody)) << c.result;
    // The body is the same in each round, so the last request serves for all the field checks.
    const osd_config_req req = journal_record<osd_config_req>(sent(journal(), REQ_SET_OSD_CONFIG).back());
    EXPECT_EQ(3, req.ch);
    EXPECT_STREQ("Door", req.text_name);
    EXPECT_EQ(4, req.fontSize);
    EXPECT_EQ(6, req.type);
    EXPECT_EQ(0, req.fontSizeSub);   // sub-stream keys absent
    EXPECT_STREQ("", req.text_name_sub);
}

TEST_F(CameraOsd, SetWithoutAKeyTheCameraNeedsSendsNothing)
{
    // The daemon runs, so an empty journal at the end means that the page held the request back.
    ASSERT_TRUE(daemon.start());
    for (const char *key : {"ch", "enable_text", "text_name", "textpos", "enable_date", "datepos",
                            "dateformat", "fontSize"}) {
        std::string body = kSetBody;
        const size_t at = body.find(std::string("\"") + key + "\":");
        // Without this stop a key missing from kSetBody would make replace throw, as npos is past
        // the end of the body.
        ASSERT_NE(std::string::npos, at) << key;
        // Only the opening quote is replaced: "ch": becomes "x_ch":, which leaves valid JSON with
        // one needed key gone.
        body.replace(at, 1, "\"x_");   // renames the key
        EXPECT_EQ("", run(page_post("/6996", body)).out) << key;
    }
    EXPECT_EQ("", run(page_post("/6996", "ch=1")).out);
    EXPECT_TRUE(journal().empty());
}

} // namespace
