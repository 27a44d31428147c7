// Black-box runs of the pages of every module: a fresh root with a
// logged-in cookie, the daemon substitute, and readers of what webcgi sent it.
#pragma once

#include "cgi_run.h"
#include "daemon_harness.h"
#include "db_seed.h"
#include "op_log_record.h"
#include "page_requests.h"
#include "req_codes.h"
#include "request/cgi_env.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline std::vector<int> journal_codes(const std::vector<JournalEntry> &journal)
{
    std::vector<int> codes;
    for (const JournalEntry &e : journal)
        codes.push_back(e.code);
    return codes;
}

// The payload of a journal entry as a record; a payload of another size
// fails the test and gives a cleared record.
template <typename T>
T journal_record(const JournalEntry &e)
{
    T rec;
    memset(&rec, 0, sizeof rec);
    EXPECT_EQ(sizeof rec, e.payload.size()) << "code " << e.code;
    if (e.payload.size() == sizeof rec)
        memcpy(&rec, e.payload.data(), sizeof rec);
    return rec;
}

// The payload of every request of `code`, as T, in order.
template <typename T>
std::vector<T> sent_records(const std::vector<JournalEntry> &journal, int code)
{
    std::vector<T> out;
    for (const JournalEntry &e : sent(journal, code))
        out.push_back(journal_record<T>(e));
    return out;
}

// The operation-log entries of a journal, in order.
inline std::vector<op_log_record> log_entries(const std::vector<JournalEntry> &journal)
{
    return sent_records<op_log_record>(journal, REQ_LOG_WRITE);
}

// A fresh root with the factory's records (BareRootPageTest: without them),
// a logged-in administrator and the daemon substitute.
class PageTest : public ::testing::Test {
protected:
    explicit PageTest(bool factory = true) : cookie(seeded_cookie(factory)) {}

    // Runs webcgi with the logged-in cookie; sanitizer reports fail the test.
    CgiResult run(CgiRequest req)
    {
        if (req.cookie.empty())
            req.cookie = cookie;
        CgiResult r = cgi_run(root, req);
        EXPECT_EQ(0, r.status) << req.path_info;
        EXPECT_EQ("", r.err) << req.path_info;
        return r;
    }

    // Stops the daemon, so that every request it got is in the journal.
    std::vector<JournalEntry> journal()
    {
        daemon.stop();
        return daemon.journal();
    }

    TestRoot root;
    DbSeed db{root};
    std::string cookie;
    DaemonHarness daemon{root};

private:
    // The factory's rows go first, into a root without a database, which
    // then gets the seeded file whole; the account has no factory rows.
    std::string seeded_cookie(bool factory)
    {
        if (factory)
            db.factory_settings();
        return session_cookie(root, "admin");
    }
};

// The same on a root whose database holds no records but the account.
class BareRootPageTest : public PageTest {
protected:
    BareRootPageTest() : PageTest(false) {}
};

// In-process runs of a handler, with the page written to a stream that notes
// how many requests the daemon had received when the page was first written.
class InProcessPageTest : public PageTest {
protected:
    void SetUp() override
    {
        root.enter();
        saved_out_ = cgiOut;
        cookie_io_functions_t io = {nullptr, &InProcessPageTest::write_page, nullptr, nullptr};
        cgiOut = fopencookie(this, "w", io);
        ASSERT_NE(nullptr, cgiOut);
        setvbuf(cgiOut, nullptr, _IONBF, 0);
        saved_cookie_ = cgiCookie;
        cgiCookie = cookie.c_str();
    }

    void TearDown() override
    {
        fclose(cgiOut);
        cgiOut = saved_out_;
        cgiCookie = saved_cookie_;
        daemon.stop();
        unsetenv("NVR_ROOT");
    }

    std::string page;
    // Requests journaled when the first byte of the page was written; -1
    // while nothing was written.
    long journaled_at_reply = -1;

private:
    static ssize_t write_page(void *self, const char *buf, size_t size)
    {
        InProcessPageTest *t = static_cast<InProcessPageTest *>(self);
        if (t->journaled_at_reply < 0)
            t->journaled_at_reply = static_cast<long>(t->daemon.journal().size());
        t->page.append(buf, size);
        return static_cast<ssize_t>(size);
    }

    FILE *saved_out_ = nullptr;
    const char *saved_cookie_ = nullptr;
};
