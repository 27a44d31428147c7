// The wait budgets, the common printers and the dispatch of replies to them.
#include "ipc_fixture.h"
#include "link/cgi_ipc.h"
#include "page/page.h"
#include "req_codes.h"

#include <cstring>

namespace {

// A round stands for 40 ms: the default 1000 rounds are 40 s, 6000 are four minutes, and 30000 are
// the 20 minutes that NotificationReturnsAfterOneSendWithoutWaiting mentions. Changing the length
// of a round changes every one of these budgets.
TEST(WaitBudget, RoundsByRequestCode)
{
    struct Case {
        int code;
        int rounds;
    } cases[] = {
        {REQ_ENABLE_P2P, 1500}, {REQ_GET_P2P_STATUS, 1500},
        {REQ_GET_PLAY_TIME, 3000}, {REQ_JUMP_PLAYBACK, 3000}, {3102, 3000}, {3104, 3000},
        {REQ_GET_IMAGE_DISPLAY, 3000}, {REQ_GET_VCA_SETTINGS, 3000}, {REQ_GET_VCA_SUPPORT_ALL, 3000},
        {REQ_IPC_TYPE_QUERY, 3000}, {REQ_CHECK_IPC_ONLINE_UPGRADE, 3000}, {3401, 3000},
        {REQ_FORMAT_ESATA, 3000},
        {REQ_SET_SYSTEM_TIME, 6000}, {REQ_UPGRADE_FIRMWARE, 6000}, {REQ_DOWNLOAD_ONLINE_UPGRADE, 6000},
        {REQ_SEARCH_CAMERAS, 6000}, {REQ_GET_CAMERA_LIST, 6000}, {REQ_TEST_CAMERA, 6000},
        {REQ_SET_STREAM_PARAMS, 6000}, {REQ_GET_STREAM_PARAMS, 6000}, {REQ_SET_CAMERA_IP, 6000},
        {REQ_TEST_CAMERA_PORT, 6000}, {3402, 6000}, {REQ_TEST_EMAIL, 6000}, {REQ_CREATE_RAID, 6000},
        {REQ_SEARCH_NAS, 6000}, {REQ_EXPORT_DIAGNOSIS, 6000},
        {REQ_GET_BATCH_IP_RESULT, 15000}, {REQ_UPGRADE_CAMERA, 15000}, {REQ_FORMAT_DISK, 15000},
        {REQ_EXPORT_LOG, 15000}, {REQ_SEARCH_LOG, 15000},
        {REQ_UPGRADE_IPC_FROM_URL, 30000},
        // Not in the table: 40 s.
        {0, 1000}, {-1, 1000}, {3103, 1000}, {3400, 1000}, {REQ_LOG_WRITE, 1000},
        {REQ_GET_VCA_SUPPORT, 1000}, {REQ_GET_VCA_PEOPLE, 1000}, {8495, 1000},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.rounds, get_ipc_wait_rounds(c.code)) << "code " << c.code;
    // The table's codes by value, so a wrong constant cannot hide a wrong row.
    EXPECT_EQ(30000, get_ipc_wait_rounds(3379));
    EXPECT_EQ(15000, get_ipc_wait_rounds(3495));
    EXPECT_EQ(6000, get_ipc_wait_rounds(1713));
    EXPECT_EQ(3000, get_ipc_wait_rounds(3535));
    EXPECT_EQ(1500, get_ipc_wait_rounds(3702));
}

using CommonPrinters = IpcTest;

TEST_F(CommonPrinters, JsonStatusAndText)
{
    // The printers take different arguments, so each case wraps its call in a lambda without
    // captures, which converts to the plain function pointer.
    struct Case {
        const char *what;
        void (*print)();
        std::string want;
        int flag_after;   // g_callback_done was 5 before
    } cases[] = {
        {"status 0", [] { int32_t v = 0; on_cgi_common_json_cb(1, &v); },
         JSON_HEADER "{ \"status\": 0 }", 1},
        {"negative status, first of two records",
         [] { int32_t v[2] = {-3, 9}; on_cgi_common_json_cb(2, v); },
         JSON_HEADER "{ \"status\": -3 }", 1},
        {"no record", [] { int32_t v = 4; on_cgi_common_json_cb(0, &v); }, "", 5},
        {"null payload", [] { on_cgi_common_json_cb(1, nullptr); }, "", 5},
        {"error with text", [] { on_cgi_common_text_cb(0, -3, "abc"); },
         TEXT_HEADER "CGI ERROR status:[-3], data:[abc]", 1},
        {"ok without text", [] { on_cgi_common_text_cb(7, 0, nullptr); },
         TEXT_HEADER "CGI OK status:[0]", 1},
        {"ok with empty text", [] { on_cgi_common_text_cb(0, 12, ""); },
         TEXT_HEADER "CGI OK status:[12], data:[]", 1},
    };
    for (const Case &c : cases) {
        // The page grows over all the cases, so its present size marks where this case's output
        // will begin. page() reads up to the end of the file, which C requires before the same
        // stream may be written again.
        long before = static_cast<long>(page().size());
        // Neither 0 nor 1, so a printer that leaves the flag alone can be told from one that
        // stores either value. With no record or a null payload the flag stays at 5 and nothing is
        // written.
        g_callback_done.store(5);
        c.print();
        EXPECT_EQ(c.want, page().substr(static_cast<size_t>(before))) << c.what;
        EXPECT_EQ(c.flag_after, g_callback_done.load()) << c.what;
    }
}

TEST_F(CommonPrinters, TextIsCutAt255Characters)
{
    std::string text(300, 't');
    on_cgi_common_text_cb(0, 1, text.c_str());
    // The limit applies to the body alone, so the header is taken off before counting.
    std::string body = page().substr(strlen(TEXT_HEADER));
    ASSERT_EQ(255u, body.size());
    // The text before the data is 25 characters long, which leaves room for 230 of the 300 and
    // none for the closing bracket.
    EXPECT_EQ("CGI OK status:[1], data:[" + std::string(255 - 25, 't'), body);
}

// The common dispatcher body: what each printer is handed.
std::vector<std::pair<int, const void *>> g_printed;
// Keeps the pointer without reading through it, so the test can check that the printer gets the
// very payload that was dispatched, not a copy.
void note_printer(int count, const void *payload)
{
    g_printed.push_back({count, payload});
}

// Needs no fixture: note_printer writes nothing and none of these routes has an answer of its own,
// so the page is not touched.
TEST(ReplyDispatch, CountIsLengthOverRecordSizeAndShortRepliesEndTheWait)
{
    const cgi_reply_route routes[] = {
        {8400, 24, note_printer},
        {8401, 1, note_printer, CGI_ROUTE_BYTES},   // the byte length itself
        {8402, 4, note_printer},
    };
    static unsigned char payload[200];
    // The division drops the remainder: 100 bytes over 24 are 4 records with 4 bytes left over,
    // and 6 over 4 is 1. A length of 23 gives no record, so the reply counts as short.
    struct Case {
        uint32_t code;
        uint32_t length;
        const void *data;
        int want_count;   // -1: printer not called
        int want_short;   // g_reply_short afterwards
    } cases[] = {
        {8400, 100, payload, 4, 0},
        {8400, 24, payload, 1, 0},
        {8401, 100, payload, 100, 0},
        {8402, 6, payload, 1, 0},
        // Less than one record, or none at all: no printer, the page's error.
        {8400, 23, payload, -1, 1},
        {8400, 0, payload, -1, 1},
        {8401, 0, payload, -1, 1},
        {8400, 100, nullptr, -1, 1},
        {8403, 100, payload, -1, 0},   // a code the module does not handle: still waiting
    };
    for (const Case &c : cases) {
        g_printed.clear();
        // Cleared for every case, or the 1 left by a short reply would be taken for the result of
        // the next.
        g_reply_short.store(0);
        uint32_t header[KX_HDR_WORDS] = {0};
        header[KX_HDR_CODE] = c.code;
        header[KX_HDR_LEN] = c.length;
        // The value comes back unchanged whether the reply was printed, short or of an unknown
        // code.
        EXPECT_EQ(77, cgi_dispatch_reply({routes, 3}, 77, header, c.data));
        EXPECT_EQ(c.want_short, g_reply_short.load()) << c.code << "/" << c.length;
        if (c.want_count < 0) {
            EXPECT_TRUE(g_printed.empty()) << c.code << "/" << c.length;
        } else {
            ASSERT_EQ(1u, g_printed.size()) << c.code << "/" << c.length;
            EXPECT_EQ(c.want_count, g_printed[0].first) << c.code << "/" << c.length;
            EXPECT_EQ(c.data, g_printed[0].second);
        }
    }
    g_printed.clear();
    // With a null header there is no code to look up, so the value is returned and no printer
    // runs.
    EXPECT_EQ(3, cgi_dispatch_reply({routes, 3}, 3, nullptr, payload));
    EXPECT_TRUE(g_printed.empty());
    g_reply_short.store(0);
}

using ShortAnswer = IpcTest;

TEST_F(ShortAnswer, RouteWithItsOwnAnswerWritesItAndCountsAsHandled)
{
    // 10 bytes are less than the record of 24, but this route carries an answer. Its kind selects
    // the JSON header, and the text follows as it stands, without quotes.
    const cgi_reply_route routes[] = {{8400, 24, note_printer, 0, {CGI_KIND_JSON, "ERROR"}}};
    uint32_t header[KX_HDR_WORDS] = {0};
    header[KX_HDR_CODE] = 8400;
    header[KX_HDR_LEN] = 10;
    static unsigned char payload[10];
    g_printed.clear();
    g_callback_done.store(0);
    g_reply_short.store(0);
    cgi_dispatch_reply({routes, 1}, 0, header, payload);
    EXPECT_EQ(JSON_HEADER "ERROR", page());
    EXPECT_TRUE(g_printed.empty());
    // Stored as done, not short, so a caller that writes its own error while the flag is 0 does
    // not add a second answer to the page.
    EXPECT_EQ(1, g_callback_done.load());
    EXPECT_EQ(0, g_reply_short.load());
}

} // namespace
