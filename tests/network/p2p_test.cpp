// P2P access: the status, the switch, the unbinding and the connection test
// against a P2P server that the test runs itself.
#include "kxcipher.h"
#include "kxdb.h"
#include "network_fixture.h"
#include "network_records.h"
#include "p2p.h"
#include "p2p_test_msg.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "record_text.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// A loopback address of this process alone (the P2P port is fixed).
std::string own_loopback_address()
{
    // The pid is written as three digits in base 250, each raised by 1, so every octet lies in 1
    // to 250 and is never 0 or 255. Pid 70000 gives 1, 30 and 0, hence 127.2.31.1. Test processes
    // running side by side thus get different addresses for the same fixed port.
    const unsigned pid = static_cast<unsigned>(getpid());
    return "127." + std::to_string(1 + pid / 62500 % 250) + "." + std::to_string(1 + pid / 250 % 250) +
           "." + std::to_string(1 + pid % 250);
}

// kClose accepts the connection and drops it without reading; kAnswer goes through the whole
// exchange.
enum class ServerMode { kAnswer, kClose };

// A P2P server on port 9999 of the process's loopback address that serves one
// connection: it answers `status` (and `text` after status 0), or closes.
class P2pServer {
public:
    // The socket listens before the thread starts, so a page run right after construction can
    // connect even if the thread has not reached accept yet.
    P2pServer(ServerMode mode, int status, std::string text = "")
        : mode_(mode), status_(status), text_(std::move(text))
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        // Tests create several servers in a row on the same address and port; without this, bind
        // could fail while a finished connection lingers in TIME_WAIT.
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a;
        memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_port = htons(P2P_TEST_PORT);
        inet_pton(AF_INET, own_loopback_address().c_str(), &a.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(fd_, 1) != 0)
            ADD_FAILURE() << "cannot listen on " << own_loopback_address();
        thread_ = std::thread([this] { serve(); });
    }
    // The shutdown wakes a thread still blocked in accept, so the join ends even when no page ever
    // connected. The descriptor is closed only after the join, because the thread uses it until
    // then.
    ~P2pServer()
    {
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }

    // What the page sent, after decryption. The server thread fills both records, so read them
    // only once `served` is true; a message of the wrong length leaves its record zeroed.
    p2p_test_header header{};
    p2p_test_body body{};
    std::atomic<bool> served{false};

private:
    void serve()
    {
        const int c = accept(fd_, nullptr, nullptr);
        // Reached when the destructor shuts the listener down before a client came.
        if (c < 0)
            return;
        // The key has to be taken before the first p2p_recv. If that fails, the connection is
        // closed without an answer and `served` stays false.
        if (mode_ == ServerMode::kAnswer && p2p_srv_take_key(c) == 0) {
            unsigned char work[2048];
            unsigned char plain[2048];
            if (p2p_recv(c, work, sizeof work, plain, sizeof work) == sizeof header)
                memcpy(&header, plain, sizeof header);
            if (p2p_recv(c, work, sizeof work, plain, sizeof work) == sizeof body)
                memcpy(&body, plain, sizeof body);
            served = true;   // before the answer, which ends the page's wait
            // The answer repeats the request's header with nothing but the status changed.
            p2p_test_header answer = header;
            answer.status = status_;
            p2p_send(c, &answer, sizeof answer, work, sizeof work);
            if (status_ == 0) {
                // The whole zeroed buffer is sent, so the message has the same length for every
                // text; a longer text is cut by snprintf.
                char text[P2P_TEST_ANSWER_TEXT * 2] = {};
                snprintf(text, sizeof text, "%s", text_.c_str());
                p2p_send(c, text, sizeof text, work, sizeof work);
            }
        }
        socket_destroy(c);
    }

    int fd_ = -1;
    ServerMode mode_;
    int status_;
    std::string text_;
    std::thread thread_;
};

// Starts each test with P2P switched on in region 3, four known identities, and "p2p_server"
// pointing at this process's own loopback address, where a P2pServer may or may not be listening.
class P2pPage : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        p2p_info info;
        // Clears padding and unset fields too, since tests compare whole records byte by byte.
        memset(&info, 0, sizeof info);
        info.enable = 1;
        set_text(info.text, "daemon-text");
        set_text(info.identity1, "id-one");
        set_text(info.identity2, "id-two");
        set_text(info.identity3, "id-three");
        set_text(info.identity4, "id-four");
        info.region = 3;
        db.record("p2p_info", 0, info);
        db.param("p2p_server", own_loopback_address().c_str());
    }
};

