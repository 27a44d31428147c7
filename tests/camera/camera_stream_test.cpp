// Stream encoding: the page of one camera's streams and the two setters,
// checked on the records sent to the daemon.
#include "camera/camera.h"
#include "camera_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

using CameraStream = ScriptedPageTest;

stream_params_reply stream_reply(int id)
{
    stream_params_reply r;
    memset(&r, 0, sizeof r);
    r.id = id;
    const stream_resolution main_res[] = {{1920, 1080}, {1280, 720}, {704, 576}, {640, 360}};
    for (int i = 0; i < 4; ++i)
        r.main.res[i] = main_res[i];
    // A pair after the first zero one is not listed.
    r.main.res[5] = {320, 240};
    r.main.width = 800;
    r.main.height = 600;
    r.main.framerate = 25;
    r.main.bitrateCtrl = 1;
    r.sub.res[0] = {704, 576};
    r.sub.res[1] = {352, 288};
    r.sub.res[2] = {352, 288};
    r.sub.width = 352;
    r.sub.height = 288;
    r.subEnable = 1;
    r.ipc_type = 9;
    r.SmartStream = 2;
    r.thirdGop = 30;
    return r;
}

TEST_F(CameraStream, GetPrintsTheReplyWithTheSlotAndItsModel)
{
    camera c = make_slot(2, "10.0.0.2");
    c.camProtocol = 3;
    c.syncTime = 1;
    c.transmitProtocol = 2;
    snprintf(c.mac_addr, sizeof c.mac_addr, "00:11");
    db.record("camera", 2, c);
    db.record("osd", 2, make_osd(2, "Yard"));
    ipc_model m;
    memset(&m, 0, sizeof m);
    m.id = 3;
    m.protocol = 5;
    db.record("ipc_model", 3, m);
    const std::string reply = plain_json(
        run_with(DaemonScript().reply_record(REQ_GET_STREAM_PARAMS, stream_reply(2)),
                 page_post("/2009", R"({"chnid":2})")));
    EXPECT_EQ(
        R"({"stateCode":0,"id":2,"name":"Yard","subEnable":1,"audioEnable":0,"videoTypeEnable":0,)"
        R"("mainVideoType":0,"subVideoType":0,"ipc_type":9,"syncTime":1,"protocol":5,"managePort":80,)"
        R"("physicalport":0,"poechannel":0,"mac_addr":"00:11","transmitProtocol":2,"ddns":"","httpsPort":0,)"
        R"("mainStream":0,"subStream":0,"SupportSmartStream":0,"SmartStream":2,"SmartStreamLevel":0,)"
        R"("SubSupportSmartStream":0,"SubSmartStream":0,"SubSmartStreamLevel":0,)"
        R"("main":{"curRes":0,"res":[{"width":1920,"height":1080,"name":"1920*1080"},)"
        R"({"width":1280,"height":720,"name":"1280*720"},{"width":704,"height":576,"name":"704*576"},)"
        R"({"width":640,"height":360,"name":"640*360"}],"framerateMax":0,"framerateMin":0,"bitrateMax":0,)"
        R"("bitrateMin":0,"framerate":25,"bitrate":0,"iframeinterval":0,"iframeIntervalMin":0,)"
        R"("iframeIntervalMax":0,"bitrateCtrl":1},)"
        R"("sub":{"curRes":2,"res":[{"width":704,"height":576,"name":"704*576"},)"
        R"({"width":352,"height":288,"name":"352*288"},{"width":352,"height":288,"name":"352*288"}],)"
        R"("framerateMax":0,"framerateMin":0,"bitrateMax":0,"bitrateMin":0,"framerate":0,"bitrate":0,)"
        R"("iframeinterval":0,"iframeIntervalMin":0,"iframeIntervalMax":0,"bitrateCtrl":0},)"
        R"("mainGop":0,"subGop":0,"thirdGop":30})",
        reply);
}

TEST_F(CameraStream, GetAnswersAFailedCameraWithItsStateAlone)
{
    stream_params_reply r = stream_reply(1);
    r.stateCode = -3;
    EXPECT_EQ(R"({"stateCode":-3})",
              plain_json(run_with(DaemonScript().reply_record(REQ_GET_STREAM_PARAMS, r),
                                  page_post("/2009", R"({"chnid":1})"))));
}

