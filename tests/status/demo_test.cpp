// The status pages against the daemon substitute's built-in answers, as the
// local demo runs them.
#include "status_fixture.h"

#include <string>

namespace {

using Demo = PageTest;

TEST_F(Demo, EveryStatusPageAnswers)
{
    // The camera pages print the address from this stored row, so it has to exist before they are
    // asked.
    db.record("camera", 0, stored_camera_row(0, "192.168.1.64"));
    ASSERT_TRUE(daemon.start());
    // Only the start of each answer is fixed, which leaves the remaining members free to vary. The
    // disk figures agree with each other: 1192644 free and 715085 used make 1907729 in total.
    const struct {
        const char *path;
        std::string answer;   // the start of the answer
    } cases[] = {
        {"/8000", JSON_HEADER "{ \"netif\": [ { \"ifname\": \"eth0\", \"id\": 0, \"state\": 1,"},
        {"/8001", JSON_HEADER "{ \"netif\": [ { \"id\": 0, \"ifname\": \"eth0\", \"RxSpeed\": 2048,"},
        {"/8002", JSON_HEADER "{ \"IPC\": [ { \"id\": 0, \"name\": \"CH1\", \"enable\": 1, \"ipAddr\": "
                              "\"192.168.1.64\", \"recordOn\": 1,"},
        {"/8003", JSON_HEADER "{ \"cameras\": [ { \"id\": 0, \"name\": \"CH1\", \"ipAddr\": \"192.168.1.64\", "
                              "\"videolossOn\": 0, \"motionOn\": 1,"},
        {"/8004", ""},
        {"/8008", JSON_HEADER "{ \"total\": 1907729, \"free\": 1192644, \"used\": 715085 }"},
        {"/8009", JSON_HEADER "{ \"support\": \"11000"},
        {"/8010", JSON_HEADER "{ \"channel\": [ \"\","},
        {"/8011", JSON_HEADER "[ { \"userName\": \"admin\", \"userLevel\": 0, \"ipaddr\": \"127.0.0.1\","},
    };
    for (const auto &c : cases) {
        const std::string out = run(page_get(c.path)).out;
        // The output is cut to the length of the expected start before the comparison, and the
        // message prints it whole.
        EXPECT_EQ(c.answer, out.substr(0, c.answer.size())) << c.path << ": " << out;
    }
}

} // namespace
