// Camera search, address changes (one camera and a batch) and login tests:
// the records sent to the daemon and the answers made of its replies.
#include "camera/camera.h"
#include "camera_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

camera_search_reply found(const char *ip, const char *name)
{
    camera_search_reply r;
    memset(&r, 0, sizeof r);
    snprintf(r.ipAddr, sizeof r.ipAddr, "%s", ip);
    snprintf(r.macAddr, sizeof r.macAddr, "m1");
    r.managePort = 80;
    r.modelId = 7;
    snprintf(r.netif, sizeof r.netif, "eth0");
    r.active_status = 1;
    snprintf(r.name, sizeof r.name, "%s", name);
    snprintf(r.snReal, sizeof r.snReal, "S1");
    return r;
}

const char kModifyIp[] = R"({"macAddr":"00:11:22:33:44:55","oldIpcAddr":"10.0.0.2","newIpcAddr":"10.0.0.3",)"
                         R"("netmask":"255.0.0.0","gateway":"10.0.0.1","primaryDNS":"8.8.8.8","port":65536,)"
                         R"("username":"admin","password":"pw","protocol":7,"netif":"eth0:1"})";

std::string modify_ip_body(const std::string &key, const std::string &value)
{
    std::string body = kModifyIp;
    const size_t at = body.find("\"" + key + "\":");
    const size_t start = at + key.size() + 3;
    const size_t end = body.find_first_of(",}", start);
    return body.substr(0, start) + value + body.substr(end);
}

using CameraSearch = ScriptedPageTest;

TEST_F(CameraSearch, ListsFoundCamerasAndHidesNamesThatAreNotAscii)
{
    std::vector<camera_search_reply> rows = {found("10.0.0.2", "Door"), found("10.0.0.3", "T\xc3\xbcr")};
    const std::string fields = R"("managePort":80,"protocol":0,"macAddr":"m1","vendor":"","sn":"",)"
                               R"("fwVersion":"","model":"","modelId":7,"netmask":"","dns":"","gateway":"",)"
                               R"("netif":"eth0","active_status":1,)";
    EXPECT_EQ(R"({"resultString":"OK","IPC":[{"ipAddr":"10.0.0.2",)" + fields +
                  R"("name":"Door","snReal":"S1"},{"ipAddr":"10.0.0.3",)" + fields +
                  R"("name":"","snReal":"S1"}]})",
              plain_json(run_with(DaemonScript().reply(REQ_SEARCH_CAMERAS, record_bytes(rows)),
                                  page_post("/2006", R"({"protocol":7})"))));
    std::vector<JournalEntry> j = daemon.journal();
    ASSERT_EQ(std::vector<int>{REQ_SEARCH_CAMERAS}, journal_codes(j));
    EXPECT_EQ(int_bytes<int32_t>(7), j[0].payload);
    // Less than one camera: none found.
    EXPECT_EQ(R"({"resultString":"NO","IPC":[]})",
              plain_json(run_with(DaemonScript().reply(REQ_SEARCH_CAMERAS, Bytes(759, 0)),
                                  page_post("/2006", R"({"protocol":0})"))));
    const size_t before = daemon.journal().size();
    ASSERT_TRUE(daemon.start());
    for (const char *body : {R"({"protocol":8})", R"({"protocol":-1})", "{}", "protocol=1"})
        EXPECT_EQ("", run(page_post("/2006", body)).out) << body;
    EXPECT_EQ(before, journal().size()) << "refused bodies send nothing";
}

TEST_F(CameraSearch, AddressChangeSendsTheBodysFieldsWithinTheirLimits)
{
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_SET_CAMERA_IP, int_bytes<int32_t>(0))));
    EXPECT_EQ(R"({"resultString":"OK"})", plain_json(run(page_post("/2011", kModifyIp))));
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(1u, j.size());
    camera_ip_req want;
    memset(&want, 0, sizeof want);
    snprintf(want.macAddr, sizeof want.macAddr, "00:11:22:33:44:55");
    snprintf(want.oldIpcAddr, sizeof want.oldIpcAddr, "10.0.0.2");
    snprintf(want.newIpcAddr, sizeof want.newIpcAddr, "10.0.0.3");
    snprintf(want.netmask, sizeof want.netmask, "255.0.0.0");
    snprintf(want.gateway, sizeof want.gateway, "10.0.0.1");
    snprintf(want.primaryDNS, sizeof want.primaryDNS, "8.8.8.8");
    want.port = 65536;
    snprintf(want.username, sizeof want.username, "admin");
    snprintf(want.password, sizeof want.password, "pw");
    want.protocol = 7;
    snprintf(want.netif, sizeof want.netif, "eth0:");
    EXPECT_EQ(record_bytes(want), j[0].payload);
}

