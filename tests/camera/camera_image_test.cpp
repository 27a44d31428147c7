// Image enhancement and display: the pages' JSON from the camera's blocks,
// and the blocks the setters send in both body formats.
#include "camera/camera.h"
#include "camera_fixture.h"
#include "camera_image_records.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

using CameraImage = ScriptedPageTest;

std::vector<int32_t> channel_list(std::initializer_list<int32_t> first)
{
    std::vector<int32_t> list(first);
    list.resize(IMAGE_CHANNEL_LIST, -1);
    return list;
}

TEST_F(CameraImage, EnhancementGetShowsTheBlockWithItsReadNames)
{
    image_enhancement_reply r;
    memset(&r, 0, sizeof r);
    r.id = 3;
    r.block.whiteblance = 2;
    r.block.exposemode = 5;
    // A region of 64 characters runs on into the next 4 bytes.
    memset(r.block.exposeregion, 'r', sizeof r.block.exposeregion);
    memcpy(&r.block.modelType, "QRS", 4);
    r.block.imageschemode = 6;
    r.block.dismode = 7;
    r.block.aflevel = 8;
    r.block.hlclevel = 9;
    r.block.exposurectrl = 10;
    snprintf(r.block.sdkversion, sizeof r.block.sdkversion, "v2");
    r.block.reduceVideoStuttering = 11;
    const std::string out =
        plain_json(run_with(DaemonScript().reply_record(REQ_GET_IMAGE_ENHANCEMENT, r),
                            page_post("/2019", R"({"id":3})")));
    EXPECT_EQ(R"({"id":3,"smartir":0,"whiteblance":2,"focusmode":0,"antiblurry":0,"wdrenable":0,)"
              R"("wdrlevel":0,"wdrstarthour":0,"wdrstartminute":0,"wdrstophour":0,"wdrstopminute":0,)"
              R"("regiontype":0,"hlcmode":0,"exclude":0,"exposemode":5,"exposeregion":")" +
                  std::string(64, 'r') +
                  R"(QRS","imageschemode":6,"hlcday":0,"hlcnight":0,"redgain":0,"bluegain":0,)"
                  R"("defogmode":0,"defoglevel":0,"dismode":7,"exposetime":0,"exposegain":0,)"
                  R"("wdraflevel":8,"exposurectrl":10,"hlclevel":9,"enblur":0,"deblur":0,)"
                  R"("sdkversion":"v2","lensType":0,"reduceVideoStuttering":11})",
              out);
    EXPECT_EQ(std::vector<int>{REQ_GET_IMAGE_ENHANCEMENT}, journal_codes(daemon.journal()));
    EXPECT_EQ(int_bytes<int32_t>(3), daemon.journal()[0].payload);
}

TEST_F(CameraImage, ATextThatFillsItsFieldPrintsWhole)
{
    // No NUL ends them: the text runs to the end of its field, no further.
    image_enhancement_reply e;
    memset(&e, 0, sizeof e);
    memset(e.block.exposeregion, 'r', sizeof e.block.exposeregion);
    memcpy(&e.block.modelType, "QRST", 4);
    e.block.imageschemode = 0x41414141;
    const std::string enhancement =
        plain_json(run_with(DaemonScript().reply_record(REQ_GET_IMAGE_ENHANCEMENT, e),
                            page_post("/2019", R"({"id":0})")));
    EXPECT_NE(std::string::npos,
              enhancement.find(R"("exposeregion":")" + std::string(64, 'r') + R"(QRST",)"))
        << enhancement;
    image_display_reply d;
    memset(&d, 0, sizeof d);
    memset(d.block.sensortype, 's', sizeof d.block.sensortype);
    memset(d.block.productmodel, 'p', sizeof d.block.productmodel - 1);
    const std::string display = plain_json(
        run_with(DaemonScript().reply_record(REQ_GET_IMAGE_DISPLAY, d), page_post("/2021", "{}")));
    EXPECT_NE(std::string::npos, display.find(R"("sensortype":")" + std::string(16, 's') + R"(",)"))
        << display;
}