// Sends overlong values in both directions to show where they are cut: 100 characters of "sn"
// arrive as 63, 40 of "deviceName" as 31, and 200 of the server's text reach the daemon as 127.
TEST_F(P2pPage, ConnectionTestHandsTheServersAnswerToTheDaemon)
{
    ASSERT_TRUE(daemon.start());
    P2pServer server(ServerMode::kAnswer, 0, std::string(200, 't'));
    const std::string body = R"({"sn":")" + std::string(100, 's') + R"(","deviceName":")" +
                             std::string(40, 'n') + "\"}";
    EXPECT_EQ(TEXT_HEADER "0", run(page_post("/7062", body)).out);
    ASSERT_TRUE(server.served);
    EXPECT_EQ(2, server.header.kind);
    // The header announces the encrypted size of the body, not its plain size.
    EXPECT_EQ(rsa_cal_ensize(P2P_TEST_BODY_SIZE), server.header.size);
    EXPECT_EQ(0, server.header.status);
    EXPECT_EQ(1, server.header.one);
    EXPECT_EQ(std::string(63, 's'), server.body.sn);
    EXPECT_EQ(std::string(31, 'n'), server.body.deviceName);
    // The identities come from the stored record; the request does not carry them.
    EXPECT_STREQ("id-one", server.body.identity1);
    EXPECT_STREQ("id-two", server.body.identity2);
    EXPECT_STREQ("id-three", server.body.identity3);
    EXPECT_STREQ("id-four", server.body.identity4);
    // Six pairs of hex digits with five separators make 17 characters. The address depends on the
    // machine, so only its length is checked.
    EXPECT_EQ(17u, strlen(server.body.mac));
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(std::vector<int>{REQ_ENABLE_P2P}, journal_codes(j));
    // The payload is exactly the 127 characters, with no NUL after them.
    EXPECT_EQ(Bytes(127, 't'), j[0].payload);
}

// Status 2 is passed on as "2", a dropped or impossible connection gives "3", and status 7 gives
// the same "0" as success. The journal check at the end tells that case from a real success: the
// daemon hears nothing.
TEST_F(P2pPage, ConnectionTestResults)
{
    ASSERT_TRUE(daemon.start());
    struct Case {
        const char *name;
        ServerMode mode;
        int status;
        const char *reply;
    };
    // Each server is destroyed at the end of its round, which frees the port for the next one.
    for (const Case &c : {Case{"refused", ServerMode::kAnswer, 2, "2"},
                          Case{"other status", ServerMode::kAnswer, 7, "0"},
                          Case{"closed", ServerMode::kClose, 0, "3"}}) {
        P2pServer server(c.mode, c.status);
        EXPECT_EQ(std::string(TEXT_HEADER) + c.reply,
                  run(page_post("/7062", R"({"sn":"1","deviceName":"d"})")).out)
            << c.name;
    }
    // Nothing listens, then no server is set at all.
    EXPECT_EQ(TEXT_HEADER "3", run(page_post("/7062", R"({"sn":"1"})")).out);
    db.param("p2p_server", "");
    EXPECT_EQ(TEXT_HEADER "3", run(page_post("/7062", R"({"sn":"1"})")).out);
    EXPECT_EQ("", run(page_post("/7062", "sn=1")).out);
    EXPECT_TRUE(journal().empty());
}

