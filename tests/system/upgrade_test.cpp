// Firmware and camera upgrade pages against the daemon substitute.
#include "page_requests.h"
#include "req_codes.h"
#include "upgrade_records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Sends the upgrade pages one request at a time to a scripted daemon and compares three results:
// the exact answer text, the requests in the daemon's journal and the image files under the test
// root. A table case gets a root and a daemon of its own, so no file or journal entry carries over
// to the next. The script, which sets a reply or silence, goes in when the daemon starts, before
// the page runs. Where the journal is checked, the daemon is stopped first. Answers fall into a
// result passed on, a JSON error for input or replies that do not fit, and a plain text error for
// most time-outs.
int32_t image_int_at(const Bytes &b, size_t offset = 0)
{
    int32_t v = 0;
    // A payload that ends before offset + 4 reads as 0, so a test that must tell a sent 0 from a
    // missing word checks the size too, as the local upgrade test does with its 4u.
    if (b.size() >= offset + sizeof v)
        memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

online_upgrade_info info(int state, int size, const char *version, const char *url,
                         const char *description)
{
    online_upgrade_info i;
    // The whole record is sent as raw bytes, so padding and the tails behind the texts are cleared
    // as well. The snprintf calls below cut a text that is too long and keep its closing NUL.
    memset(&i, 0, sizeof i);
    i.state = state;
    i.fileSize = size;
    snprintf(i.softversion, sizeof i.softversion, "%s", version);
    snprintf(i.url, sizeof i.url, "%s", url);
    snprintf(i.description, sizeof i.description, "%s", description);
    return i;
}

// The reset word is 1 for the queries "reset" and "x=reset" and 0 for "" and "keep". Replies 0 and
// 1 both count as success: the page prints OK and goes on to 3485:200/900 and 1703. Replies 2 and
// -5 are printed as they are and end the sequence after 1713. Without a reply the page prints 0,
// but the two closing requests are missing, which sets it apart from a real success.
TEST(Upgrade, LocalUpgradeTakesTheResetWordAndRestartsOnlyOnSuccess)
{
    struct Case {
        const char *query;
        bool answers;
        int32_t result;
        int32_t reset;
        std::string out;
        std::vector<std::string> codes;
    } cases[] = {
        {"reset", true, 0, 1, TEXT_HEADER "OK", {"3485:203/900", "1713", "3485:200/900", "1703"}},
        {"x=reset", true, 1, 1, TEXT_HEADER "OK", {"3485:203/900", "1713", "3485:200/900", "1703"}},
        {"", true, 0, 0, TEXT_HEADER "OK", {"3485:203/900", "1713", "3485:200/900", "1703"}},
        {"keep", true, 2, 0, TEXT_HEADER "2", {"3485:203/900", "1713"}},
        {"reset", true, -5, 1, TEXT_HEADER "-5", {"3485:203/900", "1713"}},
        {"", false, 0, 0, TEXT_HEADER "0", {"3485:203/900", "1713"}},
    };
    for (const Case &c : cases) {
        TestRoot root;
        DaemonHarness daemon(root);
        DaemonScript script;
        if (c.answers)
            script.reply(REQ_UPGRADE_FIRMWARE, int_bytes(c.result));
        else
            script.silent(REQ_UPGRADE_FIRMWARE);
        // The script has to be complete here, as it is handed over at the start.
        ASSERT_TRUE(daemon.start(script));
        CgiRequest req = page_upload("/1010", "fw.bin", "IMAGE", c.query);
        CgiResult r = run_page(root, req);
        daemon.stop();
        EXPECT_EQ(c.out, r.out) << c.query;
        // The web server stores the image: the body is never read.
        EXPECT_TRUE(r.stdin_untouched(req)) << c.query;
        auto journal = daemon.journal();
        EXPECT_EQ(c.codes, sent_codes(journal)) << c.query;
        auto upgrade = sent(journal, REQ_UPGRADE_FIRMWARE);
        // Fatal, because the next lines index the first entry.
        ASSERT_EQ(1u, upgrade.size());
        EXPECT_EQ(4u, upgrade[0].size);
        EXPECT_EQ(c.reset, image_int_at(upgrade[0].payload)) << c.query;
    }
}

// Unlike the local upgrade, this page sends 1721 first and answers in JSON. Reply 1 is success and
// is reported as 0, reply 3 is passed on as 3, and only the successes are followed by 3485:200/900
// and 1703.
TEST(Upgrade, OnlineUpgradeReportsTheResultAndATimeOutAsAnError)
{
    struct Case {
        bool answers;
        int32_t result;
        std::string out;
        std::vector<std::string> codes;
    } cases[] = {
        {true, 0, JSON_HEADER "{ \"res\": 0 }", {"1721", "3485:203/900", "1713", "3485:200/900", "1703"}},
        {true, 1, JSON_HEADER "{ \"res\": 0 }", {"1721", "3485:203/900", "1713", "3485:200/900", "1703"}},
        {true, 3, JSON_HEADER "{ \"res\": 3 }", {"1721", "3485:203/900", "1713"}},
        // A time-out is not success.
        {false, 0, TEXT_ERROR, {"1721", "3485:203/900", "1713"}},
    };
    for (const Case &c : cases) {
        TestRoot root;
        DaemonHarness daemon(root);
        DaemonScript script;
        if (c.answers)
            script.reply(REQ_UPGRADE_FIRMWARE, int_bytes(c.result));
        else
            script.silent(REQ_UPGRADE_FIRMWARE);
        ASSERT_TRUE(daemon.start(script));
        CgiResult r = run_page(root, page_get("/6088"));
        daemon.stop();
        EXPECT_EQ(c.out, r.out) << c.result;
        auto journal = daemon.journal();
        EXPECT_EQ(c.codes, sent_codes(journal)) << c.result;
        // The request carries no query, so the reset word sent is 0.
        EXPECT_EQ(0, image_int_at(sent(journal, REQ_UPGRADE_FIRMWARE).at(0).payload));
    }
}

// /1011 answers OK while no image is stored and Error once one is there, so the same request is
// made before and after the file is written.
TEST(Upgrade, ImageChecksAndAnnouncement)
{
    TestRoot root;
    DaemonHarness daemon(root);
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run_page(root, page_get("/1011")).out);
    root.write_file(UPGRADE_IMAGE_PATH, "IMAGE");
    EXPECT_EQ(TEXT_HEADER "Error", run_page(root, page_get("/1011")).out);
    EXPECT_TRUE(root.exists(UPGRADE_IMAGE_PATH));   // it removes nothing

    EXPECT_EQ(JSON_HEADER "{ \"res\": 0 }", run_page(root, page_get("/1034")).out);
    daemon.stop();
    // The one 1721 belongs to /1034: both /1011 requests did their work without a message to the
    // daemon.
    EXPECT_EQ(std::vector<std::string>({"1721"}), sent_codes(daemon.journal()));
}

