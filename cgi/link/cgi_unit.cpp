// The request's unit of work: the database transaction of kxdb_unit_*, and
// the reply and the actions held until it has stored.
#include "link/cgi_unit.h"

#include "kxbase.h"
#include "kxdb_engine.h"
#include "request/cgi_env.h"
#include "request/cgi_reply.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {
// The reply written while the unit holds changes: the output's descriptor
// then leads to a file in memory, so that what the page writes, through
// cgiOut or the descriptor, waits there.
struct held_reply {
    int out = -1;     // the output's descriptor
    int saved = -1;   // a copy of the real one while held
    int held = -1;    // the file in memory
};
} // namespace

// What the request's thread holds; the link's printers run on a thread of
// their own, outside the unit, and hold nothing.
static thread_local std::vector<std::function<void()>> g_after_store;
static thread_local held_reply g_held_reply;

static FILE *reply_out()
{
    return cgiOut ? cgiOut : stdout;
}

// Called when the unit begins to hold changes: the reply written from now
// on says what they are, so it waits until they are stored.
static void hold_reply()
{
    held_reply &r = g_held_reply;
    if (r.held >= 0)
        return;
    fflush(reply_out());
    r.out = fileno(reply_out());
    r.held = memfd_create("reply", MFD_CLOEXEC);
    r.saved = r.held >= 0 && r.out >= 0 ? fcntl(r.out, F_DUPFD_CLOEXEC, 0) : -1;
    // Without them the reply goes out as it is written.
    if (r.saved < 0 || dup2(r.held, r.out) < 0) {
        if (r.saved >= 0)
            close(r.saved);
        if (r.held >= 0)
            close(r.held);
        r = held_reply();
    }
}

static void release_reply(bool write)
{
    held_reply &r = g_held_reply;
    if (r.held < 0)
        return;
    fflush(reply_out());
    dup2(r.saved, r.out);
    close(r.saved);
    if (write && lseek(r.held, 0, SEEK_SET) == 0)
        kx_spliced_copy_ex(r.held, r.out);
    close(r.held);
    r = held_reply();
}

void cgi_begin_unit(kxdb_unit_kind kind)
{
    kxdb_unit_begin(kind, hold_reply);
}

void cgi_unit_reads_only()
{
    kxdb_unit_reading();
}

int cgi_store_unit()
{
    const int rc = kxdb_unit_commit();
    if (rc == KXDB_UNIT_COMMIT_FAILED)
        CGI_LOG("the changes could not be stored: the reply written for them is dropped");
    release_reply(rc != KXDB_UNIT_COMMIT_FAILED);
    // Taken out first: an action may store again (a send does), and what it
    // hands over then runs at once.
    std::vector<std::function<void()>> held;
    held.swap(g_after_store);
    if (rc == KXDB_UNIT_STORED)
        for (const std::function<void()> &action : held)
            action();
    return rc == KXDB_UNIT_STORED ? 0 : -1;
}

int cgi_end_unit()
{
    const int rc = cgi_store_unit();
    kxdb_unit_end();
    return rc;
}

void cgi_unit_refuse()
{
    kxdb_unit_fail();
}

void cgi_after_store(std::function<void()> action)
{
    if (kxdb_unit_pending())
        g_after_store.push_back(std::move(action));
    else
        action();
}