TEST_F(CameraImage, EnhancementSetSendsTheFlatBlockWithoutWaiting)
{
    ASSERT_TRUE(daemon.start());
    std::string seventy = "[5,9";
    for (int i = 2; i < 70; ++i)
        seventy += "," + std::to_string(i + 100);
    seventy += "]";
    const std::string body = R"({"type":0,"channel":[5,9],"smartir":1,"whiteblance":2,"aflevel":3,)"
                             R"("wdraflevel":99,"dismode":98,"exposurectrl":97,"sdkversion":"x",)"
                             R"("modelType":4,"exposeregion":")" +
                             std::string(70, 'e') + R"(","reduceVideoStuttering":5})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2020", body)).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2020", R"({"channel":)" + seventy + "}")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_SET_IMAGE_ENHANCEMENT, REQ_SET_IMAGE_ENHANCEMENT}), journal_codes(j));
    image_enhancement_req p;
    memset(&p, 0, sizeof p);
    const std::vector<int32_t> list = channel_list({5, 9});
    std::copy(list.begin(), list.end(), p.channel_list);
    p.block.flat.smartir = 1;
    p.block.flat.whiteblance = 2;
    p.block.flat.aflevel = 3;
    p.block.flat.modelType = 4;
    memset(p.block.flat.exposeregion, 'e', 63);
    p.block.flat.reduceVideoStuttering = 5;
    EXPECT_EQ(record_bytes(p), j[0].payload);
    const image_enhancement_req all = journal_record<image_enhancement_req>(j[1]);
    EXPECT_EQ(5, all.channel_list[0]);
    EXPECT_EQ(163, all.channel_list[63]);
}

TEST_F(CameraImage, SettersTakeTheFirstSceneOfNewerCameras)
{
    ASSERT_TRUE(daemon.start());
    const char scene[] = R"("scenes":[{"irBalanceMode":1,"blcRegionArea":"0123456789012345678901234567890123",)"
                         R"("hlcLevel":7,"powerlineFreq":50,"imageRotation":3},{"irBalanceMode":9}])";
    // Any type but 0 is a scene for the enhancement; the display knows 1 only.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/2020", std::string(R"({"type":2,"channel":[1],)") + scene + "}")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2022", std::string(R"({"id":4,"type":1,)") + scene + "}")).out);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/2022", std::string(R"({"id":4,"type":2,"colorkiller":1,)") + scene + "}")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_SET_IMAGE_ENHANCEMENT, REQ_SET_IMAGE_DISPLAY, REQ_SET_IMAGE_DISPLAY}),
              journal_codes(j));
    image_enhancement_req e;
    memset(&e, 0, sizeof e);
    const std::vector<int32_t> list = channel_list({1});
    std::copy(list.begin(), list.end(), e.channel_list);
    e.type = 2;
    e.block.scene.irBalanceMode = 1;
    snprintf(e.block.scene.blcRegionArea, sizeof e.block.scene.blcRegionArea, "%.31s",
             "0123456789012345678901234567890123");
    e.block.scene.hlcLevel = 7;
    EXPECT_EQ(record_bytes(e), j[0].payload);
    image_display_req d;
    memset(&d, 0, sizeof d);
    d.id = 4;
    d.type = 1;
    d.block.scene.powerlineFreq = 50;
    d.block.scene.imageRotation = 3;
    EXPECT_EQ(record_bytes(d), j[1].payload);
    memset(&d.block, 0, sizeof d.block);
    d.type = 2;
    EXPECT_EQ(record_bytes(d), j[2].payload);
}

