// The ports page: the port-conflict test with the PoE cameras' ports, the
// access switch and the push messages.
#include "kxdb.h"
#include "network_fixture.h"
#include "page_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

// Posts port settings to "/7051" and reads them back through "/7050", "/7092" and "/7093". A test
// stores a record from stored_ports, starts the daemon, and posts a body from port_body, whose
// RTSP and service ports match that record. It then looks at three places: the page's output, the
// stored rows and parameters, and the journal of what the daemon was sent. Refused posts must
// leave the last two untouched; accepted ones must send their codes in a fixed order.
port stored_ports()
{
    port p;
    memset(&p, 0, sizeof p);
    p.enableSsh = 0;
    p.sshPort = 22;
    p.httpPort = 80;
    p.rtspPort = 554;
    p.servicePort = 6036;
    snprintf(p.hostName, sizeof p.hostName, "%s", "nvr.example");
    p.enableHostName = 1;
    p.httpsPort = 443;
    // A non-zero filler: the whole-record comparison after a store would show if the page cleared
    // or overwrote this field.
    p.reserved = 0x5a5a5a5a;
    return p;
}

// `more` holds further JSON members without a leading comma, which is added here when the text is
// not empty. "enableSsh" is 1, unlike in stored_ports.
std::string port_body(int ssh, int http, int https, const std::string &more = "")
{
    return "{\"enableSsh\":1,\"sshPort\":" + std::to_string(ssh) + ",\"httpPort\":" +
           std::to_string(http) + ",\"httpsPort\":" + std::to_string(https) +
           ",\"rtspPort\":554,\"servicePort\":6036,\"enableMsg\":1" + (more.empty() ? "" : "," + more) + "}";
}

using PortPage = PageTest;

// With 4, 8 or 16 PoE ports, the range from 23001 to 23000 plus the count is refused: for 4, port
// 23004 fails and 23005 passes. Port 23000 lies below the range, and the counts 0, 2 and 32
// reserve nothing.
TEST_F(PortPage, PoePortsAreReservedOnlyForFourEightOrSixteenPorts)
{
    struct Case {
        int poe;       // "max_poe_num"
        int port;
        bool refused;
    } cases[] = {
        {4, 23004, true},   {4, 23005, false},  {2, 23004, false}, {32, 23004, false},
        {16, 23016, true},  {8, 23016, false},  {4, 23000, false}, {8, 23001, true},
        {16, 23000, false}, {0, 23001, false},
    };
    ASSERT_TRUE(daemon.start());
    for (const Case &c : cases) {
        // Written anew for each case, because an accepted post stores its SSH port and a port
        // already stored can be exempt from the test.
        db.record("port", 0, stored_ports());
        db.param("max_poe_num", c.poe);
        EXPECT_EQ(c.refused ? TEXT_HEADER "POE_Port_Error" : TEXT_HEADER "OK",
                  run(page_post("/7051", port_body(c.port, 80, 443))).out)
            << c.poe << " PoE ports, port " << c.port;
    }
    // The HTTP and HTTPS ports are tested the same way.
    db.param("max_poe_num", 4);
    for (const std::string &body : {port_body(22, 23001, 443), port_body(22, 80, 23001)})
        EXPECT_EQ(TEXT_HEADER "POE_Port_Error", run(page_post("/7051", body)).out) << body;
}

TEST_F(PortPage, PortsInUseAreRefusedUnlessStoredAndRtspIsNeverTested)
{
    // This process keeps listening on the port until the test ends, so the page finds it in use on
    // every post.
    HeldPort held;
    port p = stored_ports();
    p.httpPort = held.port();
    db.record("port", 0, p);
    ASSERT_TRUE(daemon.start());
    // The stored port in use by the recorder itself passes; the RTSP port is
    // stored untested.
    std::string body = port_body(22, held.port(), 443);
    // The 14 characters are the length of "rtspPort":554 with its quotes and colon.
    body.replace(body.find("\"rtspPort\":554"), 14, "\"rtspPort\":" + std::to_string(held.port()));
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7051", body)).out);
    EXPECT_EQ(held.port(), db.read<port>("port", 0)->rtspPort);
    // The held port passes only in the field where it is stored, HTTP; as the SSH or HTTPS port it
    // is refused. An HTTPS port of 0 is refused as well.
    for (const std::string &refused : {port_body(held.port(), held.port(), 443),
                                       port_body(22, held.port(), held.port()),
                                       port_body(22, held.port(), 0)})
        EXPECT_EQ(TEXT_HEADER "POE_Port_Error", run(page_post("/7051", refused)).out) << refused;
}

