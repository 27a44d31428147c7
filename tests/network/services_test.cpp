// PPPoE dial-up, dynamic DNS and the alarm mail account with its test mail.
#include "kxdb.h"
#include "network_fixture.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "record_text.h"

#include <string>
#include <vector>

namespace {

pppoe stored_pppoe()
{
    pppoe p;
    // Clears the padding and the tails of the text fields too. The tests compare whole records
    // byte for byte, so leftover stack bytes would make two equal records differ.
    memset(&p, 0, sizeof p);
    p.enable = 1;
    p.autoConnect = 1;
    set_text(p.userName, "dialer");
    set_text(p.password, "stored-secret");
    return p;
}

ddns stored_ddns()
{
    ddns d;
    memset(&d, 0, sizeof d);
    d.enable = 1;
    set_text(d.domain, "example.org");
    set_text(d.userName, "dns-user");
    set_text(d.password, "stored-secret");
    set_text(d.hostName, "nvr");
    set_text(d.freeDNSHash, "stored-hash");
    d.updateFreq = 10;
    d.http_port = 80;
    d.rtsp_port = 554;
    return d;
}

email stored_email()
{
    email e;
    memset(&e, 0, sizeof e);
    e.enable = 1;
    set_text(e.userName, "mailer");
    set_text(e.password, "stored-secret");
    set_text(e.smtpServer, "smtp.example.org");
    e.smtpPort = 25;
    // Gives every receiver its own address, name and reserved value (40, 41 and so on), so a test
    // can tell a slot that was cleared or kept from one that was swapped with its neighbour.
    for (int i = 0; i < EMAIL_RECEIVERS; ++i) {
        e.receivers[i].reserved = 40 + i;
        set_text(e.receivers[i].receiverAddr, ("r" + std::to_string(i) + "@example.org").c_str());
        set_text(e.receivers[i].receiverName, ("r" + std::to_string(i)).c_str());
    }
    return e;
}

// The keys that a mail write needs, without the braces, so that a test can add further keys before
// closing the object. An enableTls of 2 is accepted here, while 3 is refused further down.
const char kEmailValid[] = R"("smtpPort":587,"enableTls":2,"enableAttach":1,"captureInterval":5)";

// One page pair of the password test. stored_password is a plain function pointer, so the lambdas
// in the table capture nothing and get the database as an argument; they read the record anew at
// each call and so see the latest write.
struct SecretCase {
    const char *get;
    const char *set;
    std::string valid;   // the keys the write needs, besides the password
    std::string (*stored_password)(DbSeed &);
};

using ServicesPage = PageTest;

TEST_F(ServicesPage, PasswordsAreNeverShownAndAnEmptyOneIsKept)
{
    const SecretCase cases[] = {
        {"/7010", "/7011", R"("enable":0,"userName":"u2")",
         [](DbSeed &d) { return std::string(d.read<pppoe>("pppoe", 0)->password); }},
        {"/7020", "/7021", R"("enable":0,"updateFreq":0,"userName":"u2")",
         [](DbSeed &d) { return std::string(d.read<ddns>("ddns", 0)->password); }},
        {"/7030", "/7031", std::string(kEmailValid) + R"(,"userName":"u2")",
         [](DbSeed &d) { return std::string(d.read<email>("email", 0)->password); }},
    };
    db.record("pppoe", 0, stored_pppoe());
    db.record("ddns", 0, stored_ddns());
    db.record("email", 0, stored_email());
    ASSERT_TRUE(daemon.start());
    for (const SecretCase &c : cases) {
        // Two ways to send no password: an empty string and no key at all. Both must leave the
        // stored one in place.
        for (const std::string &password : {std::string(",\"password\":\"\""), std::string()}) {
            EXPECT_EQ(TEXT_HEADER "OK", run(page_post(c.set, "{" + c.valid + password + "}")).out) << c.set;
            EXPECT_EQ("stored-secret", c.stored_password(db)) << c.set;
        }
        // Read after the two writes, so u2 shows that they were stored, while the password key is
        // still printed but with an empty value.
        const std::string page = run(page_get(c.get)).out;
        EXPECT_NE(std::string::npos, page.find("\"userName\": \"u2\"")) << c.get;
        EXPECT_NE(std::string::npos, page.find("\"password\": \"\"")) << c.get;
        // Looks for a part of the stored password in the whole page, so a leak under some other
        // key would be found as well.
        EXPECT_EQ(std::string::npos, page.find("secret")) << c.get;
        EXPECT_EQ(TEXT_HEADER "OK",
                  run(page_post(c.set, "{" + c.valid + ",\"password\":\"new-secret\"}")).out);
        EXPECT_EQ("new-secret", c.stored_password(db)) << c.set;
    }
    // Nine writes, three to a page, each giving 1702 followed by a 3485 entry whose last number is
    // 915, 916 or 917 depending on the page. The reads in between add nothing to the journal.
    EXPECT_EQ((std::vector<std::string>{"1702", "3485:204/915", "1702", "3485:204/915", "1702",
                                        "3485:204/915", "1702", "3485:204/916", "1702",
                                        "3485:204/916", "1702", "3485:204/916", "1702",
                                        "3485:204/917", "1702", "3485:204/917", "1702",
                                        "3485:204/917"}),
              sent_codes(journal()));
    // With three writes per page, entries 0, 3 and 6 are the first ones of PPPoE, dynamic DNS and
    // mail. The mail service goes by "mail" here, although its record is called "email".
    std::vector<JournalEntry> applied = sent(journal(), REQ_APPLY_SERVICE);
    EXPECT_EQ("pppoe", payload_text(applied[0].payload));
    EXPECT_EQ("ddns", payload_text(applied[3].payload));
    EXPECT_EQ("mail", payload_text(applied[6].payload));
}

TEST_F(ServicesPage, RefusedWritesAnswerNothingAndStoreNothing)
{
    // Each row breaks one rule: a switch above 1, a required key left out, a body that is not JSON
    // or is empty, a negative number, or an enableTls of 3. The other keys of a mail row are
    // valid, so the refusal can only come from the one bad value.
    const std::pair<const char *, std::string> cases[] = {
        {"/7011", R"({"enable":2})"},
        {"/7011", R"({"userName":"u"})"},
        {"/7011", "enable=1"},
        {"/7021", R"({"enable":1,"updateFreq":-1})"},
        {"/7021", R"({"enable":1})"},
        {"/7021", ""},
        {"/7031", R"({"smtpPort":25,"enableTls":3,"enableAttach":0,"captureInterval":0})"},
        {"/7031", R"({"smtpPort":-1,"enableTls":0,"enableAttach":0,"captureInterval":0})"},
        {"/7031", R"({"smtpPort":25,"enableTls":0,"enableAttach":2,"captureInterval":0})"},
        {"/7031", R"({"smtpPort":25,"enableTls":0,"enableAttach":0,"captureInterval":-5})"},
    };
    db.record("pppoe", 0, stored_pppoe());
    db.record("ddns", 0, stored_ddns());
    db.record("email", 0, stored_email());
    ASSERT_TRUE(daemon.start());
    for (const auto &c : cases)
        EXPECT_EQ("", run(page_post(c.first, c.second)).out) << c.first << " " << c.second;
    // Whole records are compared, so a write that stored some fields before it met the bad one
    // would show up here.
    EXPECT_EQ(record_bytes(stored_pppoe()), record_bytes(*db.read<pppoe>("pppoe", 0)));
    EXPECT_EQ(record_bytes(stored_ddns()), record_bytes(*db.read<ddns>("ddns", 0)));
    EXPECT_EQ(record_bytes(stored_email()), record_bytes(*db.read<email>("email", 0)));
    // A refused body must not reach the daemon at all, neither to apply the service nor to log a
    // change.
    EXPECT_TRUE(journal().empty());
}

TEST_F(ServicesPage, PppoeShowsNoAddressWhileTheLinkIsDown)
{
    db.record("pppoe", 0, stored_pppoe());
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 1, \"autoConnect\": 1, \"userName\": \"dialer\", "
                          "\"password\": \"\", \"pppoeipaddr\": \"0.0.0.0\" }",
              run(page_get("/7010")).out);
}

