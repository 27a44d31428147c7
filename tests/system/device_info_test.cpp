// Device information (/1009, /1020), device id and host name (/1012) and
// the general settings (/6080, /6081).
#include "json_owner.h"
#include "kxdb.h"
#include "op_log_record.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "system/system.h"

#include <json-c/json.h>

#include <string>
#include <vector>

namespace {

// Returns the payload with its zero padding, so callers compare all 32 bytes: "hostname" is 8
// characters and needs 24 zeros after it. The size check is an EXPECT because gtest's ASSERT
// macros cannot be used in a function that returns a value.
std::string section(const JournalEntry &e)
{
    EXPECT_EQ(32u, e.payload.size());
    return std::string(e.payload.begin(), e.payload.end());
}

// Reads the 32-bit integer with index i, so index 1 needs at least 8 bytes. A payload that is too
// short gives 0 instead of a read past its end. memcpy is used because the payload is a plain byte
// buffer with no promised alignment.
int32_t int_at(const JournalEntry &e, size_t i)
{
    int32_t v = 0;
    if (e.payload.size() >= (i + 1) * 4)
        memcpy(&v, e.payload.data() + i * 4, 4);
    return v;
}

// The bytes after the host name: the fields of the network pages.
constexpr size_t kAfterHost = sizeof(network) - offsetof(network, reserved0);

// The explicit length keeps zero bytes inside the range, which a C string constructor would stop
// at.
std::string after_host(const network &n)
{
    return std::string(reinterpret_cast<const char *>(&n) + offsetof(network, reserved0), kAfterHost);
}

// Fills everything after the host name with 0x3c, so a page that rewrites the record and loses or
// clears the other fields is noticed through after_host. The clearing comes first because it would
// wipe the pattern.
network seeded_network(const char *host)
{
    network n;
    memset(&n, 0, sizeof n);
    memset(reinterpret_cast<char *>(&n) + offsetof(network, reserved0), 0x3c, kAfterHost);
    snprintf(n.hostName, sizeof n.hostName, "%s", host);
    return n;
}

using DeviceInfo = PageTest;

// Checks the complete output, so the order of the keys counts as well as their values. The model
// also serves as device name and product, and the serial number appears twice, as "sn" and
// "sncode". Host name, company, "mpluginVersion", "transProtocol" and "oemonlineupdate" are not
// seeded here and show what the page prints without a stored value.
TEST_F(DeviceInfo, PrintsTheRecordWithinItsFields)
{
    root.add_fake("uptime");
    db.param("kxfs_dbup", 1);
    db.param("stream_information", 2);
    db.param("plugin_version", "2.4");
    sys_info_reply r;
    memset(&r, 0, sizeof r);
    r.deviceId = 12;
    r.maxCameras = 16;
    r.maxSensor = 8;
    r.maxAlarm = 2;
    r.maxAudioOut = 1;
    r.displayNum = 2;
    r.masRs485 = 1;
    r.maxNetworkLan = 2;
    r.oemversion = 3;
    r.kxddns = 1;
    r.isSupportTalk = 1;
    memset(r.sn, 'S', sizeof r.sn);   // no NUL: read within its field
    snprintf(r.prefix, sizeof r.prefix, "KX");
    snprintf(r.model, sizeof r.model, "NVR-1616");
    snprintf(r.software, sizeof r.software, "V1.2.3");
    snprintf(r.hwver, sizeof r.hwver, "H2");
    memset(r.macAddress, 'M', sizeof r.macAddress);
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_SYSTEM_INFO, r)));
    // The full field widths, 65 and 43 characters. A longer result would mean that the page read
    // on into the next field.
    const std::string sn(65, 'S'), mac(43, 'M');
    const std::string want =
        "{ \"hostName\": \"\", \"deviceName\": \"NVR-1616\", \"deviceId\": 12, \"product\": \"NVR-1616\", "
        "\"hwver\": \"H2\", \"software\": \"V1.2.3\", \"oemversion\": 3, \"sn\": \"" + sn + "\", "
        "\"prefix\": \"KX\", \"pluginVersion\": \"2.4\", \"mpluginVersion\": \"1.0\", \"macAddress\": \"" + mac +
        "\", \"kxddns\": 1, \"uptime\": \" 10:15:01 up 3 days,  2:04\", \"sncode\": \"" + sn + "\", "
        "\"resource\": { \"displayNum\": 2, \"maxAudioOut\": 1, \"maxNetworkLan\": 2, \"maxSensor\": 8, "
        "\"maxAlarm\": 2, \"maxCameras\": 16, \"masRs485\": 1 }, \"kxfsDbup\": 1, \"transProtocol\": 0, "
        "\"streamInfo\": 2, \"oemonlineupdate\": 0, \"company\": \"Vantrelle\", \"isSupportTalk\": 1 }";
    EXPECT_EQ(JSON_HEADER + want, run(page_get("/1009")).out);
    // Both paths must give the same text, and the log below then shows that each request ran
    // uptime once and without arguments.
    EXPECT_EQ(JSON_HEADER + want, run(page_get("/1020")).out);
    EXPECT_EQ("uptime \nuptime \n", root.read_file("/tmp/uptime.log"));
}

