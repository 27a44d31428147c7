// Camera firmware upgrades: the masks and texts sent to the daemon, and the
// progress as the pages print it.
#include "camera/camera.h"
#include "camera_fixture.h"
#include "camera_upgrade_records.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

using CameraUpgrade = ScriptedPageTest;

ipc_upgrade_status_reply status_reply(uint64_t mask, std::initializer_list<std::pair<int, int>> status)
{
    ipc_upgrade_status_reply r;
    memset(&r, 0, sizeof r);
    r.channel_mask = mask;
    for (const auto &s : status)
        r.status[s.first] = s.second;
    return r;
}

TEST_F(CameraUpgrade, FromTheFileReadsTheFirstSixteenMaskPositions)
{
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_UPGRADE_IPC_FROM_FILE, int32_t{-3})));
    const std::string chn = "1001" + std::string(16, '0') + "1";
    EXPECT_EQ(R"({"res":-3})", plain_json(run(page_post("/2078", R"({"chnMask":")" + chn +
                                                                      R"(","resetMask":"0001","fileSize":4096})"))));
    for (const char *body : {"", "chnMask=1"})
        EXPECT_EQ(JSON_ERROR, run(page_post("/2078", body)).out) << body;
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(std::vector<int>{REQ_UPGRADE_IPC_FROM_FILE}, journal_codes(j));
    ipc_upgrade_file_req p;
    memset(&p, 0, sizeof p);
    p.channel_mask = 9;
    p.keep_mask = ~uint64_t{8};
    p.fileSize = 4096;
    EXPECT_EQ(record_bytes(p), j[0].payload);
}

TEST_F(CameraUpgrade, StatusListsTheChannelsInTheUpgrade)
{
    struct Case {
        ipc_upgrade_status_reply reply;
        std::string text;
    } cases[] = {
        {status_reply(5, {{0, 100}, {2, 40}, {1, 77}}),
         "chnid=5\r\nstatus0=100\r\nstatus2=40\r\nchnMask=1010000000000000\r\n"},
        // The whole mask as a signed number; channels past 15 have no status.
        {status_reply(~uint64_t{0} ^ 0xfffe, {{0, 1}}),
         "chnid=-65535\r\nstatus0=1\r\nchnMask=1000000000000000\r\n"},
        {status_reply(0, {}), "chnid=0\r\nchnMask=0000000000000000\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TEXT_HEADER + c.text,
                  run_with(DaemonScript().reply_record(REQ_GET_IPC_UPGRADE_STATUS, c.reply), page_get("/2079")).out);
}

TEST_F(CameraUpgrade, FromAUrlUpgradesTheListedChannels)
{
    const std::string url = "http://fw.example/" + std::string(200, 'u');
    EXPECT_EQ(R"({"chnid":6,"status":[10,20],"chnMask":"0110000000000000"})",
              plain_json(run_with(
                  DaemonScript().reply_record(REQ_UPGRADE_IPC_FROM_URL, status_reply(6, {{1, 10}, {2, 20}, {3, 30}})),
                  page_post("/2080", R"({"chnAry":[1,70,-1,40],"reset":-2,"url":")" + url + R"("})"))));
    ipc_upgrade_url_req p;
    memset(&p, 0, sizeof p);
    p.channel_mask = 2ull | (1ull << 40);
    p.reset = -2;
    memcpy(p.url, url.data(), 127);
    snprintf(p.path, sizeof p.path, "/dev/shm/updateIPCFM.bin");
    EXPECT_EQ(record_bytes(p), daemon.journal().at(0).payload);
    EXPECT_EQ(JSON_ERROR, run(page_post("/2080", "")).out);
}

TEST_F(CameraUpgrade, StopAndAcknowledge)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ("", run(page_post("/2081", R"({"stop":1})")).out);
    EXPECT_EQ("", run(page_post("/2081", "{}")).out);
    EXPECT_EQ("", run(page_post("/2081", "")).out);
    EXPECT_EQ(TEXT_HEADER "CGI SUCCESS", run(page_post("/2082", "{}")).out);
    EXPECT_EQ(TEXT_HEADER "CGI ERROR", run(page_post("/2082", "")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_STOP_IPC_UPGRADE, REQ_STOP_IPC_UPGRADE}), journal_codes(j));
    EXPECT_EQ(int_bytes<int32_t>(1), j[0].payload);
    EXPECT_EQ(int_bytes<int32_t>(0), j[1].payload);
}

} // namespace