TEST_F(CameraImage, SceneBodiesWithoutASceneGetNoAnswer)
{
    ASSERT_TRUE(daemon.start());
    struct Case {
        const char *path;
        const char *body;
    } cases[] = {
        {"/2020", R"({"type":1,"scenes":[]})"}, {"/2020", R"({"type":3})"}, {"/2020", ""},
        {"/2020", "type=0"},                    {"/2022", R"({"type":1,"scenes":[]})"},
        {"/2022", R"({"type":1})"},             {"/2022", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ("", run(page_post(c.path, c.body)).out) << c.path << " " << c.body;
    EXPECT_TRUE(journal().empty());
}

TEST_F(CameraImage, DisplayRoundTripUsesTheDifferingKeyPairs)
{
    image_display_reply r;
    memset(&r, 0, sizeof r);
    r.id = 2;
    r.block.ircutaddaytonight = 1;
    r.block.ircutadnighttoday = 2;
    r.block.saveCorridor = 3;   // never shown
    r.block.whiteLedLevel = 4;
    snprintf(r.block.chipninterface, sizeof r.block.chipninterface, "mipi");
    snprintf(r.block.softversion, sizeof r.block.softversion, "V1");
    r.block.zoomLimit = 5;
    r.block.whiteledBrightness = 6;   // never shown
    EXPECT_EQ(R"({"id":2,"colorkiller":0,"modestarthour":0,"modestartminute":0,"modestophour":0,)"
              R"("modestopminute":0,"exposurectrl":0,"lighttype":0,"mirctrl":0,"localdisplay":0,)"
              R"("ircutaddaytonight":1,"ircutadnighttoday":2,"corridormode":0,"imagerotation":0,)"
              R"("smartIRType":0,"nearIRLevel":0,"farIRLevel":0,"midIRLevel":0,"lencorrect":0,)"
              R"("smartIrMath":0,"smartIrLimit":0,"chipninterface":"mipi","nearSmartirValue":0,)"
              R"("farSmartirValue":0,"midSmartirValue":0,"lenCorrectType":0,"fovadjust":0,)"
              R"("sensortype":"","productmodel":"","softversion":"V1","smokeddomecover":0,)"
              R"("smartwhitestrength":4,"dnRefocus":0,"sdkversion":"","structuretype":0,)"
              R"("keepCorrectAspectRatio":0,"dayNightSens":0,"nightDaySens":0,"zoomLimit":5})",
              plain_json(run_with(DaemonScript().reply_record(REQ_GET_IMAGE_DISPLAY, r),
                                  page_post("/2021", "{}"))));
    EXPECT_EQ(int_bytes<int32_t>(0), daemon.journal()[0].payload);

    const char body[] = R"({"id":2,"type":0,"ircutaddaytonight":1,"ircutadnighttoday":2,"saveCorridor":3,)"
                        R"("whiteLedLevel":4,"smartwhitestrength":99,"softversion":"x","zoomLimit":5,)"
                        R"("whiteledBrightness":6})";
    EXPECT_EQ(TEXT_HEADER "ERROR", run_with(DaemonScript().reply_record(REQ_SET_IMAGE_DISPLAY, int32_t{-2}),
                                            page_post("/2022", body))
                                       .out);
    EXPECT_EQ(TEXT_HEADER "OK", run_with(DaemonScript().reply_record(REQ_SET_IMAGE_DISPLAY, int32_t{0}),
                                         page_post("/2022", body))
                                    .out);
    std::vector<JournalEntry> j = sent(daemon.journal(), REQ_SET_IMAGE_DISPLAY);
    ASSERT_FALSE(j.empty());
    image_display_req d;
    memset(&d, 0, sizeof d);
    d.id = 2;
    d.block.flat = r.block;
    memset(d.block.flat.chipninterface, 0, sizeof d.block.flat.chipninterface);
    memset(d.block.flat.softversion, 0, sizeof d.block.flat.softversion);
    EXPECT_EQ(record_bytes(d), j.back().payload);
}

TEST_F(CameraImage, EnhancementSetReplyIsPrintedWhenItComes)
{
    EXPECT_EQ(TEXT_HEADER "ERROR",
              run_with(DaemonScript().reply_as(REQ_GET_IMAGE_DISPLAY, IMAGE_ENHANCEMENT_SET_REPLY,
                                               int_bytes<int32_t>(1)),
                       page_post("/2021", R"({"id":1})"))
                  .out);
    EXPECT_EQ(TEXT_ERROR, run_with(DaemonScript().silent(REQ_SET_IMAGE_DISPLAY),
                                   page_post("/2022", R"({"id":1,"type":0})"))
                              .out);
}

} // namespace