// Here the daemon substitute fills the record from the database instead of a script. The stored
// address "0011aabbccdd" comes out in upper case with colons, and the device id, kept as text,
// becomes part of the record.
TEST_F(DeviceInfo, DaemonDescribesItsRecorder)
{
    root.add_fake("uptime");
    db.param("deviceid", "7");
    db.param("max_cameras", 16);
    db.param("mac_conf", "0011aabbccdd");
    db.param("company", "Example Systems");
    ASSERT_TRUE(daemon.start());
    // The substitute reads five settings from the database before it
    // answers; under the sanitizers in a full parallel run that can outlast
    // the scaled wait, so this page waits in real time.
    CgiRequest req = page_get("/1020");
    req.env = {{"NVR_TIME_SCALE", "1"}};
    CgiResult r = run(req);
    JsonPtr info(json_tokener_parse(r.body().c_str()));
    ASSERT_TRUE(info) << r.out;
    // A missing key gives an empty string, so the comparison fails instead of crashing. json-c
    // renders a number as text on request, which is why the device id can be compared with "7".
    // The objects looked up are borrowed from info and must not be released.
    auto text = [&](const char *key) {
        json_object *v = nullptr;
        json_object_object_get_ex(info.get(), key, &v);
        return std::string(v ? json_object_get_string(v) : "");
    };
    EXPECT_EQ("7", text("deviceId"));
    EXPECT_EQ("NVR-6432", text("deviceName"));
    EXPECT_EQ("00:11:AA:BB:CC:DD", text("macAddress"));
    EXPECT_EQ("Example Systems", text("company"));
    json_object *res = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(info.get(), "resource", &res));
    json_object *cams = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(res, "maxCameras", &cams));
    EXPECT_EQ(16, json_object_get_int(cams));
}

// A reply of the wrong length is refused even though its bytes are not zero, and silence gives the
// same error. The daemon is stopped in between so that it can start again with the second script.
TEST_F(DeviceInfo, NoWholeRecordIsAnError)
{
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_SYSTEM_INFO, Bytes(591, 1))));
    CgiRequest req = page_get("/1009");
    EXPECT_EQ(JSON_ERROR, run(req).out);
    daemon.stop();
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_GET_SYSTEM_INFO)));
    EXPECT_EQ(JSON_ERROR, run(req).out);
}