TEST_F(CameraSearch, AddressChangeRefusesBadBodiesAndNamesEachResult)
{
    struct Case {
        int result;
        const char *text;
    } cases[] = {
        {1, "NETWORK_ERR"}, {2, "INVALID_USER"}, {3, "UNKNOWN_ERR"}, {4, "PROTO_NOT_SUPPORT"},
        {9, "ERROR"},       {-1, "ERROR"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(std::string(R"({"resultString":")") + c.text + "\"}",
                  plain_json(run_with(DaemonScript().reply(REQ_SET_CAMERA_IP, int_bytes<int32_t>(c.result)),
                                      page_post("/2011", kModifyIp))));
    const size_t before = daemon.journal().size();
    ASSERT_TRUE(daemon.start());
    for (const std::string &body : {modify_ip_body("port", "65537"), modify_ip_body("port", "-1"),
                                    modify_ip_body("protocol", "8"), std::string(R"({"port":80,"protocol":0})")})
        EXPECT_EQ("", run(page_post("/2011", body)).out) << body;
    EXPECT_EQ(before, journal().size()) << "refused bodies send nothing";
}

TEST_F(CameraSearch, BatchSendsEachListedCameraThenReportsTheResults)
{
    ASSERT_TRUE(daemon.start());
    const std::string body = R"({"cnt":5,"oIPCAddr":[{"macAddr":"aa","channelId":3,"modifynum":2,"port":80},)"
                             R"({"macAddr":"bb"},{"macAddr":"cc","password":")" + std::string(40, 'p') + R"("}]})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2032", body)).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2032", R"({"cnt":1,"oIPCAddr":[{"macAddr":"dd"},{"macAddr":"ee"}]})")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2032", R"({"oIPCAddr":[{"macAddr":"ff"}]})")).out);
    EXPECT_EQ(R"({"IPC":[{"mac":"aa","result":0},{"mac":"bb","result":0},{"mac":"cc","result":0},)"
              R"({"mac":"dd","result":0}]})",
              plain_json(run(page_get("/2033"))));
    std::vector<JournalEntry> batch = sent(journal(), REQ_BATCH_SET_CAMERA_IP);
    ASSERT_EQ(4u, batch.size());
    const camera_ip_batch_req first = journal_record<camera_ip_batch_req>(batch[0]);
    EXPECT_EQ(3, first.channelId);
    EXPECT_EQ(2, first.modifynum);
    EXPECT_EQ(80, first.ip.port);
    EXPECT_EQ(std::string(32, 'p'), journal_record<camera_ip_batch_req>(batch[2]).ip.password);
}

TEST_F(CameraSearch, BatchResultPrintsAtMostSixtyFourEntries)
{
    camera_ip_batch_result r;
    memset(&r, 0, sizeof r);
    r.count = 1000;
    for (int i = 0; i < CAMERA_IP_RESULTS; ++i) {
        memset(r.entry[i].mac, 'a' + i % 26, sizeof r.entry[i].mac);   // no NUL
        r.entry[i].result = i;
    }
    camera_ip_batch_result negative = r;
    negative.count = -5;
    const std::string all =
        plain_json(run_with(DaemonScript().reply_record(REQ_GET_BATCH_IP_RESULT, r), page_get("/2033")));
    EXPECT_NE(std::string::npos, all.find(R"({"mac":")" + std::string(48, 'l') + R"(","result":63}]})")) << all;
    EXPECT_EQ(R"({"IPC":[]})",
              plain_json(run_with(DaemonScript().reply_record(REQ_GET_BATCH_IP_RESULT, negative), page_get("/2033"))));
}

const char kTest[] = R"({"ipAddr":"10.0.0.9","managePort":0,"userName":"admin","password":"pw","camProtocol":2})";

TEST_F(CameraSearch, LoginTestsSendTheCameraAndRaiseThePortTestsPort)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2014", kTest)).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2015", kTest)).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_TEST_CAMERA, REQ_TEST_CAMERA_PORT}), journal_codes(j));
    camera_test_req test;
    memset(&test, 0, sizeof test);
    snprintf(test.ipAddr, sizeof test.ipAddr, "10.0.0.9");
    snprintf(test.userName, sizeof test.userName, "admin");
    snprintf(test.password, sizeof test.password, "pw");
    test.camProtocol = 2;
    EXPECT_EQ(record_bytes(test), j[0].payload);
    camera_test_port_req port;
    memset(&port, 0, sizeof port);
    snprintf(port.ipAddr, sizeof port.ipAddr, "10.0.0.9");
    port.managePort = 80;
    snprintf(port.userName, sizeof port.userName, "admin");
    snprintf(port.password, sizeof port.password, "pw");
    port.camProtocol = 2;
    EXPECT_EQ(record_bytes(port), j[1].payload);
}

TEST_F(CameraSearch, LoginTestAnswersByTheDaemonsResult)
{
    struct Case {
        int result;
        const char *text;
    } cases[] = {
        {0, "OK"}, {4, "OK"}, {1, "NETWORKERROR"}, {2, "USERERROR"}, {5, "BANDWIDTHERROR"}, {3, "UNKOWNERROR"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(std::string(TEXT_HEADER) + c.text,
                  run_with(DaemonScript().reply(REQ_TEST_CAMERA_PORT, int_bytes<int32_t>(c.result)),
                           page_post("/2015", kTest))
                      .out)
            << c.result;
    const size_t before = daemon.journal().size();
    ASSERT_TRUE(daemon.start());
    for (const char *body : {R"({"ipAddr":"","managePort":80,"camProtocol":0})",
                             R"({"ipAddr":"x","managePort":-1,"camProtocol":0})",
                             R"({"ipAddr":"x","managePort":80,"camProtocol":8})", R"({"ipAddr":"x","camProtocol":0})"})
        EXPECT_EQ("", run(page_post("/2014", body)).out) << body;
    EXPECT_EQ(before, journal().size()) << "refused bodies send nothing";
}

} // namespace