TEST_F(ServicesPage, DdnsWritesPortsUnderOtherKeysThanItReads)
{
    db.record("ddns", 0, stored_ddns());
    ASSERT_TRUE(daemon.start());
    // The write takes the ports from http and rtsp. The page prints them as http_port and
    // rtsp_port, and the http_port of 1 sent here must have no effect. The domain has 70
    // characters to test the cut.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/7021", R"({"enable":1,"updateFreq":30,"http":8080,"rtsp":8554,)"
                                     R"("http_port":1,"domain":")" + std::string(70, 'd') + "\"}"))
                  .out);
    // Starts from zero and not from the stored record, because text keys missing from the body are
    // emptied: the old user name and host name are gone. Only the two secrets outlive a write that
    // does not name them.
    ddns expected;
    memset(&expected, 0, sizeof expected);
    expected.enable = 1;
    // 63 characters and the terminating zero are what is left of the 70 sent.
    set_text(expected.domain, std::string(63, 'd').c_str());
    set_text(expected.password, "stored-secret");
    // The update hash authenticates like a password: kept, never shown.
    set_text(expected.freeDNSHash, "stored-hash");
    expected.updateFreq = 30;
    expected.http_port = 8080;
    expected.rtsp_port = 8554;
    EXPECT_EQ(record_bytes(expected), record_bytes(*db.read<ddns>("ddns", 0)));
    const std::string page = run(page_get("/7020")).out;
    // Checks only that the page starts with this text, since the value of the mac key that follows
    // is left open. The stored hash appears as an empty string, just like the password.
    EXPECT_EQ(0u, page.find(JSON_HEADER "{ \"enable\": 1, \"domain\": \"" + std::string(63, 'd') +
                            "\", \"userName\": \"\", \"password\": \"\", \"hostName\": \"\", "
                            "\"ddnsurl\": \"\", \"freeDNSHash\": \"\", \"updateFreq\": 30, "
                            "\"http_port\": 8080, \"rtsp_port\": 8554, \"mac\": \""))
        << page;
}