// Port 23002 falls in the range of 8 PoE ports. The rest of the body asks for every kind of store
// and for a reboot, so anything done before the refusal would show up below.
TEST_F(PortPage, RefusedPortStoresAndSendsNothingEvenWithReboot)
{
    db.record("port", 0, stored_ports());
    db.param("max_poe_num", 8);
    db.param("ch_access", 0);
    ASSERT_TRUE(daemon.start());
    const std::string before_port = *db.bytes("port", 0);
    // Row 3 belongs to the last of the four channels in the body.
    const std::string before_rows = *db.bytes("push_msg_event", 3);
    const std::string body =
        port_body(23002, 80, 443,
                  R"("needReboot":1,"enableAccess":1,"pushType":3,"PushTypeNvrAlarmIn":7,)"
                  R"("channel_num":4,"pushTypeArr":[1,2,3,4],"pushNvrPos":"x","pushVideoStream":1)");
    EXPECT_EQ(TEXT_HEADER "POE_Port_Error", run(page_post("/7051", body)).out);
    EXPECT_EQ(before_port, *db.bytes("port", 0));
    EXPECT_EQ(before_rows, *db.bytes("push_msg_event", 3));
    for (const char *key : {"push_type", "pushmsg_alarmin_type", "enable_push_msg", "video_push_stream"})
        EXPECT_FALSE(db.param(key)) << key;
    // The row is still all zero bytes, so "pushNvrPos" was not written.
    EXPECT_EQ(std::string(sizeof(push_msg_nvr_event), '\0'), *db.bytes("push_msg_nvr_event", 0));
    EXPECT_TRUE(journal().empty());
}

TEST_F(PortPage, SetStoresPortsAndPushSettingsThenApplies)
{
    db.record("port", 0, stored_ports());
    // Sets how many channel rows there are; the list read back below has four entries although the
    // body gives only two.
    db.param("max_cameras", 4);
    ASSERT_TRUE(daemon.start());
    // "servicePort" differs and has no effect; "enableMsg" 5 stores "0";
    // entries beyond the list store type 0; the daemon stores the access switch.
    const std::string body = "{\"enableSsh\":1,\"sshPort\":2222,\"httpPort\":8080,\"rtspPort\":8554,"
                             "\"servicePort\":7000,\"enableMsg\":5,\"needReboot\":1,\"enableAccess\":1,"
                             "\"pushType\":3,\"PushTypeNvrAlarmIn\":7,\"channel_num\":3,"
                             "\"pushTypeArr\":[6,\"x\"],\"pushNvrPos\":\"" + std::string(70, 'p') +
                             "\",\"pushVideoStream\":1}";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7051", body)).out);
    port expected = stored_ports();
    // Only these four fields may change. The posted service port 7000 is ignored, and the host
    // name and the reserved field have to survive.
    expected.enableSsh = 1;
    expected.sshPort = 2222;
    expected.httpPort = 8080;
    expected.rtspPort = 8554;   // "httpsPort" absent: kept
    EXPECT_EQ(record_bytes(expected), record_bytes(*db.read<port>("port", 0)));
    EXPECT_EQ("3", db.param("push_type").value_or(""));
    EXPECT_EQ("7", db.param("pushmsg_alarmin_type").value_or(""));
    EXPECT_EQ("0", db.param("enable_push_msg").value_or(""));
    EXPECT_EQ("1", db.param("video_push_stream").value_or(""));
    std::vector<JournalEntry> j = journal();
    // The order matters: access switch, message switch, then the two codes that follow a port
    // change, and last the two that come with "needReboot". A post with unchanged access and no
    // reboot sends just the middle three, as a later test shows.
    EXPECT_EQ((std::vector<std::string>{"3618", "3617", "3485:204/918", "1702", "3485:200/900", "1703"}),
              sent_codes(j));
    // The access switch travels as a 32-bit integer, whereas the message switch after it travels
    // as text.
    EXPECT_EQ(int_bytes<int32_t>(1), j[0].payload);
    // The text and nothing of the stack after it.
    EXPECT_EQ(std::string("0") + std::string(9, '\0'),
              std::string(j[1].payload.begin(), j[1].payload.end()));
    EXPECT_EQ("more", payload_text(j[3].payload));
    EXPECT_EQ(0u, j[5].size);

    // The access switch is the daemon's now; the read keys differ from the
    // write keys.
    EXPECT_EQ(JSON_HEADER "{ \"enableSsh\": 1, \"sshPort\": 2222, \"httpPort\": 8080, \"httpsPort\": 443, "
                          "\"rtspPort\": 8554, \"servicePort\": 6036, \"enable_access\": 1, \"PushTypeArr\": "
                          "[ 6, 0, 0, 0 ], \"PushNvrAlarmInType\": 7, \"enableMsg\": 0, \"push_stream\": 1, "
                          "\"pushNvrPos\": \"" + std::string(64, 'p') + "\" }",
              run(page_get("/7050")).out);
    // The same switch read through its own page, which confirms that the daemon stored it.
    EXPECT_EQ(JSON_HEADER "{ \"access\": 1 }", run(page_get("/7092")).out);
}