// The cut is made before the user count if "users" occurs, otherwise before the load. "1 user"
// does not contain "users", so that text runs on to the load and keeps "1 user,". With neither
// word the result is -1 and the buffer holds the text as read. With size 12 only 11 characters and
// the terminator fit, the words are lost, and the result is -1 again.
TEST(Uptime, TextEndsBeforeTheUserCountOrTheLoad)
{
    struct Case {
        std::string printed;
        int size, rc;
        std::string text;
    } cases[] = {
        {" 10:15:01 up 3 days,  2:04,  2 users,  load average: 0.00\n", 64, 0, " 10:15:01 up 3 days,  2:04"},
        {" 10:15:01 up 40 min,  1 user,  load average: 0.00\n", 64, 0, " 10:15:01 up 40 min,  1 user,"},
        {"users here\n", 64, 0, ""},
        {"up 5 min\n", 64, -1, "up 5 min\n"},
        {" 10:15:01 up 3 days,  2:04,  2 users,  load average: 0.00\n", 12, -1, " 10:15:01 u"},
    };
    for (const Case &c : cases) {
        TestRoot root;
        // get_uptime_text runs inside the test process here, so the process itself has to enter
        // the root for the fake to be found.
        root.enter();
        root.add_fake("uptime");
        root.write_file("/tmp/uptime.text", c.printed);
        char buf[64];
        // With the buffer filled beforehand, a missing terminator would show up as extra x
        // characters in the text.
        memset(buf, 'x', sizeof buf);
        EXPECT_EQ(c.rc, get_uptime_text(buf, c.size)) << c.printed;
        EXPECT_EQ(c.text, std::string(buf)) << c.printed;
        // The environment is shared by the whole test process. Without this, later tests would
        // still see the root of a finished case.
        unsetenv("NVR_ROOT");
    }
    // A rooted run finds no uptime but the root's own.
    TestRoot bare;
    bare.enter();
    // Starts with text in it, so that the empty string afterwards proves the function clears the
    // buffer when it fails.
    char buf[64] = "x";
    EXPECT_EQ(-1, get_uptime_text(buf, sizeof buf));
    EXPECT_STREQ("", buf);
    unsetenv("NVR_ROOT");
}

// A label may have 63 characters but not 64, wherever it stands in the name, and it may start with
// a digit. Empty labels are refused, which rules out a leading, trailing or doubled dot. Spaces,
// underscores, semicolons and bytes outside ASCII are refused too.
TEST(HostName, LettersDigitsHyphensAndShortLabels)
{
    const std::string label63(63, 'a'), label64(64, 'a');
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {"nvr", true}, {"NVR-01.lab.example", true}, {"9nvr", true}, {label63 + ".x", true},
        {"", false}, {"nvr 1", false}, {"nvr_1", false}, {"a..b", false}, {".nvr", false},
        {"nvr.", false}, {label64, false}, {"x." + label64, false}, {"nvr;reboot", false},
        {"n\xc3\xa4me", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.valid, is_valid_host_name(c.name.c_str())) << c.name;
}

using SystemInfoSet = PageTest;

// The host name goes into the network record and the id into a parameter as text, and then the
// daemon is told about both, the id first. 255 is the highest id this page takes.
TEST_F(SystemInfoSet, StoresHostNameAndIdThenAnnouncesThem)
{
    db.record("network", 0, seeded_network("old"));
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/1012", "{\"hostName\":\"nvr-7.lab\",\"deviceId\":255}")).out);
    std::optional<network> n = db.read<network>("network", 0);
    ASSERT_TRUE(n);
    EXPECT_STREQ("nvr-7.lab", n->hostName);
    // The page shares this record with the network pages, so changing the host name must leave
    // every byte after it alone.
    EXPECT_EQ(std::string(kAfterHost, 0x3c), after_host(*n));
    EXPECT_EQ("255", db.param("deviceid").value_or(""));
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_DEVICE_ID_CHANGED, REQ_APPLY_SERVICE}), journal_codes(j));
    EXPECT_EQ(255, int_at(j[0], 0));
    EXPECT_EQ(4u, j[0].payload.size());
    EXPECT_EQ(std::string("hostname") + std::string(24, '\0'), section(j[1]));
}

