// Every writer leaves the write-ahead log empty when it closes, the seed tool
// and the pages alike: the next process, read-only as the pages that read,
// then has no log to rebuild the log's index from.
#include "cgi_run.h"
#include "kxdb.h"
#include "sysroot.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class KxdbWal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, symlink(KXDBTOOL, root.path("/bin/kxdbtool").c_str()));
        root.enter();
    }
    void TearDown() override { unsetenv("NVR_ROOT"); }

    // Bytes of the log; -1 when there is none.
    long long log_size() const
    {
        struct stat st;
        return stat(root.path(std::string(KXDB_PATH) + "-wal").c_str(), &st) == 0 ? st.st_size : -1;
    }

    CgiResult request(const std::string &path, const std::string &body = "") const
    {
        CgiRequest req;
        req.path_info = path;
        req.cookie = cookie;
        if (!body.empty()) {
            req.method = "POST";
            req.content_type = "application/json";
            req.body = body;
        }
        return cgi_run(root, req);
    }

    TestRoot root;
    std::string cookie;
};

TEST_F(KxdbWal, WritersLeaveTheLogEmpty)
{
    // The factory rows: thousands of pages in one transaction.
    std::string out;
    ASSERT_EQ(0, sysroot_run({"kxdbtool", "factory", NVR_FACTORY_TABLES}, &out)) << out;
    EXPECT_EQ(0, log_size());
    // The administrator's account, written by a thread whose handles close
    // when it ends, as a process's do.
    std::thread([this] {
        try {
            cookie = session_cookie(root, "admin");
        } catch (const std::exception &) {
        }
    }).join();
    ASSERT_FALSE(cookie.empty());
    EXPECT_EQ(0, log_size());

    const CgiResult added = request("/6071", R"({"name":"guest","password":"5ebe2294ecd0e0f08eab7690d2a6ee69",)"
                                             R"("type":2,"permission":0,"remotePermission":0})");
    ASSERT_EQ(0, added.status) << added.err;
    EXPECT_EQ("id=1", added.body());
    EXPECT_EQ(0, log_size());

    // The new account comes from the database file itself.
    const CgiResult list = request("/6070");
    ASSERT_EQ(0, list.status) << list.err;
    EXPECT_NE(std::string::npos, list.body().find("\"name\": \"guest\"")) << list.body();
    EXPECT_EQ(0, log_size());
}

} // namespace
