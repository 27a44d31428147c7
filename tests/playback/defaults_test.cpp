// Every page of the module answers with the daemon substitute's built-in
// replies, as in the local demo.
#include "playback_fixture.h"

#include <gtest/gtest.h>

namespace {

using DemoDefaults = PlaybackTest;

TEST_F(DemoDefaults, EveryPageAnswers)
{
    const std::string masks = "{\"mask0\":1,\"mask1\":0,\"mask2\":0,\"mask3\":0,\"mask4\":0,\"mask5\":0,"
                              "\"mask6\":0,\"mask7\":0,\"playTime\":\"2024-05-01 08:00:00\"}";
    const std::pair<CgiRequest, std::string> cases[] = {
        {page_post("/4000", R"({"channelId":1,"sid":-1,"streamType":1,"time":"2024-05-01 00:00:00","endTime":"x"})"),
         "\"sectionNum\": 3"},
        {page_post("/4023", R"({"sid":1,"page":2})"), "\"sectionNum\": 3"},
        {page_post("/4001", R"({"channelId":1,"sid":4,"startTime":"a","endTime":"b","playTime":"c"})"),
         "\"sessionId\": 4"},
        {page_post("/4020", masks), "\"status\": \"OK\""},
        {text_post("/4002", "4"), "\"curPlayTime\""},
        {page_post("/4003", R"({"close":1,"num":1,"sid":[4]})"), "OK"},
        {page_post("/4004", R"({"num":1,"sid":[4]})"), "OK"},
        {page_post("/4005", R"({"sid":4,"direction":0})"), "OK"},
        {page_post("/4006", R"({"num":1,"sid":[4]})"), "OK"},
        {page_post("/3003", R"({"sessionId":[4]})"), "OK"},
        {page_post("/4007", R"({"chind":1,"num":1,"sessionId":[4],"speed":[2]})"), "OK"},
        {page_post("/4008", R"({"chind":[1],"num":1,"speed":2})"), "OK"},
        {page_post("/4022", R"({"num":1,"sid":[4],"speed":2})"), "OK"},
        {page_post("/4009", R"({"jumpTime":"2024-05-01 09:00:00","num":1,"sid":[4],"chnid":[1]})"),
         "\"status\": \"OK\""},
        {page_post("/4025", R"({"ch":1,"sid":4,"trancodingmode":1})"), "\"state\": 1"},
        {page_post("/4026", R"({"ch":1,"sid":4})"), "\"state\""},
        {page_post("/4010", R"({"id":1,"streamType":0,"streamFrom":0})"), "\"rtspAddr\""},
        {page_post("/4011", R"({"id":1,"streamType":0,"streamFrom":0})"), "OK"},
        {page_get("/4012"), "OK"},
        {page_get("/4018"), "\"rtspaddr\""},
        {page_get("/4021"), "\"upnp_extern_port\""},
        {page_get("/3004"), "\"status\": \"OK\""},
        {page_post("/3000", R"({"chnid":1})"), "\"brightness\": 128"},
        {page_post("/3001", R"({"id":1,"brightness":1,"contrast":1,"saturation":1})"), "OK"},
        {text_post("/3002", "1"), "\"ChannelId\": 1"},
        {text_post("/4014", "1"), "OK"},
        {text_post("/4015", "1"), "OK"},
        {text_post("/4016", "1"), "OK"},
        {text_post("/4017", "1"), "OK"},
        {text_post("/4024", "1"), "OK"},
    };
    ASSERT_TRUE(daemon.start());
    for (const auto &c : cases) {
        const CgiResult r = play(c.first);
        EXPECT_NE(std::string::npos, r.body().find(c.second)) << c.first.path_info << ": " << r.out;
    }
}

// The play time runs from where a session opened and stands while it is
// paused; a closed session is no longer timed.
TEST_F(DemoDefaults, PlayTimeOfAnOpenSession)
{
    ASSERT_TRUE(daemon.start());
    const CgiResult open = play(page_post("/4020", "{\"mask0\":1,\"mask1\":0,\"mask2\":0,\"mask3\":0,\"mask4\":0,"
                                                   "\"mask5\":0,\"mask6\":0,\"mask7\":0,"
                                                   "\"playTime\":\"2024-05-01 08:00:00\"}"));
    ASSERT_NE(std::string::npos, open.out.find("\"sessionId\": 100,")) << open.out;
    EXPECT_EQ("OK", play(page_post("/4004", R"({"num":1,"sid":[100]})")).body());
    const std::string paused = play(text_post("/4002", "100")).out;
    EXPECT_NE(std::string::npos, paused.find("\"curPlayTime\": \"2024-05-01 08:0")) << paused;
    EXPECT_EQ(paused, play(text_post("/4002", "100")).out);

    EXPECT_EQ("OK", play(page_post("/4003", R"({"close":1,"num":1,"sid":[100]})")).body());
    const std::string closed = play(text_post("/4002", "100")).out;
    EXPECT_NE(std::string::npos, closed.find("\"curPlayTime\"")) << closed;
    EXPECT_EQ(std::string::npos, closed.find("2024-05-01")) << closed;
}

// The image controls read back what was set, per channel.
TEST_F(DemoDefaults, ImageControlsReadBackTheirChange)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ("OK", play(page_post("/3001", R"({"id":1,"brightness":7,"contrast":8,"saturation":9})")).body());
    const std::string changed = play(page_post("/3000", R"({"chnid":1})")).body();
    EXPECT_NE(std::string::npos, changed.find("\"brightness\": 7, \"contrast\": 8, \"saturation\": 9")) << changed;
    EXPECT_NE(std::string::npos, play(page_post("/3000", R"({"chnid":2})")).body().find("\"brightness\": 128"));
}

} // namespace