TEST_F(CameraStream, GetTakesTheFirstSixteenChannelsOnly)
{
    ASSERT_TRUE(daemon.start());
    for (const char *body : {R"({"chnid":20})", R"({"chnid":16})", R"({"chnid":-1})", "{}", "", "chnid"})
        EXPECT_EQ(JSON_ERROR, run(page_post("/2009", body)).out) << body;
    EXPECT_NE(JSON_ERROR, run(page_post("/2009", R"({"chnid":15})")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(std::vector<int>{REQ_GET_STREAM_PARAMS}, journal_codes(j));
    EXPECT_EQ(int_bytes<int32_t>(15), j[0].payload);
}

// Every field of the setters' request, zero where a key is missing.
stream_params_req cleared_request(const char *channels)
{
    stream_params_req p;
    memset(&p, 0, sizeof p);
    snprintf(p.channels, sizeof p.channels, "%s", channels);
    p.reserved0 = -1;
    for (int32_t &r : p.reserved3)
        r = -1;
    return p;
}

std::string channel_text(std::initializer_list<int> on)
{
    std::string text(64, '0');
    for (int i : on)
        text[static_cast<size_t>(i)] = '1';
    return text;
}

const char kOneChannel[] =
    R"({"id":63,"transmitProtocol":2,"syncTime":1,"videoTypeEnable":3,"subEnable":1,"audioEnable":1,)"
    R"("fisheyeType":4,"mainVideoType":5,"mainResWidth":1920,"mainResHeight":1080,"mainFramerate":25,)"
    R"("mainBitrate":4096,"IframeInterval":50,"bitrateControl":6,"mainBitrateControl":99,)"
    R"("SmartStream":1,"SmartStreamLevel":2,"recordtype":7,"etframerate":8,"etIframeinterval":9,)"
    R"("etbitrate":10,"subVideoType":11,"subResWidth":640,"subResHeight":360,"subFramerate":12,)"
    R"("subBitrate":13,"subIframeInterval":14,"SubBitrateControl":15,"subBitrateControl":98,)"
    R"("SubSmartStream":16,"SubSmartStreamLevel":17})";

TEST_F(CameraStream, OneChannelKeepsTransportAndTimeSyncAndLogsTheAnswer)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(R"({"res":")" + channel_text({63}) + "\"}", plain_json(run(page_post("/2010", kOneChannel))));
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_SET_STREAM_PARAMS, REQ_LOG_WRITE}), journal_codes(j));
    stream_params_req p = cleared_request(channel_text({63}).c_str());
    p.transmitProtocol = -1;
    p.syncTime = -1;
    p.videoTypeEnable = 3;
    p.subEnable = 1;
    p.fisheyeType = 4;
    p.mainVideoType = 5;
    p.mainWidth = 1920;
    p.mainHeight = 1080;
    p.mainFramerate = 25;
    p.mainBitrate = 4096;
    p.mainIframeInterval = 50;
    p.mainBitrateControl = 6;
    p.SmartStream = 1;
    p.SmartStreamLevel = 2;
    p.recordtype = 7;
    p.etframerate = 8;
    p.etIframeinterval = 9;
    p.etbitrate = 10;
    p.subVideoType = 11;
    p.subWidth = 640;
    p.subHeight = 360;
    p.subFramerate = 12;
    p.subBitrate = 13;
    p.subIframeInterval = 14;
    p.subBitrateControl = 15;
    p.SubSmartStream = 16;
    p.SubSmartStreamLevel = 17;
    EXPECT_EQ(record_bytes(p), j[0].payload);
    const op_log_record rec = journal_record<op_log_record>(j[1]);
    EXPECT_EQ(4, rec.mainType);
    EXPECT_EQ(212, rec.subType);
    EXPECT_EQ(903, rec.parameter);
    EXPECT_EQ(64, rec.chanNo);
}

TEST_F(CameraStream, OneChannelTimeOutIsATextErrorWithoutLog)
{
    const CgiResult r = run_with(DaemonScript().silent(REQ_SET_STREAM_PARAMS), page_post("/2010", kOneChannel));
    EXPECT_EQ(TEXT_ERROR, r.out);
    EXPECT_EQ(std::vector<int>{REQ_SET_STREAM_PARAMS}, journal_codes(daemon.journal()));
}

