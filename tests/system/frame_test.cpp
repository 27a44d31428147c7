// The system frame: small pages of the table, uploads nobody takes, the upgrade's outcome.
#include "access/dispatchreq.h"
#include "cgi_run.h"
#include "link/cgi_ipc.h"
#include "page_requests.h"
#include "req_codes.h"
#include "system/system.h"
#include "system/vbopt.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Runs system pages as whole CGI requests under a TestRoot and compares exit status and output,
// then calls the IPC callback directly with hand-made reply headers. The page tests show that a
// refused or ignored request still ends with status 0, and that an upload leaves /tmp empty. The
// callback hands its result over in the global g_callback_done, so that has to be zeroed before
// each call.
TEST(SystemFrame, SmallPagesOfTheTable)
{
    TestRoot root;
    std::string cookie = session_cookie(root, "admin");
    auto request = [](const char *method, const char *path, const std::string &sessionCookie,
                      const char *query = "", const char *json = nullptr) {
        CgiRequest r;
        r.method = method;
        r.path_info = path;
        r.query = query;
        r.cookie = sessionCookie;
        if (json) {
            r.content_type = "application/json";
            r.body = json;
        }
        return r;
    };
    struct Case {
        CgiRequest req;
        std::string out;
    } cases[] = {
        {request("GET", "/dw.cgi", cookie, "file=/etc/passwd"),
         "Content-type: text/plain\r\n\r\nNG download"},
        {request("POST", "/dw.cgi", cookie, "", "{}"),
         "Content-type: text/plain\r\n\r\nNG download"},
        {request("GET", "/1019", cookie), ""},
        // Without a session nothing is served.
        {request("GET", "/dw.cgi", ""), ""},
    };
    for (const Case &c : cases) {
        CgiResult r = cgi_run(root, c.req);
        EXPECT_EQ(0, r.status) << c.req.path_info;
        EXPECT_EQ(c.out, r.out) << c.req.path_info;
    }
}

// A page that does not take its upload leaves nothing in /tmp, whatever it
// answered.
TEST(SystemFrame, UploadsNobodyTakesAreRemoved)
{
    TestRoot root;
    // One MiB of body, sent with a session so that the answer is the page's own.
    CgiRequest req = page_upload("/6070", "big.bin", std::string(1 << 20, 'b'));
    req.cookie = session_cookie(root, "admin");
    CgiResult r = cgi_run(root, req);
    EXPECT_EQ(0, r.status);
    EXPECT_NE("", r.out);
    EXPECT_TRUE(root.list("/tmp").empty());
}

TEST(SystemFrame, FirmwareUpgradeResultIsTheOutcome)
{
    struct Case {
        uint32_t length;
        int32_t value;
        // A value of 0 is reported as 1, because 0 is what g_callback_done holds before any
        // outcome; 7 and -3 pass unchanged. A length of 2 is too short for the int32_t, so that 7
        // is ignored.
        int done;
    } cases[] = {{4, 0, 1}, {4, 7, 7}, {4, -3, -3}, {2, 7, 0}};
    for (const Case &c : cases) {
        g_callback_done.store(0);
        uint32_t header[KX_HDR_WORDS] = {};
        header[KX_HDR_CODE] = req_reply_code(REQ_UPGRADE_FIRMWARE);
        header[KX_HDR_LEN] = c.length;
        EXPECT_EQ(5, on_system_ipc_callback(5, header, &c.value));
        EXPECT_EQ(c.done, g_callback_done.load()) << c.value;
    }
    // The header claims four bytes but the payload pointer is null: the outcome stays 0.
    g_callback_done.store(0);
    uint32_t header[KX_HDR_WORDS] = {};
    header[KX_HDR_CODE] = req_reply_code(REQ_UPGRADE_FIRMWARE);
    header[KX_HDR_LEN] = 4;
    on_system_ipc_callback(0, header, nullptr);
    EXPECT_EQ(0, g_callback_done.load());
}

} // namespace
