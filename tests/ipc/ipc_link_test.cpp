// The daemon link against the real daemon process.
#include "ipc_fixture.h"
#include "link/cgi_ipc.h"
#include "page/page.h"
#include "req_codes.h"
#include "request/cgi_reply.h"

#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Bounds that only a hang exceeds.
const auto kDidNotHang = std::chrono::seconds(60);

// A test record of 24 bytes; the printer sums every field of every record it
// is given, so that reading past the payload shows under the sanitizers.
struct test_record {
    int32_t a[6];
};
static_assert(sizeof(test_record) == 24, "24 bytes");

int g_records_printed;
int64_t g_records_sum;

void on_test_records(int count, const void *payload)
{
    const unsigned char *p = static_cast<const unsigned char *>(payload);
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        test_record r;
        memcpy(&r, p + i * sizeof r, sizeof r);
        for (int32_t v : r.a)
            sum += v;
    }
    g_records_sum = sum;
    g_records_printed = count;
    g_callback_done.store(1);
}

const cgi_reply_route test_routes[] = {
    {req_reply_code(3400), 4, on_cgi_common_json_cb},
    {req_reply_code(3410), sizeof(test_record), on_test_records},
};

int on_test_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply({test_routes, 2}, value, header, payload);
}

using DaemonLink = IpcTest;

TEST_F(DaemonLink, WaitingRequestGetsItsReplyPrinted)
{
    enter("0.05");
    int32_t status = 7;
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(3400, status)));
    int32_t arg = 42;
    EXPECT_EQ(0, cgi_start_ipc(on_test_ipc_callback, 3400, sizeof arg, &arg, 0));
    EXPECT_EQ(0, cgi_stop_ipc());
    EXPECT_EQ(1, g_callback_done.load());
    EXPECT_EQ(JSON_HEADER "{ \"status\": 7 }", page());

    daemon.stop();
    auto journal = daemon.journal();
    ASSERT_EQ(1u, journal.size());
    EXPECT_EQ(3400, journal[0].code);
    EXPECT_EQ(4u, journal[0].size);
    EXPECT_EQ(record_bytes(arg), journal[0].payload);
}

TEST_F(DaemonLink, HundredBytesOfTwentyFourByteRecordsPrintFour)
{
    enter("0.05");
    Bytes payload(100);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<unsigned char>(i % 4 == 0 ? 1 : 0);   // every int32 is 1
    ASSERT_TRUE(daemon.start(DaemonScript().reply(3410, payload)));
    cgi_start_ipc(on_test_ipc_callback, 3410, 0, nullptr, 0);
    cgi_stop_ipc();
    EXPECT_EQ(1, g_callback_done.load());
    EXPECT_EQ(4, g_records_printed);
    EXPECT_EQ(24, g_records_sum);   // 4 records of 6 fields; the last 4 bytes unread
}

TEST_F(DaemonLink, SilentDaemonGivesTheTimeOutAnswer)
{
    enter("0.001");
    ASSERT_TRUE(daemon.start(DaemonScript().silent(3400)));
    auto t0 = Clock::now();
    cgi_start_ipc(on_test_ipc_callback, 3400, 0, nullptr, 0);
    cgi_stop_ipc();
    if (g_callback_done.load() == 0)
        cgi_error_to_webserver(1);
    EXPECT_LT(Clock::now() - t0, kDidNotHang);
    EXPECT_EQ(JSON_HEADER "{status:\"CGI ERROR\"}", page());

    daemon.stop();
    EXPECT_EQ(1u, daemon.journal().size());   // no request is sent twice
}

// Only a nowait of exactly 1 skips the wait: the reply comes 400 ms after the
// request, well within the (scaled) budget, so a waiting exchange has it
// printed when it returns and a notification has not.
TEST_F(DaemonLink, OnlyNowaitOneSkipsTheWait)
{
    enter("0.1");
    int32_t status = 3;
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(3400, status, 1, 400)));
    struct Case {
        int nowait;
        int flag;
        std::string page;
    } cases[] = {
        {1, 0, ""},
        {2, 1, JSON_HEADER "{ \"status\": 3 }"},
        {0, 1, JSON_HEADER "{ \"status\": 3 }"},
        {-1, 1, JSON_HEADER "{ \"status\": 3 }"},
    };
    std::string before;
    for (const Case &c : cases) {
        cgi_start_ipc(on_test_ipc_callback, 3400, 0, nullptr, c.nowait);
        EXPECT_EQ(c.flag, g_callback_done.load()) << "nowait " << c.nowait;
        cgi_stop_ipc();
        std::string now = page();
        EXPECT_EQ(c.page, now.substr(before.size())) << "nowait " << c.nowait;
        before = now;
    }
}