// The type picks the path the daemon is told to store to: 0 the recorder image, 1 the camera
// image. Type 2, a missing type and a body that is not JSON are refused before anything is sent.
// The daemon's result, 5 here, comes back unchanged as res.
TEST(Upgrade, DownloadOfAnImage)
{
    struct Case {
        std::string body;
        bool answers;
        std::string out;
        const char *path;   // nullptr: nothing sent
    } cases[] = {
        {"{\"type\": 0, \"url\": \"http://up.example/fw.bin\"}", true, JSON_HEADER "{ \"res\": 5 }",
         UPGRADE_IMAGE_PATH},
        {"{\"type\": 1, \"url\": \"http://up.example/ipc.bin\"}", true, JSON_HEADER "{ \"res\": 5 }",
         UPGRADE_CAMERA_IMAGE_PATH},
        {"{\"type\": 0, \"url\": \"u\"}", false, TEXT_ERROR, UPGRADE_IMAGE_PATH},
        {"{\"type\": 2, \"url\": \"u\"}", true, JSON_ERROR, nullptr},
        {"{\"url\": \"u\"}", true, JSON_ERROR, nullptr},
        {"type=0", true, JSON_ERROR, nullptr},
    };
    for (const Case &c : cases) {
        TestRoot root;
        DaemonHarness daemon(root);
        DaemonScript script;
        if (c.answers)
            script.reply(REQ_DOWNLOAD_ONLINE_UPGRADE, int_bytes(int32_t{5}));
        else
            script.silent(REQ_DOWNLOAD_ONLINE_UPGRADE);
        ASSERT_TRUE(daemon.start(script));
        CgiResult r = run_page(root, page_post("/6085", c.body));
        daemon.stop();
        EXPECT_EQ(c.out, r.out) << c.body;
        auto journal = daemon.journal();
        if (!c.path) {
            // Not even the 1721 that opens a download may go out for a refused body.
            EXPECT_TRUE(journal.empty()) << c.body;
            continue;
        }
        EXPECT_EQ(std::vector<std::string>({"1721", "1716"}), sent_codes(journal)) << c.body;
        const Bytes &p = journal.at(1).payload;
        // The size is settled before the copy, which would otherwise read past a short payload.
        ASSERT_EQ(sizeof(online_upgrade_req), p.size());
        online_upgrade_req req;
        memcpy(&req, p.data(), sizeof req);
        EXPECT_STREQ(c.path, req.path);
        EXPECT_NE(std::string::npos, c.body.find(std::string("\"") + req.url + "\"")) << req.url;
    }
}