TEST_F(CameraStream, OneChannelRefusesAnInvalidBodyWithoutAnswer)
{
    ASSERT_TRUE(daemon.start());
    const std::string ok = R"("mainFramerate":1,"mainBitrate":1,"subEnable":0,"audioEnable":1,"mainResWidth":0,"mainResHeight":0)";
    const std::vector<std::string> bodies = {
         std::string(""), std::string("id=1"), "{" + ok + "}", R"({"id":64,)" + ok + "}", R"({"id":-1,)" + ok + "}",
          R"({"id":1,"mainFramerate":-1,"mainBitrate":1,"subEnable":0,"audioEnable":1,"mainResWidth":0,"mainResHeight":0})",
          R"({"id":1,"mainFramerate":1,"mainBitrate":1,"audioEnable":1,"mainResWidth":0,"mainResHeight":0})",
          R"({"id":1,"mainFramerate":1,"mainBitrate":1,"subEnable":0,"audioEnable":2,"mainResWidth":0,"mainResHeight":0})",
          R"({"id":1,"mainFramerate":1,"mainBitrate":1,"subEnable":0,"audioEnable":1,"mainResHeight":0})"};
    for (const std::string &body : bodies)
        EXPECT_EQ("", run(page_post("/2010", body)).out) << body;
    EXPECT_EQ(R"({"res":")" + channel_text({0}) + "\"}", plain_json(run(page_post("/2010", R"({"id":0,)" + ok + "}"))));
    EXPECT_EQ((std::vector<int>{REQ_SET_STREAM_PARAMS, REQ_LOG_WRITE}), journal_codes(journal()));
}

TEST_F(CameraStream, SeveralChannelsSendTransportAndKeepTheRecordingFields)
{
    ASSERT_TRUE(daemon.start());
    std::string seventy = "[1";
    for (int i = 1; i < 70; ++i)
        seventy += i == 64 || i == 69 || i == 2 ? ",1" : ",0";
    seventy += "]";
    const std::string tail = std::string(kOneChannel + 1);
    EXPECT_EQ(R"({"res":")" + channel_text({1, 3}) + "\"}",
              plain_json(run(page_post("/2030", R"({"chans":[0,1,0,1],)" + tail))));
    EXPECT_EQ(R"({"res":")" + channel_text({0, 2}) + "\"}",
              plain_json(run(page_post("/2030", R"({"chans":)" + seventy + "}"))));
    for (const char *body : {"", R"({"id":1})", R"({"chans":3})"})
        EXPECT_EQ("", run(page_post("/2030", body)).out) << body;
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_SET_STREAM_PARAMS, REQ_SET_STREAM_PARAMS}), journal_codes(j));
    stream_params_req p = cleared_request(channel_text({1, 3}).c_str());
    p.transmitProtocol = 2;
    p.syncTime = 1;
    p.videoTypeEnable = 1;
    p.subEnable = 1;
    p.mainVideoType = 5;
    p.mainWidth = 1920;
    p.mainHeight = 1080;
    p.mainFramerate = 25;
    p.mainBitrate = 4096;
    p.mainIframeInterval = 50;
    p.mainBitrateControl = 99;
    p.SmartStream = 1;
    p.SmartStreamLevel = 2;
    p.recordtype = -1;
    p.etframerate = -1;
    p.etIframeinterval = -1;
    p.etbitrate = -1;
    p.subVideoType = 11;
    p.subWidth = 640;
    p.subHeight = 360;
    p.subFramerate = 12;
    p.subBitrate = 13;
    p.subIframeInterval = 14;
    p.subBitrateControl = 98;
    p.SubSmartStream = 16;
    p.SubSmartStreamLevel = 17;
    EXPECT_EQ(record_bytes(p), j[0].payload);
    stream_params_req bare = cleared_request(channel_text({0, 2}).c_str());
    bare.videoTypeEnable = 1;
    bare.recordtype = bare.etframerate = bare.etIframeinterval = bare.etbitrate = -1;
    EXPECT_EQ(record_bytes(bare), j[1].payload);
}

TEST_F(CameraStream, SeveralChannelsTimeOutIsAJsonError)
{
    EXPECT_EQ(JSON_ERROR, run_with(DaemonScript().silent(REQ_SET_STREAM_PARAMS),
                                   page_post("/2030", R"({"chans":[1]})")).out);
}

} // namespace