TEST_F(P2pPage, SwitchTextsFollowTheDaemonsResult)
{
    const std::pair<int32_t, const char *> cases[] = {
        {0, "ERR_OK"},          {2, "ERR_NOTFOUND"},    {3, "ERR_NETWORK"}, {4, "ERR_UNKNOWN"},
        {5, "ERR_MAC_FORMAT"},  {6, "ERR_AUTH_FAILED"}, {7, "ERR_NO_UUID"}, {-1, "ERR_UNKNOWN"},
    };
    for (const auto &c : cases) {
        // The scripted reply is fixed when the daemon starts, so each result needs a fresh start
        // and a stop afterwards.
        ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_ENABLE_P2P, c.first)));
        EXPECT_EQ(std::string(TEXT_HEADER) + c.second,
                  run(page_post("/7061", R"({"enableP2P":1,"region":2})")).out);
        daemon.stop();
    }
    std::vector<JournalEntry> j = journal();
    ASSERT_FALSE(j.empty());
    // The last request carries only the switch and the region. The identities and text of the
    // stored record are not sent along, hence the otherwise zeroed expectation.
    const p2p_info sent = journal_record<p2p_info>(j.back());
    p2p_info expected;
    memset(&expected, 0, sizeof expected);
    expected.enable = 1;
    expected.region = 2;
    EXPECT_EQ(record_bytes(expected), record_bytes(sent));
    EXPECT_EQ(1, db.read<p2p_info>("p2p_info", 0)->enable);
}

// Switching off stores the record even though the daemon's result 1 makes the page answer "ERR".
// The body has no "region", so the stored 3 becomes 0, while the text is kept.
TEST_F(P2pPage, SwitchingOffStoresTheRecordWithItsRegion)
{
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_DISABLE_P2P, int32_t(1))));
    EXPECT_EQ(TEXT_HEADER "ERR", run(page_post("/7061", R"({"enableP2P":0})")).out);
    p2p_info stored = *db.read<p2p_info>("p2p_info", 0);
    EXPECT_EQ(0, stored.enable);
    EXPECT_EQ(0, stored.region);
    EXPECT_STREQ("daemon-text", stored.text);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(std::vector<int>{REQ_DISABLE_P2P}, journal_codes(j));
    // Unlike switching on, this request carries the full stored record.
    EXPECT_EQ(record_bytes(stored), j[0].payload);
    EXPECT_EQ("", run(page_post("/7061", "enableP2P=0")).out);
}

TEST_F(P2pPage, BuiltInDaemonKeepsTheSwitchAndUnbindsAnyAnswer)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "ERR_OK", run(page_post("/7061", R"({"enableP2P":1,"region":5})")).out);
    // Without "enableP2P" the page answers a plain "OK" instead of a result text.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7061", R"({"region":4})")).out);
    EXPECT_EQ(TEXT_HEADER "ERR_OK", run(page_post("/7061", R"({"enableP2P":1,"region":6})")).out);
    const std::string status = run(page_get("/7060")).out;
    EXPECT_EQ(0u, status.find(JSON_HEADER "{ \"enable\": 1, \"company\": \"\", \"email\": \"\", "
                                          "\"p2pstatus\": 0, \"cloudAccount\": \"\""))
        << status;
    EXPECT_NE(std::string::npos, status.find("\"cloudServer\": \"\", \"region\": 6 }")) << status;
    // The identity survives although the switch-on request carries none.
    EXPECT_STREQ("id-one", db.read<p2p_info>("p2p_info", 0)->identity1);
    daemon.stop();
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_P2P_UNBIND, int32_t(-1))));
    EXPECT_EQ(JSON_HEADER "{ \"res\": 0 }", run(page_post("/7095", "")).out);
}

// The stand-in stores the switch itself: a store that fails (or a record it
// cannot read to keep) is the page's unknown error, and the record stays.
TEST_F(P2pPage, BuiltInDaemonAnswersAFailedStoreAsAnError)
{
    for (const char *fault : {"write:p2p_info", "read:p2p_info"}) {
        SCOPED_TRACE(fault);
        setenv("NVR_KXDB_FAULT", fault, 1);
        // The fault is set only around the start, so the daemon inherits it and later steps do
        // not. The result is kept in a variable so that the variable is unset before a failed
        // assertion can leave the test.
        const bool started = daemon.start();
        unsetenv("NVR_KXDB_FAULT");
        ASSERT_TRUE(started);
        EXPECT_EQ(TEXT_HEADER "ERR_UNKNOWN", run(page_post("/7061", R"({"enableP2P":1,"region":2})")).out);
        daemon.stop();
        const p2p_info stored = *db.read<p2p_info>("p2p_info", 0);
        // Still the fixture's region 3, not the posted 2.
        EXPECT_EQ(3, stored.region);
        EXPECT_STREQ("id-one", stored.identity1);
    }
}

} // namespace