// Type 0 is removed by the page itself without a request, type 1 is passed to the daemon and
// answered with its result. Both images are stored in each case, so removing the wrong one shows.
TEST(Upgrade, DeleteOfADownloadedImage)
{
    struct Case {
        std::string body;
        DaemonScript script;
        std::string out;
        bool camera_request;
    } cases[] = {
        {"{\"type\": 0}", DaemonScript(), JSON_HEADER "{ \"res\": 0 }", false},
        // The camera image is the daemon's to remove.
        {"{\"type\": 1}", DaemonScript().reply(REQ_DELETE_ONLINE_UPGRADE, int_bytes(int32_t{4})),
         JSON_HEADER "{ \"res\": 4 }", true},
        {"{\"type\": 1}", DaemonScript().silent(REQ_DELETE_ONLINE_UPGRADE), TEXT_ERROR, true},
        {"{\"type\": 3}", DaemonScript(), JSON_ERROR, false},
        {"nojson", DaemonScript(), JSON_ERROR, false},
    };
    for (const Case &c : cases) {
        TestRoot root;
        DaemonHarness daemon(root);
        ASSERT_TRUE(daemon.start(c.script));
        root.write_file(UPGRADE_IMAGE_PATH, "IMAGE");
        root.write_file(UPGRADE_CAMERA_IMAGE_PATH, "IPC");
        EXPECT_EQ(c.out, run_page(root, page_post("/6086", c.body)).out) << c.body;
        // Only the type 0 body may make the recorder image disappear; a refused body and a camera
        // request leave it.
        EXPECT_EQ(c.body != "{\"type\": 0}", root.exists(UPGRADE_IMAGE_PATH)) << c.body;
        // The substitute only replies and deletes no file, so a missing camera image would mean
        // the page had removed it.
        EXPECT_TRUE(root.exists(UPGRADE_CAMERA_IMAGE_PATH));
        daemon.stop();
        EXPECT_EQ(c.camera_request ? 1u : 0u, daemon.journal().size()) << c.body;
    }
    // Without the image there is nothing to remove: still done.
    TestRoot root;
    // No daemon is started for this root, so the answer also shows that type 0 does not need one.
    EXPECT_EQ(JSON_HEADER "{ \"res\": 0 }", run_page(root, page_post("/6086", "{\"type\": 0}")).out);
}