// Printers that end the wait in each way a page can: an outcome of their
// own, or no record to print.
void on_outcome_two(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t) { return 2; });
}

const cgi_reply_route waking_routes[] = {
    {req_reply_code(3400), 4, on_cgi_common_json_cb},
    {req_reply_code(3430), 4, on_outcome_two},
    {req_reply_code(3440), 4, on_cgi_common_json_cb, 0, PAGE_TEXT_ERROR},
    {req_reply_code(3450), 0, on_outcome_two, CGI_ROUTE_CONFIRM},
    {req_reply_code(3460), 4, on_cgi_common_json_cb},
};

int on_waking_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply({waking_routes, 5}, value, header, payload);
}

// Scaled a millionfold, the budget is 460 days and a pause of 10 ms almost
// three hours: only the store that ends the wait can end it here. The reply
// comes 100 ms after the request, while the handler sleeps.
TEST_F(DaemonLink, EveryStoreThatEndsTheWaitWakesTheHandler)
{
    enter("1000000");
    const int32_t status = 7;
    struct Case {
        const char *what;
        int code;
        Bytes payload;
        int done;
        int reply_short;
        std::string page;
    } cases[] = {
        {"printed", 3400, record_bytes(status), 1, 0, JSON_HEADER "{ \"status\": 7 }"},
        {"an outcome of the printer", 3430, record_bytes(status), 2, 0, ""},
        {"short, no answer of the route", 3460, Bytes(2), 0, 1, ""},
        {"short, the route's answer", 3440, Bytes(2), 1, 0, TEXT_HEADER "CGI ERROR"},
        {"no record for the printer", 3450, Bytes(), 0, 1, ""},
    };
    DaemonScript script;
    for (const Case &c : cases)
        script.reply(c.code, c.payload, 1, 100);
    ASSERT_TRUE(daemon.start(script));
    std::string before;
    for (const Case &c : cases) {
        const auto t0 = Clock::now();
        EXPECT_EQ(0, cgi_start_ipc(on_waking_callback, c.code, 0, nullptr, 0));
        cgi_stop_ipc();
        EXPECT_LT(Clock::now() - t0, kDidNotHang) << c.what;
        EXPECT_EQ(c.done, g_callback_done.load()) << c.what;
        EXPECT_EQ(c.reply_short, g_reply_short.load()) << c.what;
        const std::string now = page();
        EXPECT_EQ(c.page, now.substr(before.size())) << c.what;
        before = now;
    }
    daemon.stop();
    EXPECT_EQ(5u, daemon.journal().size());
}

TEST_F(DaemonLink, NotificationReturnsAfterOneSendWithoutWaiting)
{
    // Unscaled: a wait would last the code's 20 minutes.
    enter("1");
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_UPGRADE_IPC_FROM_URL)));
    auto t0 = Clock::now();
    EXPECT_EQ(0, cgi_start_ipc(on_test_ipc_callback, REQ_UPGRADE_IPC_FROM_URL, 0, nullptr, 1));
    cgi_stop_ipc();
    EXPECT_LT(Clock::now() - t0, kDidNotHang);
    daemon.stop();
    EXPECT_EQ(1u, daemon.journal().size());
}