// Ids 0 and 256 lie just outside the range, and "hostname" in lower case does not count as the
// key. Several bodies pair one good value with a bad one, so storing the good one before checking
// the other would show up in the record or the parameter. The answer is completely empty, without
// even a header.
TEST_F(SystemInfoSet, RefusedBodiesChangeNothing)
{
    db.record("network", 0, seeded_network("old"));
    ASSERT_TRUE(daemon.start());
    const std::string long_label(64, 'h');
    for (const std::string &body :
         {std::string("{\"hostName\":\"nvr\",\"deviceId\":0}"), std::string("{\"hostName\":\"nvr\",\"deviceId\":256}"),
          std::string("{\"hostName\":\"\",\"deviceId\":1}"), std::string("{\"hostname\":\"nvr\",\"deviceId\":1}"),
          std::string("{\"hostName\":\"nvr\"}"), std::string("{\"hostName\":\"a b\",\"deviceId\":1}"),
          std::string("{\"hostName\":\"$(reboot)\",\"deviceId\":1}"),
          "{\"hostName\":\"" + long_label + "\",\"deviceId\":1}", std::string("hostName=nvr")}) {
        EXPECT_EQ("", run(page_post("/1012", body)).out) << body;
    }
    EXPECT_STREQ("old", db.read<network>("network", 0)->hostName);
    EXPECT_FALSE(db.param("deviceid"));
    EXPECT_EQ(0u, journal().size());
}

// Its resolutions, volume and sub output state match general_body, so a test that sends the body
// unchanged alters none of them. The 0x77 pattern in the reserved bytes shows whether a page keeps
// what it does not know.
display seeded_display(int cur_control)
{
    display d;
    memset(&d, 0, sizeof d);
    memset(d.reserved1, 0x77, sizeof d.reserved1);
    d.mainResolution = 3;
    d.hdmiAudioOn = 1;
    d.audioOutputOn = 1;
    d.audioVolume = 60;
    d.audioStereo = 1;
    d.subEnable = 0;
    d.subResolution = 2;
    d.curControl = cur_control;
    return d;
}

using GeneralInfo = PageTest;

// The page gathers its answer from two records and several parameters, with no daemon running.
// Settings not seeded here show their defaults: "hdmihotplug" and "homologous" are 1,
// "wizardEnable" and "hideTaskBar" are 0.
TEST_F(GeneralInfo, ReadsRecordsAndParameters)
{
    db.record("display", 0, seeded_display(1));
    db.record("network", 0, seeded_network("front-door"));
    db.param("display_mode", "1");
    db.param("deviceid", "9");
    db.param("hide_toolbar", "1");
    EXPECT_EQ(JSON_HEADER "{ \"displayMode\": 1, \"hdmihotplug\": 1, \"mainResolution\": 3, \"hdmiAudioOn\": 1, "
                          "\"homologous\": 1, \"curControl\": 1, \"subEnable\": 0, \"subResolution\": 2, "
                          "\"audioOutputOn\": 1, \"audioVolume\": 60, \"deviceId\": 9, \"hostname\": "
                          "\"front-door\", \"wizardEnable\": 0, \"hideTaskBar\": 0, \"hideToolBar\": 1 }",
              run(page_get("/6080")).out);
}

// Builds a valid body and appends the changes before the closing brace. The changes must therefore
// start with a comma, and a repeated key overrides the base value because the last one counts.
std::string general_body(const std::string &changes = "")
{
    std::string body = "{\"mainResolution\":3,\"subResolution\":2,\"audioOutputOn\":1,\"hdmiAudioOn\":1,"
                       "\"audioVolume\":60,\"audioStereo\":1,\"wizardEnable\":0,\"displayMode\":1,"
                       "\"subEnable\":0,\"hostname\":\"nvr\",\"deviceId\":9,\"hdmihotplug\":1,"
                       "\"streamInfo\":0";
    return body + changes + "}";
}

