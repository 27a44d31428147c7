// Image values (/3000), setting (/3001) and resetting them (/3002), and the
// channel notices (/4014-/4017, /4024).
#include "playback_fixture.h"

#include <gtest/gtest.h>

namespace {

TEST(ImagePercent, RoundsHalfUp)
{
    const std::pair<int, int> cases[] = {{128, 50}, {255, 100}, {2, 1}, {1, 0}, {0, 0}, {51, 20}, {127, 50}};
    for (const auto &c : cases)
        EXPECT_EQ(c.second, image_value_to_percent(c.first)) << c.first;
}

using Image = PlaybackTest;

TEST_F(Image, ValuesOfAChannel)
{
    image_param_reply values;
    memset(&values, 0, sizeof values);
    values.reserved = 99;
    values.brightness = 1;
    values.contrast = 2;
    values.saturation = 3;
    values.Sharpness = 4;
    values.NoiseReduction = 5;
    values.i2ddnr = 6;
    values.supportLpr = 7;
    values.isNtPlatform = 8;
    values.isPanoramaStitch = 9;
    image_param_reply failed = values;
    failed.status = -1;
    struct Case {
        image_param_reply reply;
        std::string page;
    } cases[] = {
        {values, JSON_HEADER "{ \"status\": \"OK\", \"brightness\": 1, \"contrast\": 2, \"saturation\": 3, "
                             "\"Sharpness\": 4, \"NoiseReduction\": 5, \"i2ddnr\": 6, \"supportLpr\": 7, "
                             "\"isNtPlatform\": 8, \"isPanoramaStitch\": 9 }"},
        {failed, JSON_HEADER "{ \"status\": \"ERROR\" }"},
    };
    for (const Case &c : cases) {
        auto [r, j] = exchange(page_post("/3000", R"({"chnid":15})"),
                               DaemonScript().reply_record(REQ_GET_IMAGE_PARAM, c.reply));
        EXPECT_EQ(c.page, r.out);
        ASSERT_EQ(1u, j.size());
        EXPECT_EQ(record_bytes(int32_t(15)), j[0].payload);
    }
    for (const char *body : {R"({"chnid":16})", R"({"chnid":-1})", R"({"id":1})", "chnid=1"}) {
        auto [r, j] = exchange(page_post("/3000", body));
        EXPECT_EQ("", r.out) << body;
        EXPECT_TRUE(j.empty()) << body;
    }
}

TEST_F(Image, SetSendsTheValuesAndLogsThemInPercent)
{
    auto [r, j] = exchange(page_post(
        "/3001", R"({"id":4,"brightness":128,"contrast":255,"saturation":2,"Sharpness":999,"NoiseReduction":1,"i2ddnr":3})"));
    EXPECT_EQ(TEXT_HEADER "OK", r.out);
    ASSERT_EQ((std::vector<std::string>{"1205", "3485:217/900"}), sent_codes(j));
    EXPECT_EQ(record_bytes(image_param_req{4, 128, 255, 2, 999, 1, 3}), j[0].payload);
    const op_log_record log = journal_record<op_log_record>(j[1]);
    EXPECT_EQ(5, log.chanNo);
    ASSERT_EQ(20, log.size);
    image_log_detail detail;
    memcpy(&detail, log.detail, sizeof detail);
    EXPECT_EQ(50, detail.brightness);
    EXPECT_EQ(100, detail.contrast);
    EXPECT_EQ(1, detail.saturation);
    EXPECT_EQ(392, detail.Sharpness);   // not range-checked
    EXPECT_EQ(0, detail.NoiseReduction);
}

TEST_F(Image, SetRefusesValuesOutOfRange)
{
    ASSERT_TRUE(daemon.start());
    const char *cases[] = {
        R"({"id":4,"brightness":256,"contrast":1,"saturation":1})",
        R"({"id":4,"brightness":1,"contrast":-1,"saturation":1})",
        R"({"id":4,"brightness":1,"contrast":1})",
        R"({"id":16,"brightness":1,"contrast":1,"saturation":1})",
        R"({"brightness":1,"contrast":1,"saturation":1})",
        "id=4",
    };
    for (const char *body : cases)
        EXPECT_EQ("", play(page_post("/3001", body)).out) << body;
    EXPECT_TRUE(journal().empty());
}

TEST_F(Image, ResetSendsTheMiddleValuesWithoutLog)
{
    auto [r, j] = exchange(text_post("/3002", "3"));
    EXPECT_EQ(JSON_HEADER "{ \"ChannelId\": 3, \"Brightness\": 128, \"Contrast\": 128, \"Saturation\": 128, "
                          "\"Sharpness\": 128, \"NoiseReduction\": 128 }",
              r.out);
    ASSERT_EQ((std::vector<int>{REQ_SET_IMAGE_PARAM}), journal_codes(j));
    EXPECT_EQ(record_bytes(image_param_req{3, 128, 128, 128, 128, 128, 0}), j[0].payload);
}

using Notices = PlaybackTest;

TEST_F(Notices, LogTheirChannelOrOnlyAcknowledge)
{
    struct Case {
        const char *path;
        std::vector<std::string> sent;
    } cases[] = {
        {"/4024", {"3485:208/900"}},
        {"/4014", {"3485:205/900"}},
        {"/4015", {}},
        {"/4016", {}},
        {"/4017", {"3485:227/900"}},
    };
    for (const Case &c : cases) {
        auto [r, j] = exchange(text_post(c.path, "3"));
        EXPECT_EQ(TEXT_HEADER "OK", r.out) << c.path;
        ASSERT_EQ(c.sent, sent_codes(j)) << c.path;
        for (const op_log_record &log : log_entries(j))
            EXPECT_EQ(4, log.chanNo) << c.path;
    }
}

// Garbage read as 0 would log channel 1.
TEST_F(Notices, ChannelMustBeAWholeNumberBelowSixteen)
{
    ASSERT_TRUE(daemon.start());
    for (const char *path : {"/4024", "/4014", "/4015", "/4016", "/4017", "/3002"})
        for (const char *body : {"16", "-1", "x", "3x", ""})
            EXPECT_EQ("", play(text_post(path, body)).out) << path << " '" << body << "'";
    EXPECT_TRUE(journal().empty());
}

TEST_F(Notices, RemoteUserNoticeNamesTheWebServersUser)
{
    struct Case {
        const char *remote_user;
        std::string logged;
    } cases[] = {
        {"webop", "webop"},
        {"", "admin"},   // no authentication of its own: the session's user
        {nullptr, "admin"},
        {"a-very-long-remote-user-name-that-runs-past-sixty-three-characters-of-the-field",
         std::string("a-very-long-remote-user-name-that-runs-past-sixty-three-characters-of-the-field").substr(0, 63)},
    };
    for (const Case &c : cases) {
        CgiRequest req = text_post("/4017", "0");
        if (c.remote_user)
            req.env.emplace_back("REMOTE_USER", c.remote_user);
        auto [r, j] = exchange(req);
        ASSERT_EQ(1u, j.size());
        const op_log_record log = journal_record<op_log_record>(j[0]);
        EXPECT_EQ(c.logged, log.user);
        EXPECT_EQ(1, log.chanNo);
    }
}

} // namespace
