// The SNMP agent's settings, the multicast address and the address-conflict
// checks.
#include "kxdb.h"
#include "network_fixture.h"
#include "network_records.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "record_text.h"

#include <string>
#include <vector>

namespace {

// Runs the SNMP, multicast and address-conflict pages against seeded records and a scripted
// daemon. The SNMP tests follow a write from the posted keys through the port check to the stored
// record, and pin down which fields are kept and which fall back to zero. The multicast and
// conflict tests look at the other end: how the request sent to the daemon is filled and how its
// answer turns into page text. The stored_snmp function takes the agent's port as an argument,
// since one test needs a port that is really in use.
snmp stored_snmp(int agent_port)
{
    snmp s;
    memset(&s, 0, sizeof s);
    s.v1_enable = 1;
    s.v2c_enable = 1;
    // Each community and password has a text of its own, so a write that mixed up the read and
    // write sides would fail the byte comparison.
    set_text(s.write_community, "private");
    set_text(s.read_community, "public");
    s.v3_enable = 1;
    set_text(s.read_security_name, "reader");
    s.read_level_security = 2;
    s.read_auth_algorithm = 1;
    set_text(s.read_auth_password, "read-auth-secret");
    s.read_pri_algorithm = 1;
    set_text(s.read_pri_password, "read-pri-secret");
    set_text(s.write_security_name, "writer");
    s.write_level_security = 3;
    s.write_auth_algorithm = 0;
    set_text(s.write_auth_password, "write-auth-secret");
    s.write_pri_algorithm = 0;
    set_text(s.write_pri_password, "write-pri-secret");
    s.port = agent_port;
    return s;
}

// Stops right after the port key, so that the test can add the port number and the service ports.
// The communities and passwords are empty here although all of them are seeded.
const char kStoredPage[] =
    JSON_HEADER "{ \"v1_enable\": 1, \"v2c_enable\": 1, \"write_community\": \"\", "
    "\"read_community\": \"\", \"v3_enable\": 1, \"read_security_name\": \"reader\", "
    "\"read_level_security\": 2, \"read_auth_algorithm\": 1, \"read_auth_password\": \"\", "
    "\"read_pri_algorithm\": 1, \"read_pri_password\": \"\", \"write_security_name\": \"writer\", "
    "\"write_level_security\": 3, \"write_auth_algorithm\": 0, \"write_auth_password\": \"\", "
    "\"write_pri_algorithm\": 0, \"write_pri_password\": \"\", \"port\": ";

port service_ports()
{
    port p;
    memset(&p, 0, sizeof p);
    p.sshPort = 22;
    p.httpPort = 80;
    p.rtspPort = 554;
    p.httpsPort = 443;
    return p;
}

using SnmpPage = PageTest;

// The service ports come from the port record, so both records are seeded. The empty journal shows
// that the page is built from the database without asking the daemon.
TEST_F(SnmpPage, GetHidesTheCommunitiesAndPasswordsAndAddsTheServicePorts)
{
    db.record("snmp", 0, stored_snmp(161));
    db.record("port", 0, service_ports());
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(std::string(kStoredPage) +
                  "161, \"sshPort\": 22, \"httpPort\": 80, \"rtspPort\": 554, \"httpsPort\": 443 }",
              run(page_get("/7090")).out);
    EXPECT_TRUE(journal().empty());
}

TEST_F(SnmpPage, SetKeepsEmptyPasswordsAndTestsOnlyAChangedPort)
{
    // With this port occupied, a check that tried to bind it would fail. The OK further down
    // therefore shows that sending the stored port again skips the check.
    HeldPort held;   // the agent itself listens on its stored port
    db.record("snmp", 0, stored_snmp(held.port()));
    db.param("max_poe_num", 8);
    ASSERT_TRUE(daemon.start());
    // Left without its closing brace so that each request can add a port. It mixes the cases for
    // secrets: a new one (write_pri_password), an empty one (read_auth_password) and absent ones
    // (read_pri_password, write_auth_password).
    const std::string base = R"({"v1_enable":0,"v2c_enable":1,"write_community":"w2",)"
                             R"("read_community":")" + std::string(70, 'r') + R"(",)"
                             R"("read_auth_password":"","write_pri_password":"new-pri")";
    // A refused port leaves the whole record as stored.
    for (int refused : {23008, 0})
        EXPECT_EQ(TEXT_HEADER "POE_Port_Error",
                  run(page_post("/7091", base + ",\"port\":" + std::to_string(refused) + "}")).out);
    EXPECT_EQ(record_bytes(stored_snmp(held.port())), record_bytes(*db.read<snmp>("snmp", 0)));

    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7091", base + ",\"port\":" + std::to_string(held.port()) + "}")).out);
    // Built from zero: the v3 switch, security names, levels and algorithms are absent from the
    // body and so are reset, while secrets that are absent or empty keep their stored text. The
    // read community is cut from 70 to 63 characters.
    snmp expected;
    memset(&expected, 0, sizeof expected);
    expected.v2c_enable = 1;
    set_text(expected.write_community, "w2");
    set_text(expected.read_community, std::string(63, 'r').c_str());
    set_text(expected.read_auth_password, "read-auth-secret");
    set_text(expected.read_pri_password, "read-pri-secret");
    set_text(expected.write_auth_password, "write-auth-secret");
    set_text(expected.write_pri_password, "new-pri");
    expected.port = held.port();
    EXPECT_EQ(record_bytes(expected), record_bytes(*db.read<snmp>("snmp", 0)));

    // An absent port keeps the agent's port; absent or empty communities
    // are kept like the passwords.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7091", R"({"v1_enable":1,"read_community":""})")).out);
    EXPECT_EQ(held.port(), db.read<snmp>("snmp", 0)->port);
    EXPECT_STREQ("new-pri", db.read<snmp>("snmp", 0)->write_pri_password);
    EXPECT_STREQ("w2", db.read<snmp>("snmp", 0)->write_community);
    EXPECT_EQ(std::string(63, 'r'), db.read<snmp>("snmp", 0)->read_community);
    EXPECT_EQ("", run(page_post("/7091", "v1_enable=1")).out);
    std::vector<JournalEntry> j = journal();
    // Of the five writes only the two answered with OK reach the daemon. The two refused ports and
    // the body that is not JSON leave no entry.
    EXPECT_EQ(std::vector<int>(2, REQ_APPLY_SERVICE), journal_codes(j));
    EXPECT_EQ("snmp", payload_text(j[0].payload));
}