// The volume goes from 0 to 100 in steps of ten, so 55 is refused although it lies within the
// range. The device id may be 0 to 256 here, wider than on /1012, which refuses both of those
// ends.
TEST_F(GeneralInfo, ValidatesItsOwnRanges)
{
    struct Case {
        std::string changes;
        bool accepted;
    } cases[] = {
        {",\"audioVolume\":55", false}, {",\"audioVolume\":-10", false}, {",\"audioVolume\":110", false},
        {",\"audioVolume\":50", true}, {",\"audioVolume\":100", true}, {",\"audioVolume\":0", true},
        {",\"deviceId\":0", true}, {",\"deviceId\":256", true}, {",\"deviceId\":257", false},
        {",\"deviceId\":-1", false}, {",\"subEnable\":2", false}, {",\"wizardEnable\":-1", false},
        {",\"displayMode\":3", false},
    };
    db.record("display", 0, seeded_display(0));
    ASSERT_TRUE(daemon.start());
    for (const Case &c : cases) {
        // Repeated keys: json-c keeps the last one.
        EXPECT_EQ(c.accepted ? TEXT_HEADER "OK" : "", run(page_post("/6081", general_body(c.changes))).out)
            << c.changes;
    }
    // These bodies leave out the main resolution, the sub resolution or the host name, or are not
    // JSON. Each of the three keys is required, and a missing one gets the same empty answer as a
    // bad value.
    for (const std::string &body : {std::string("{\"subResolution\":2,\"hostname\":\"nvr\"}"),
                                    std::string("{\"mainResolution\":2,\"hostname\":\"nvr\"}"),
                                    std::string("{\"mainResolution\":2,\"subResolution\":2}"),
                                    std::string("audioVolume=50")})
        EXPECT_EQ("", run(page_post("/6081", body)).out) << body;
}

// Fixes the order of the requests: the sub output, the device id, the host name, the resolutions,
// the audio output and last the log entry.
TEST_F(GeneralInfo, ChangeStoresAndAnnouncesInOrder)
{
    db.record("display", 0, seeded_display(0));
    db.record("network", 0, seeded_network("old"));
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6081", general_body(",\"mainResolution\":5,\"subEnable\":1,\"audioVolume\":30,"
                                                  "\"hostname\":\"new-name\",\"deviceId\":256,"
                                                  "\"hdmihotplug\":0,\"streamInfo\":1")))
                  .out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_SET_SUB_OUTPUT, REQ_DEVICE_ID_CHANGED, REQ_APPLY_SERVICE,
                                REQ_SET_OUTPUT_RESOLUTION, REQ_SET_OUTPUT_RESOLUTION, REQ_RESOLUTION_CHANGED,
                                REQ_SET_AUDIO_OUTPUT, REQ_LOG_WRITE}),
              journal_codes(j));
    EXPECT_EQ(1, int_at(j[0], 0));
    EXPECT_EQ(256, int_at(j[1], 0));
    EXPECT_EQ(std::string("hostname") + std::string(24, '\0'), section(j[2]));
    // Each resolution request holds the output and then its value: output 0 gets 5 and output 1
    // gets 2. The second is sent although the sub resolution did not change, and the notice that
    // follows both has no payload.
    EXPECT_EQ(0, int_at(j[3], 0));
    EXPECT_EQ(5, int_at(j[3], 1));
    EXPECT_EQ(1, int_at(j[4], 0));
    EXPECT_EQ(2, int_at(j[4], 1));
    EXPECT_EQ(0u, j[5].size);
    EXPECT_EQ(12u, j[6].size);
    EXPECT_EQ(1, int_at(j[6], 0));
    EXPECT_EQ(1, int_at(j[6], 1));
    EXPECT_EQ(30, int_at(j[6], 2));
    op_log_record rec = journal_record<op_log_record>(j[7]);
    EXPECT_EQ(204, rec.subType);
    EXPECT_EQ(913, rec.parameter);
    EXPECT_EQ(0, rec.chanNo);

    std::optional<display> d = db.read<display>("display", 0);
    ASSERT_TRUE(d);
    EXPECT_EQ(5, d->mainResolution);
    EXPECT_EQ(30, d->audioVolume);
    EXPECT_EQ(0, d->subEnable);   // the daemon switches the sub output
    // The page updates the display record in place, so the reserved bytes must survive the write.
    EXPECT_EQ(seeded_display(0).reserved1[0], d->reserved1[0]);
    EXPECT_STREQ("new-name", db.read<network>("network", 0)->hostName);
    EXPECT_EQ("256", db.param("deviceid").value_or(""));
    EXPECT_EQ("0", db.param("hdmihotplug").value_or(""));
    EXPECT_EQ("1", db.param("stream_information").value_or(""));
    EXPECT_EQ("1", db.param("display_mode").value_or(""));
    // This parameter is written on the path that restarts the recorder, as
    // HomologousChangeAnswersThenRestarts shows. An ordinary change must not create it.
    EXPECT_FALSE(db.param("quick_screen"));
}