// A read that fails, or the port write, stores nothing and tells no one:
// the page reads everything before it stores and stores before it tells.
TEST_F(PortPage, AFailedReadOrPortWriteStoresAndSendsNothing)
{
    db.record("port", 0, stored_ports());
    push_msg_nvr_event nvr;
    memset(&nvr, 0, sizeof nvr);
    snprintf(nvr.pushNvrPos, sizeof nvr.pushNvrPos, "%s", "1,2");
    db.record("push_msg_nvr_event", 0, nvr);
    // Differs from the posted "enableAccess" 1, so the page would have a change to send if it got
    // that far.
    db.param("ch_access", 0);
    db.param("enable_push_msg", 1);
    ASSERT_TRUE(daemon.start());
    const std::string before_port = *db.bytes("port", 0);
    const std::string body = port_body(22, 80, 443, R"("enableAccess":1,"pushType":3,"pushVideoStream":1)");
    for (const char *fault : {"read:push_msg_nvr_event", "lookup:push_msg_nvr_event", "read:param",
                              "lookup:param", "write:port"}) {
        CgiRequest req = page_post("/7051", body);
        // The fault goes into the environment of this one request. The daemon is already running
        // without it, and the test's own reads are not affected.
        req.env.emplace_back("NVR_KXDB_FAULT", fault);
        // A failure gives no output at all, not even the header, unlike a refused port with its
        // error text.
        EXPECT_EQ("", run(req).out) << fault;
        EXPECT_EQ(before_port, *db.bytes("port", 0)) << fault;
        EXPECT_STREQ("1,2", db.read<push_msg_nvr_event>("push_msg_nvr_event", 0)->pushNvrPos) << fault;
        for (const char *key : {"push_type", "video_push_stream"})
            EXPECT_FALSE(db.param(key)) << fault << " " << key;
        EXPECT_EQ("0", db.param("ch_access").value_or("")) << fault;
    }
    // Checked once after the loop, so it covers all five faults.
    EXPECT_EQ((std::vector<std::string>{}), sent_codes(journal()));
}

TEST_F(PortPage, UnchangedAccessIsNotSentAndValidatorRefusals)
{
    db.record("port", 0, stored_ports());
    // Equal to the posted value, so the access code is missing from the journal at the end.
    db.param("ch_access", 1);
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7051", port_body(22, 80, 443, "\"enableAccess\":1"))).out);
    const std::string good = port_body(22, 80, 443);
    struct Case {
        const char *what;
        std::string from, to;
    } refusals[] = {
        {"enableMsg -1", "\"enableMsg\":1", "\"enableMsg\":-1"},
        {"enableSsh 2", "\"enableSsh\":1", "\"enableSsh\":2"},
        {"no sshPort", "\"sshPort\":22,", ""},
        {"negative servicePort", "\"servicePort\":6036", "\"servicePort\":-5"},
    };
    for (const Case &c : refusals) {
        std::string body = good;
        // Each case changes one piece of a body that is otherwise accepted, so the refusal can
        // only come from that piece. `from` has to occur in the body exactly as written, or
        // replace throws on the missing position.
        body.replace(body.find(c.from), c.from.size(), c.to);
        EXPECT_EQ("", run(page_post("/7051", body)).out) << c.what;
    }
    EXPECT_EQ("", run(page_post("/7051", "enableSsh=1")).out);
    // These three codes come from the accepted post at the top; the refused bodies added none.
    EXPECT_EQ((std::vector<std::string>{"3617", "3485:204/918", "1702"}), sent_codes(journal()));
}

// Covers what the pages report when parameters are absent: an alarm type of 65535, a PoE count of
// 0, and 0 for the access and stream switches.
TEST_F(PortPage, GetDefaultsAndThePoeCount)
{
    db.record("port", 0, stored_ports());
    ASSERT_TRUE(daemon.start());
    // "max_cameras" absent: no channel rows; "enable_push_msg" outside 0..1
    // reads as 0.
    db.param("enable_push_msg", "3");
    EXPECT_EQ(JSON_HEADER "{ \"enableSsh\": 0, \"sshPort\": 22, \"httpPort\": 80, \"httpsPort\": 443, "
                          "\"rtspPort\": 554, \"servicePort\": 6036, \"enable_access\": 0, \"PushTypeArr\": "
                          "[ ], \"PushNvrAlarmInType\": 65535, \"enableMsg\": 0, \"push_stream\": 0, "
                          "\"pushNvrPos\": \"\" }",
              run(page_get("/7050")).out);
    EXPECT_EQ(JSON_HEADER "{ \"max_poe_num\": 0 }", run(page_get("/7093")).out);
    db.param("max_poe_num", 8);
    EXPECT_EQ(JSON_HEADER "{ \"max_poe_num\": 8 }", run(page_get("/7093")).out);
    EXPECT_EQ(JSON_HEADER "{ \"access\": 0 }", run(page_get("/7092")).out);
    // Reading the settings sends the daemon nothing.
    EXPECT_TRUE(journal().empty());
}

} // namespace