using MulticastPage = PageTest;

TEST_F(MulticastPage, SetKeepsAbsentKeysAndAnswersTheDaemonsResult)
{
    multicast m;
    memset(&m, 0, sizeof m);
    set_text(m.ip, "239.1.1.1");
    // A pattern other than zero, so that the comparison below fails if the write rebuilds the
    // record instead of changing the stored one.
    memset(m.reserved, 0x5a, sizeof m.reserved);
    db.record("multicast", 0, m);
    // The 3 stands for a result other than success. The page hands it on as res, and the record is
    // stored all the same.
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_SET_MULTICAST, int32_t(3))));
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 0, \"ip\": \"239.1.1.1\" }", run(page_get("/7033")).out);
    EXPECT_EQ(JSON_HEADER "{ \"res\": 3 }", run(page_post("/7034", R"({"enable":1})")).out);
    // Only the enable switch was sent, so the address and the reserved bytes must come through
    // unchanged.
    multicast expected = m;
    expected.enable = 1;
    EXPECT_EQ(record_bytes(expected), record_bytes(*db.read<multicast>("multicast", 0)));
    EXPECT_EQ(JSON_HEADER "{ \"res\": 3 }",
              run(page_post("/7034", "{\"ip\":\"" + std::string(80, '2') + "\"}")).out);
    // Of the 80 digits 64 are stored. The text is not an address, yet the page takes it and leaves
    // the result to the daemon.
    EXPECT_EQ(std::string(64, '2'), db.read<multicast>("multicast", 0)->ip);
    EXPECT_EQ(JSON_ERROR, run(page_post("/7034", "enable=1")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(std::vector<int>(2, REQ_SET_MULTICAST), journal_codes(j));
    // The daemon gets the complete record after the change, not just the keys that were posted.
    EXPECT_EQ(record_bytes(expected), j[0].payload);
}

using IpConflict = PageTest;

TEST_F(IpConflict, DaemonsAnswerBecomesZeroOrMinusOne)
{
    // The daemon's 1 means a conflict and becomes -1 on the page, while its 0 stays 0. Each of the
    // two requests gets a different answer, so both cases are covered.
    ASSERT_TRUE(daemon.start(DaemonScript()
                                 .reply_record(REQ_CHECK_IP_CONFLICT, int32_t(1))
                                 .reply_record(REQ_CHECK_IP_CONFLICT_DEV, int32_t(0))));
    EXPECT_EQ(TEXT_HEADER "-1", run(page_post("/7070", "{\"ip\":\"" + std::string(30, '1') + "\"}")).out);
    EXPECT_EQ(TEXT_HEADER "0",
              run(page_post("/7071", "{\"dev\":\"eth0-with-a-long-name\",\"ip\":\"192.168.100.200.1\"}")).out);
    EXPECT_EQ("", run(page_post("/7070", "ip=1")).out);
    EXPECT_EQ("", run(page_post("/7071", "")).out);
    std::vector<JournalEntry> j = journal();
    // Two entries for four requests: the bodies without usable JSON were dropped before anything
    // was sent.
    ASSERT_EQ((std::vector<int>{REQ_CHECK_IP_CONFLICT, REQ_CHECK_IP_CONFLICT_DEV}), journal_codes(j));
    // The texts are cut to their fields: 19 of 30 characters in the plain request, and 15 for both
    // the device name and the address in the request that names a device.
    EXPECT_EQ(std::string(19, '1'), journal_record<ip_conflict_req>(j[0]).ip);
    const ip_conflict_dev_req dev = journal_record<ip_conflict_dev_req>(j[1]);
    EXPECT_EQ("eth0-with-a-lon", std::string(dev.dev));
    EXPECT_EQ("192.168.100.200", std::string(dev.ip));
}

TEST_F(IpConflict, BuiltInDaemonFindsNoConflict)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "0", run(page_post("/7070", R"({"ip":"192.168.1.30"})")).out);
}

} // namespace