TEST_F(DaemonLink, NoDaemonRunning)
{
    enter("0.001");
    for (int nowait : {1, 0}) {
        auto t0 = Clock::now();
        EXPECT_EQ(0, cgi_start_ipc(on_test_ipc_callback, REQ_LOG_WRITE, 0, nullptr, nowait));
        auto spent = Clock::now() - t0;
        cgi_stop_ipc();
        EXPECT_EQ(0, g_callback_done.load());
        // Each of the 3000 tries sleeps at least its scaled 10 ms.
        EXPECT_GE(spent, std::chrono::microseconds(3000 * 10)) << "nowait " << nowait;
        EXPECT_LT(spent, kDidNotHang);
    }
    // The lost notification is not sent later either.
    ASSERT_TRUE(daemon.start());
    daemon.stop();
    EXPECT_TRUE(daemon.journal().empty());
}

// A notice's frame says that it wants no reply, so that the daemon and the
// checks over every row tell it from a request the page waits on; a
// request sent without waiting but read by its sender (a download's) does
// not say so.
TEST_F(DaemonLink, OnlyANoticeSaysItWantsNoReply)
{
    enter("0.001");
    ASSERT_TRUE(daemon.start());
    cgi_send_notice(on_test_ipc_callback, REQ_LOG_WRITE, 0, nullptr);
    page_notify(on_test_ipc_callback, 3400, nullptr, 0);
    cgi_start_ipc(on_test_ipc_callback, 3410, 0, nullptr, 1);
    cgi_stop_ipc();
    cgi_start_ipc(on_test_ipc_callback, 3400, 0, nullptr, 0);
    cgi_stop_ipc();
    daemon.stop();
    const std::vector<JournalEntry> journal = daemon.journal();
    ASSERT_EQ(4u, journal.size());
    const uint32_t want[] = {KX_FLAG_NO_REPLY, KX_FLAG_NO_REPLY, 0, 0};
    for (size_t i = 0; i < journal.size(); ++i)
        EXPECT_EQ(want[i], journal[i].flags) << "request " << i << " (" << journal[i].code << ")";
}

TEST_F(DaemonLink, NullCallbackSendsNothing)
{
    enter("0.001");
    ASSERT_TRUE(daemon.start());
    g_callback_done.store(9);
    EXPECT_EQ(-1, cgi_start_ipc(nullptr, 3400, 0, nullptr, 1));
    EXPECT_EQ(9, g_callback_done.load());
    daemon.stop();
    EXPECT_TRUE(daemon.journal().empty());
}

// A printer that makes an exchange of its own, waiting for its reply, before
// it writes its page.
std::string g_nested_order;

void on_inner_status(int count, const void *payload)
{
    g_nested_order += "inner;";
    on_cgi_common_json_cb(count, payload);
}

const cgi_reply_route inner_routes[] = {{req_reply_code(3420), 4, on_inner_status}};

int on_inner_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply({inner_routes, 1}, value, header, payload);
}

void on_outer_status(int count, const void *payload)
{
    char section[32] = "network";
    cgi_start_ipc(on_inner_callback, REQ_APPLY_SERVICE, sizeof section, section, 1);
    cgi_stop_ipc();
    cgi_start_ipc(on_inner_callback, 3420, 0, nullptr, 0);
    cgi_stop_ipc();
    g_nested_order += "outer;";
    on_cgi_common_json_cb(count, payload);
}

const cgi_reply_route outer_routes[] = {{req_reply_code(3400), 4, on_outer_status}};

int on_outer_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply({outer_routes, 1}, value, header, payload);
}

TEST_F(DaemonLink, PrinterMakesANestedExchange)
{
    enter("0.05");
    int32_t outer = 1, inner = 2;
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(3400, outer).reply_record(3420, inner)));
    cgi_start_ipc(on_outer_callback, 3400, 0, nullptr, 0);
    cgi_stop_ipc();
    // The handler's close waited for the outer printer to finish.
    EXPECT_EQ("inner;outer;", g_nested_order);
    EXPECT_EQ(JSON_HEADER "{ \"status\": 2 }" JSON_HEADER "{ \"status\": 1 }", page());

    daemon.stop();
    auto journal = daemon.journal();
    ASSERT_EQ(3u, journal.size());
    EXPECT_EQ(3400, journal[0].code);
    EXPECT_EQ(REQ_APPLY_SERVICE, journal[1].code);
    EXPECT_EQ(32u, journal[1].size);
    EXPECT_EQ(3420, journal[2].code);
}

} // namespace