TEST_F(ServicesPage, EmailTakesTwoReceiversAndTheHostNameOfThePortRecord)
{
    db.record("email", 0, stored_email());
    // The host name sent to the mail page is kept in the port record, so that record needs values
    // of its own to show which fields the write touches.
    port p;
    memset(&p, 0, sizeof p);
    p.sshPort = 22;
    p.httpPort = 80;
    p.rtspPort = 554;
    set_text(p.hostName, "old-host");
    db.record("port", 0, p);
    ASSERT_TRUE(daemon.start());
    // The second receiver has no name and the third is left out, which covers a missing key and a
    // missing list entry. The host name has 300 characters, more than its field holds.
    const std::string body = std::string("{") + kEmailValid +
                             R"(,"enableHostName":1,"hostName":")" + std::string(300, 'h') +
                             R"(","receivers":[{"receiverAddr":"a@example.org","receiverName":"A"},)"
                             R"({"receiverAddr":"b@example.org"}]})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7031", body)).out);
    const email e = *db.read<email>("email", 0);
    EXPECT_STREQ("a@example.org", e.receivers[0].receiverAddr);
    EXPECT_STREQ("A", e.receivers[0].receiverName);
    EXPECT_STREQ("b@example.org", e.receivers[1].receiverAddr);
    // The seeded name was "r1"; a receiver sent without a name loses the old one instead of
    // keeping it.
    EXPECT_STREQ("", e.receivers[1].receiverName);
    EXPECT_STREQ("", e.receivers[2].receiverAddr);
    EXPECT_STREQ("", e.receivers[2].receiverName);
    // The reserved values must survive in all slots, including the emptied one, so the write may
    // change the texts but not clear a whole receiver.
    for (int i = 0; i < EMAIL_RECEIVERS; ++i)
        EXPECT_EQ(40 + i, e.receivers[i].reserved);
    // Only the host name and its switch change in the port record: the name is cut to 255
    // characters and the HTTP port stays at 80.
    const port after = *db.read<port>("port", 0);
    EXPECT_EQ(std::string(255, 'h'), after.hostName);
    EXPECT_EQ(1, after.enableHostName);
    EXPECT_EQ(80, after.httpPort);
    // The enable switch reads 0 although 1 was seeded, because the body did not name it. The page
    // joins both records again, taking the host name from the port record and the rest from the
    // mail record.
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 0, \"userName\": \"\", \"password\": \"\", \"smtpServer\": \"\", "
                          "\"smtpPort\": 587, \"senderAddr\": \"\", \"senderName\": \"\", \"enableTls\": 2, "
                          "\"enableAttach\": 1, \"captureInterval\": 5, \"enableHostName\": 1, "
                          "\"hostName\": \"" + std::string(255, 'h') +
                  "\", \"receivers\": [ { \"receiverAddr\": \"a@example.org\", \"receiverName\": \"A\" }, "
                  "{ \"receiverAddr\": \"b@example.org\", \"receiverName\": \"\" }, "
                  "{ \"receiverAddr\": \"\", \"receiverName\": \"\" } ] }",
              run(page_get("/7030")).out);
    // The ports page writes the record without touching the host name.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/7051", R"({"enableSsh":0,"sshPort":22,"httpPort":80,"rtspPort":554,)"
                                     R"("servicePort":6036,"enableMsg":0})")).out);
    EXPECT_EQ(std::string(255, 'h'), db.read<port>("port", 0)->hostName);
}

TEST_F(ServicesPage, TestMailAndDdnsStatusPrintTheDaemonsAnswer)
{
    // The two scripted answers are not zero and differ from each other. The mail page reduces its
    // 5 to ERROR, while the status page prints its 3 unchanged.
    ASSERT_TRUE(daemon.start(DaemonScript()
                                 .reply_record(REQ_TEST_EMAIL, int32_t(5))
                                 .reply_record(REQ_GET_DDNS_STATUS, int32_t(3))));
    EXPECT_EQ(TEXT_HEADER "ERROR", run(page_post("/7032", "")).out);
    EXPECT_EQ(JSON_HEADER "{ \"status\": 3 }", run(page_get("/7094")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_TEST_EMAIL, REQ_GET_DDNS_STATUS}), journal_codes(j));
    // The test mail request has a fixed size of 32 bytes with the text at its start; the status
    // request carries no data.
    EXPECT_EQ(32u, j[0].payload.size());
    EXPECT_EQ("testmail", payload_text(j[0].payload));
    EXPECT_TRUE(j[1].payload.empty());
}

TEST_F(ServicesPage, BuiltInDaemonReportsSuccess)
{
    // Started without a script, the daemon answers both requests with success, which the pages
    // print as OK and as status 0.
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7032", "")).out);
    EXPECT_EQ(JSON_HEADER "{ \"status\": 0 }", run(page_get("/7094")).out);
}

} // namespace