// While curControl is 1, a request to switch the sub output is not sent and the answer is "SUB"
// instead of "OK". The rest of the body still takes effect, so the device id, host name, audio and
// log requests go out. No resolution request appears because the body repeats the stored
// resolutions.
TEST_F(GeneralInfo, SubOutputInControlAnswersSub)
{
    db.record("display", 0, seeded_display(1));
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "SUB", run(page_post("/6081", general_body(",\"subEnable\":1"))).out);
    EXPECT_EQ((std::vector<int>{REQ_DEVICE_ID_CHANGED, REQ_APPLY_SERVICE, REQ_SET_AUDIO_OUTPUT, REQ_LOG_WRITE}),
              journal_codes(journal()));
}

// A host name that /1012 would refuse refuses the whole body: nothing is
// stored or sent.
TEST_F(GeneralInfo, AnInvalidOrEmptyHostNameRefusesTheBody)
{
    db.record("display", 0, seeded_display(0));
    db.record("network", 0, seeded_network("kept"));
    ASSERT_TRUE(daemon.start());
    for (const char *name : {"bad name;x", "bad name!", ""}) {
        // The volume 10 is valid and differs from the stored 60, so a page that saved the display
        // record before checking the host name would be caught.
        const std::string body = general_body(",\"hostname\":\"" + std::string(name) + "\",\"audioVolume\":10");
        EXPECT_EQ("", run(page_post("/6081", body)).out) << name;
    }
    EXPECT_STREQ("kept", db.read<network>("network", 0)->hostName);
    EXPECT_EQ(seeded_display(0).audioVolume, db.read<display>("display", 0)->audioVolume);
    EXPECT_TRUE(journal().empty());
}

using GeneralInfoOrder = InProcessPageTest;

// Calls the handler inside the test process, which lets the fixture note how many requests were
// journaled when the answer was written. The handler takes a writable buffer, so body is not
// const.
TEST_F(GeneralInfoOrder, HomologousChangeAnswersThenRestarts)
{
    db.record("display", 0, seeded_display(0));
    ASSERT_TRUE(daemon.start());
    std::string body = general_body(",\"isHomologousChanged\":1,\"homologous\":0");
    on_set_general_info(&body[0]);
    EXPECT_EQ(TEXT_HEADER "OK", page);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_DEVICE_ID_CHANGED, REQ_APPLY_SERVICE, REQ_SET_AUDIO_OUTPUT, REQ_LOG_WRITE,
                                REQ_REBOOT}),
              journal_codes(j));
    // The restart is sent after the answer was written.
    EXPECT_GE(journaled_at_reply, 0);
    // The journal ends with five entries and the restart is the fifth. Fewer than five at the time
    // of the answer means that the restart came later, and a value of at least 0 shows that the
    // moment was recorded at all.
    EXPECT_LT(journaled_at_reply, 5);
    EXPECT_EQ("1", db.param("quick_screen").value_or(""));
    EXPECT_EQ("0", db.param("homologous").value_or(""));
    // The body asks for subEnable 0 and no sub output request is sent, yet the record now holds 1.
    // On this path the page writes the field itself, unlike an ordinary change.
    EXPECT_EQ(1, db.read<display>("display", 0)->subEnable);
}

} // namespace