// A full record is turned into JSON with its slashes and quotes escaped. A reply of the wrong size
// gives the JSON error, silence the text error.
TEST(Upgrade, CheckForRecorderFirmware)
{
    online_upgrade_info i = info(2, 4096, "7x.7.1.0", "http://up.example/a.bin", "Fixes \"quotes\"");
    Bytes shorter = record_bytes(i);
    // Cut to 100 bytes, the reply still starts with valid fields, so the page has to refuse it by
    // its size.
    shorter.resize(100);
    struct Case {
        DaemonScript script;
        std::string out;
    } cases[] = {
        {DaemonScript().reply_record(REQ_CHECK_ONLINE_UPGRADE, i),
         JSON_HEADER "{ \"state\": 2, \"fileSize\": 4096, \"softversion\": \"7x.7.1.0\", \"url\": "
                     "\"http:\\/\\/up.example\\/a.bin\", \"description\": \"Fixes \\\"quotes\\\"\" }"},
        {DaemonScript().reply(REQ_CHECK_ONLINE_UPGRADE, shorter), JSON_ERROR},
        {DaemonScript().silent(REQ_CHECK_ONLINE_UPGRADE), TEXT_ERROR},
    };
    for (const Case &c : cases) {
        TestRoot root;
        DaemonHarness daemon(root);
        ASSERT_TRUE(daemon.start(c.script));
        EXPECT_EQ(c.out, run_page(root, page_get("/6087")).out);
    }
}

// Character i of ch sets bit i, and reading stops at the first character that is neither 0 nor 1:
// "1101x1" gives bits 0, 1 and 3, which is 0xB, without the 1 behind the x. "01" gives 2. A string
// of 64 ones sets all bits, so ~0 is the mask sent in that case; the body ch=1 is the one that
// sends nothing.
TEST(Upgrade, CheckForCameraFirmwareAsksForTheMarkedChannels)
{
    std::vector<online_upgrade_info> block(ONLINE_UPGRADE_BLOCK, info(0, 0, "", "", ""));
    // One record differs from the blank rest, so its place in the answer shows whether the order
    // is kept.
    block[3] = info(1, 77, "v3", "u3", "d3");
    struct Case {
        std::string body;
        DaemonScript script;
        uint64_t mask;   // ~0: nothing sent
        std::string out_part;
    } cases[] = {
        {"{\"ch\": \"1101x1\"}", DaemonScript().reply(REQ_CHECK_IPC_ONLINE_UPGRADE, record_bytes(block)),
         0xB, "{ \"state\": 1, \"fileSize\": 77, \"softversion\": \"v3\", \"url\": \"u3\", "
              "\"description\": \"d3\" }"},
        {"{\"ch\": \"" + std::string(64, '1') + "\"}",
         DaemonScript().reply(REQ_CHECK_IPC_ONLINE_UPGRADE, Bytes(20991, 0)), ~uint64_t{0}, ""},
        {"{\"ch\": \"01\"}", DaemonScript().silent(REQ_CHECK_IPC_ONLINE_UPGRADE), 2, ""},
        {"ch=1", DaemonScript(), 0, ""},
    };
    for (const Case &c : cases) {
        TestRoot root;
        DaemonHarness daemon(root);
        ASSERT_TRUE(daemon.start(c.script));
        CgiResult r = run_page(root, page_post("/6089", c.body));
        daemon.stop();
        auto journal = sent(daemon.journal(), REQ_CHECK_IPC_ONLINE_UPGRADE);
        if (c.body == "ch=1") {
            EXPECT_EQ(JSON_ERROR, r.out);
            EXPECT_TRUE(journal.empty());
            continue;
        }
        ASSERT_EQ(1u, journal.size()) << c.body;
        uint64_t mask = 0;
        ASSERT_EQ(8u, journal[0].payload.size());
        memcpy(&mask, journal[0].payload.data(), sizeof mask);
        EXPECT_EQ(c.mask, mask) << c.body;
        if (!c.out_part.empty()) {
            // rfind from position 0 can match only at the start, so this checks a prefix.
            ASSERT_EQ(0u, r.out.rfind(JSON_HEADER "{ \"check\": [ ", 0)) << r.out.substr(0, 80);
            EXPECT_NE(std::string::npos, r.out.find(c.out_part));
            // 64 channels in order: channel 3 is the fourth object.
            std::vector<size_t> objects;
            for (size_t pos = r.out.find("\"state\""); pos != std::string::npos;
                 pos = r.out.find("\"state\"", pos + 1))
                objects.push_back(pos);
            ASSERT_EQ(64u, objects.size());
            // The expected part begins with a brace and a space, so its "state" key stands two
            // characters behind the match.
            EXPECT_EQ(objects[3], r.out.find(c.out_part) + 2);
        } else if (c.mask == 2) {
            EXPECT_EQ(TEXT_ERROR, r.out);
        } else {
            EXPECT_EQ(JSON_ERROR, r.out);
        }
    }
}

