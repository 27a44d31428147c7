// The live camera list, one stored slot and the camera names.
#include "camera_fixture.h"
#include "base/web_utils.h"
#include "camera/camera.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

camera_list_reply listed(int id, const char *ip)
{
    camera_list_reply r;
    memset(&r, 0, sizeof r);
    r.id = id;
    r.managePort = 80;
    r.state = 1;
    snprintf(r.ipAddr, sizeof r.ipAddr, "%s", ip);
    snprintf(r.vendor, sizeof r.vendor, "KX");
    snprintf(r.chipinfo, sizeof r.chipinfo, "C1");
    r.connectState = 2;
    return r;
}

const char kListed[] =
    R"("ipAddr":"10.0.0.5","managePort":80,"camProtocol":0,"vendor":"KX","sn":"","snReal":"",)"
    R"("mac":"","model":"","fwVersion":"","state":1,"mainRtspPort":0,"physicalport":0,"poechannel":0,)"
    R"("alarmin":0,"alarmout":0,"whiteLed":0,"ledAlarm":0,"ledManual":0,"minorid":0,"subState":0,)"
    R"("connectState":2,"ddns":"","chipinfo":"C1")";

using CameraList = PageTest;

TEST_F(CameraList, EveryReportedCameraIsEnabledAndNamedFromItsOsd)
{
    db.record("osd", 3, make_osd(3, "Door"));
    db.param("max_cameras", 16);
    std::vector<camera_list_reply> rows = {listed(3, "10.0.0.5"), listed(70, "10.0.0.5")};
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_CAMERA_LIST, record_bytes(rows))));
    // The stored slot 3 is not in use: the daemon's word counts.
    EXPECT_EQ(R"({"IPC":[{"id":3,"enable":1,"name":"Door",)" + std::string(kListed) +
                  R"(},{"id":70,"enable":1,"name":"",)" + kListed + R"(}],"maxIPCNums":16})",
              plain_json(run(page_get("/2007"))));
    EXPECT_EQ(std::vector<int>{REQ_GET_CAMERA_LIST}, journal_codes(journal()));
}
TEST_F(CameraList, AReplyShorterThanOneCameraIsAListOfNone)
{
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_CAMERA_LIST, Bytes(4, 0))));
    EXPECT_EQ(R"({"IPC":[],"maxIPCNums":32})", plain_json(run(page_get("/2001"))));
}

using CameraInfo = PageTest;

TEST_F(CameraInfo, PrintsTheSlotWithoutItsPasswords)
{
    camera c = make_slot(5, "10.0.0.7");
    c.camProtocol = 3;
    snprintf(c.userName, sizeof c.userName, "admin");
    snprintf(c.password, sizeof c.password, "secret");
    c.transmitProtocol = 2;
    c.mainRtspPort = 554;
    snprintf(c.mainSourcePath, sizeof c.mainSourcePath, "/live");
    c.enableSubStream = 1;
    snprintf(c.mainrtspurl, sizeof c.mainrtspurl, "rtsp://admin:secret@cam/live");
    snprintf(c.subrtspurl, sizeof c.subrtspurl, "rtsp://cam:554/sub?user=a:b@c");
    snprintf(c.mac_addr, sizeof c.mac_addr, "00:11");
    c.httpsPort = 443;
    db.record("camera", 5, c);
    db.record("osd", 5, make_osd(5, "Hall"));
    ipc_model m;
    memset(&m, 0, sizeof m);
    m.id = 3;
    m.protocol = 9;
    db.record("ipc_model", 3, m);
    EXPECT_EQ(R"({"id":5,"name":"Hall","ipAddr":"10.0.0.7","managePort":80,"protocol":9,"model":3,)"
              R"("userName":"admin","password":"","transmitProtocol":2,"mainRtspPort":554,)"
              R"("mainSourcePath":"\/live","subRtspEnable":1,"subRtspPort":0,"subSourcePath":"",)"
              R"("syncTime":0,"mainRtspUrl":"rtsp:\/\/admin:@cam\/live",)"
              R"("subRtspUrl":"rtsp:\/\/cam:@c","physicalport":0,"poechannel":0,)"
              R"("mac_addr":"00:11","minorid":0,"ddns":"","httpsPort":443})",
              plain_json(run(page_post("/2000", R"({"chnid":5})"))));
}

TEST_F(CameraInfo, ServesChannelsZeroToFifteen)
{
    struct Case {
        const char *body;
        bool served;
    } cases[] = {
        {R"({"chnid":0})", true},   {R"({"chnid":15})", true}, {R"({"chnid":16})", false},
        {R"({"chnid":-1})", false}, {R"({})", false},          {"chnid=1", false},
    };
    for (const Case &c : cases) {
        CgiResult r = run(page_post("/2000", c.body));
        if (c.served) {
            EXPECT_NE(std::string::npos, r.out.find("\"protocol\": 0,")) << c.body << r.out;
        } else {
            EXPECT_EQ(JSON_ERROR, r.out) << c.body;
        }
    }
}

TEST(RtspUrl, PasswordOfTheUserInfoIsRemoved)
{
    struct Case {
        const char *url, *shown;
    } cases[] = {
        {"rtsp://admin:secret@cam/live", "rtsp://admin:@cam/live"},
        {"rtsp://admin:p@ss@cam:554/live", "rtsp://admin:@cam:554/live"},
        {"rtsp://admin@cam/live", "rtsp://admin@cam/live"},
        {"rtsp://cam:554/live?u=a:b@c", "rtsp://cam:@c"},   // hides too much, never too little
        {"rtsp://a:b@cam", "rtsp://a:@cam"},
        {"rtsp://admin:pa/ss@10.0.0.5/live", "rtsp://admin:@10.0.0.5/live"},
        {"rtsp://admin:pa?ss@10.0.0.5/live", "rtsp://admin:@10.0.0.5/live"},
        {"rtsp://admin:pa#ss@10.0.0.5/live", "rtsp://admin:@10.0.0.5/live"},
        {"rtsp://admin:p:a@s/s@10.0.0.5:554/live?x=1", "rtsp://admin:@10.0.0.5:554/live?x=1"},
        {"rtsp://admin:@cam/live", "rtsp://admin:@cam/live"},
        {"rtsp://:secret@cam/live", "rtsp://:@cam/live"},
        {"rtsp://cam:554/live", "rtsp://cam:554/live"},
        {"rtsp://cam/a@b", "rtsp://cam/a@b"},
        {"cam/live", "cam/live"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.shown, url_without_password(c.url)) << c.url;
}

using CameraNames = BareRootPageTest;

TEST_F(CameraNames, ListsMaxCamerasChannelsEachWithItsOwnName)
{
    db.record("osd", 0, make_osd(0, "Door"));
    db.record("osd", 2, make_osd(2, "Yard"));
    db.param("max_cameras", 4);
    EXPECT_EQ(R"({"IPC":[{"id":0,"name":"Door"},{"id":1,"name":""},{"id":2,"name":"Yard"},)"
              R"({"id":3,"name":""}]})",
              plain_json(run(page_get("/2012"))));
    db.param("max_cameras", 1000);
    const std::string all = plain_json(run(page_get("/2012")));
    EXPECT_NE(std::string::npos, all.find(R"({"id":63,"name":""}]})")) << all;
    db.param("max_cameras", -3);
    EXPECT_EQ(R"({"IPC":[]})", plain_json(run(page_get("/2012"))));
}

} // namespace
