// The reply writers and the debug log's lines.
#include "request/cgi_env.h"
#include "request/cgi_reply.h"
#include "test_root.h"

#include "cgi_out_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Compares the reply writers' captured output byte for byte with whole responses, and reads the
// debug log back from a temporary root. The reply cases run while the table is being built, so the
// loop only compares strings. The log tests have no fixture and unset NVR_ROOT themselves once
// they are done with the root.
TEST(ReplyWriters, KindsAndErrorTexts)
{
    struct Case {
        std::string got;
        std::string want;
    } cases[] = {
        {cgi_out_of([] { cgi_writeback_webserver(0, "OK"); }), "Content-type: text/plain\r\n\r\nOK"},
        {cgi_out_of([] { cgi_writeback_webserver(1, "{}"); }),
         "Content-type: application/json\r\n\r\n{}"},
        {cgi_out_of([] { cgi_writeback_webserver(2, "x"); }), "x"},
        {cgi_out_of([] { EXPECT_EQ(-1, cgi_writeback_webserver(0, nullptr)); }), ""},
        {cgi_out_of([] { cgi_error_to_webserver(0); }), "Content-type: text/plain\r\n\r\nCGI ERROR"},
        {cgi_out_of([] { cgi_error_to_webserver(1); }),
         "Content-type: application/json\r\n\r\n{status:\"CGI ERROR\"}"},
        {cgi_out_of([] { cgi_error_to_webserver(7); }), ""},
        {cgi_out_of([] { cgi_download_header("log.csv"); }),
         "Content-Type:application/octet-stream\r\n"
         "Content-Disposition: attachment; filename= log.csv\r\n\r\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.want, c.got);
}

TEST(DebugLog, LineFormatAndCutAt2047)
{
    TestRoot root;
    root.enter();
    ASSERT_EQ(0, cgi_log("file.cpp", 12, "fn", "value %d", 5));
    // Longer than a whole log line may be, so the cut falls inside the message.
    std::string long_msg(3000, 'm');
    ASSERT_EQ(0, cgi_log("file.cpp", 13, "", "%s", long_msg.c_str()));
    std::string log = root.read_file("/mnt/nand/cgi_log.txt");
    unsetenv("NVR_ROOT");

    std::string::size_type nl = log.find('\n');
    ASSERT_NE(std::string::npos, nl);
    std::string first = log.substr(0, nl + 1);
    // "[cgi debug] YYYY-MM-DD hh:mm:ss  file.cpp:12 in fn: value 5\n"
    ASSERT_EQ(12u + 19u, first.find("  file.cpp:12 in fn: value 5\n")) << first;
    // This prefix takes 12 bytes, which leaves 19 for the date and time.
    EXPECT_EQ(0u, first.find("[cgi debug] "));
    std::string second = log.substr(nl + 1);
    // The limit covers the whole line, prefix included. The newline is cut off with the rest, so
    // the next entry would continue on this line.
    EXPECT_EQ(2047u, second.size());
    EXPECT_NE('\n', second.back());
}

TEST(DebugLog, FailsWhenTheFileCannotBeOpened)
{
    TestRoot root;
    root.enter();
    root.write_file("/mnt/nand/cgi_log.txt/x", "");  // a folder in the file's place
    EXPECT_EQ(-1, cgi_log("f", 1, "g", "m"));
    unsetenv("NVR_ROOT");
}

} // namespace