// A GET of /6082 answers Error both before the upload and after the cancel, so each Error is tied
// to the image being absent.
TEST(Upgrade, CameraImageIsStoredBeforeTheAnswer)
{
    TestRoot root;
    DaemonHarness daemon(root);
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "Error", run_page(root, page_get("/6082")).out);
    const std::string image(100000, 'I');
    CgiResult r = run_page(root, page_upload("/6082", "ipc.bin", image));
    EXPECT_EQ(TEXT_HEADER "OK", r.out);
    EXPECT_EQ(image, root.read_file(UPGRADE_CAMERA_IMAGE_PATH));
    EXPECT_TRUE(root.list("/tmp").empty());   // no temporary left behind

    // Cancelling removes it and tells the daemon.
    EXPECT_EQ(TEXT_HEADER "OK", run_page(root, page_get("/6084")).out);
    EXPECT_FALSE(root.exists(UPGRADE_CAMERA_IMAGE_PATH));
    EXPECT_EQ(TEXT_HEADER "Error", run_page(root, page_get("/6082")).out);
    daemon.stop();
    // The upload and the two failed requests send nothing; 3351 comes from the cancel alone.
    EXPECT_EQ(std::vector<std::string>({"3351"}), sent_codes(daemon.journal()));
}

// The page passes on chnid and reset, with 0 for a reset that is absent, and adds the fixed camera
// image path. No image is stored in these roots, so the request goes out whether or not the file
// exists. A reply of four bytes is too short for the record and gives the JSON error although the
// upgrade was requested.
TEST(Upgrade, CameraUpgradeStart)
{
    camera_upgrade_reply rep = {3, 7};
    struct Case {
        std::string body;
        DaemonScript script;
        std::string out;
        int32_t chnid, reset;
        bool sends;
    } cases[] = {
        {"{\"chnid\": 3, \"reset\": 1}", DaemonScript().reply_record(REQ_UPGRADE_CAMERA, rep),
         JSON_HEADER "{ \"chnid\": 3, \"status\": 7 }", 3, 1, true},
        {"{\"chnid\": 5}", DaemonScript().reply(REQ_UPGRADE_CAMERA, Bytes(4, 0)), JSON_ERROR, 5, 0, true},
        {"{\"chnid\": 2, \"reset\": 0}", DaemonScript().silent(REQ_UPGRADE_CAMERA), TEXT_ERROR, 2, 0, true},
        {"chnid=1", DaemonScript(), JSON_ERROR, 0, 0, false},
    };
    for (const Case &c : cases) {
        TestRoot root;
        DaemonHarness daemon(root);
        ASSERT_TRUE(daemon.start(c.script));
        EXPECT_EQ(c.out, run_page(root, page_post("/6083", c.body)).out) << c.body;
        daemon.stop();
        auto journal = sent(daemon.journal(), REQ_UPGRADE_CAMERA);
        ASSERT_EQ(c.sends ? 1u : 0u, journal.size()) << c.body;
        if (!c.sends)
            continue;
        // A short payload must stop the test here, before it is copied into the struct.
        ASSERT_EQ(sizeof(camera_upgrade_req), journal[0].payload.size());
        camera_upgrade_req req;
        memcpy(&req, journal[0].payload.data(), sizeof req);
        EXPECT_EQ(c.chnid, req.chnid);
        EXPECT_EQ(c.reset, req.reset);
        EXPECT_STREQ(UPGRADE_CAMERA_IMAGE_PATH, req.path);
    }
}

} // namespace
