// The seeded root of the registry-wide tests that change the database.
#include "seeded_rows.h"

#include "db_seed.h"
#include "db_tables.h"
#include "kxdb.h"
#include "test_pem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

static std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> changed_tables(const std::map<std::string, std::string> &before,
                                        const std::map<std::string, std::string> &after)
{
    std::vector<std::string> changed;
    for (const auto &t : after) {
        auto b = before.find(t.first);
        if (b == before.end() ? !t.second.empty() : b->second != t.second)
            changed.push_back(t.first);
    }
    return changed;
}

// A send trace's line of a notice, "> CODE notice" (a frame that wants no
// reply).
static bool sent_notice(const std::string &line)
{
    static const std::string mark = " notice";
    return line.compare(0, 2, "> ") == 0 && line.size() > mark.size() &&
           line.compare(line.size() - mark.size(), mark.size(), mark) == 0;
}

std::vector<int> sent_before_first_write(const std::vector<std::string> &trace)
{
    std::vector<int> codes;
    for (const std::string &line : trace) {
        if (line.compare(0, 6, "write:") == 0)
            break;
        if (line.compare(0, 2, "> ") == 0 && !sent_notice(line))
            codes.push_back(std::stoi(line.substr(2)));
    }
    return codes;
}

std::string failed_run_fault(const RowRun &stored, const RowRun &failed, std::vector<int> asked)
{
    const std::string body = failed.result.body();
    if (body == "OK" || body == "OK\n")
        return "answered OK";
    // A stored run that answered the page's error (a daemon wait that ran
    // out on a loaded machine) is no success to compare with.
    const std::string stored_body = stored.result.body();
    if (!stored_body.empty() && stored_body.find("ERROR") == std::string::npos && body == stored_body)
        return "answered as when stored: " + body.substr(0, 200);
    // A late request of an earlier row's background work is not its own.
    for (const JournalEntry &e : failed.sent) {
        auto a = std::find(asked.begin(), asked.end(), e.code);
        if (a != asked.end()) {
            asked.erase(a);
            continue;
        }
        for (const JournalEntry &s : stored.sent)
            if (e.code == s.code)
                return "sent request " + std::to_string(e.code);
    }
    return "";
}

bool reports_other_state(const std::string &path)
{
    return path == "/1005";
}

void SeededRows::set_up()
{
    add_row_tools(root);
    // An installed certificate and the old signing request beside it, which
    // the certificate's deletion removes; the stock branding's copies, which
    // "/vb.htm?oemclean" puts back and removes.
    files_ = {{"/mnt/nand/ssl/ssl_cert.pem", test_pem().certificate},
              {"/mnt/nand/ssl/ssl_cert.csr", "signing request\n"},
              {"/mnt/nand2/logo.jpg_bk", "stock logo\n"},
              {"/mnt/nand2/gui.rcc_bk", "stock interface resources\n"}};
    // Seeded on a thread of its own: its database handles close with it,
    // so the files hold every row when they are copied.
    std::thread([this] {
        DbSeed(root).factory_settings();
        session_cookie(root, "admin");   // the administrator's account
    }).join();
    db_file_ = root.path(KXDB_PATH);
    seeded_ = file_bytes(db_file_);
    seeded_tables_ = db_tables_of(db_file_);
    root.enter(kRowTimeScale);
    ASSERT_TRUE(daemon.start());
}

RowRun SeededRows::run(CgiRequest req, const std::string &fault)
{
    settle_journal();
    restore();
    if (!fault.empty())
        req.env.emplace_back("NVR_KXDB_FAULT", fault);
    return runner.run_request(req);
}

RowRun SeededRows::run_after(const CgiRequest &req)
{
    settle_journal();
    return runner.run_request(req);
}

RowRun SeededRows::traced_run(CgiRequest req, std::vector<std::string> &trace, const std::string &binary)
{
    const std::string file = root.dir() + "/trace";
    unlink(file.c_str());
    req.env.emplace_back("NVR_KXDB_TRACE", file);
    settle_journal();
    restore();
    RowRun r = runner.run_request(req, "admin", binary);
    trace.clear();
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        trace.push_back(line);
    unlink(file.c_str());
    return r;
}

std::map<std::string, std::string> SeededRows::tables() const
{
    return db_tables_of(db_file_);
}

bool SeededRows::untouched() const
{
    struct stat st;
    if (stat((db_file_ + "-wal").c_str(), &st) == 0 && st.st_size > 0)
        return false;
    return file_bytes(db_file_) == seeded_;
}

std::vector<std::string> SeededRows::changed() const
{
    if (untouched())
        return {};
    return changed_tables(seeded_tables_, tables());
}

void SeededRows::restore() const
{
    std::ofstream(db_file_, std::ios::binary | std::ios::trunc) << seeded_;
    unlink((db_file_ + "-wal").c_str());
    unlink((db_file_ + "-shm").c_str());
    // Most runs leave them alone: rewritten only when changed.
    for (const auto &f : files_)
        if (file_bytes(root.path(f.first)) != f.second)
            root.write_file(f.first, f.second);
}

void SeededRows::settle_journal()
{
    size_t seen = daemon.journal_mark();
    // After a run that sent something the journal must stay still for
    // longer: a loaded (sanitized) daemon can pause between two requests.
    const int quiet_rounds = seen != settled_mark_ ? 5 : 1;
    int quiet = 0;
    for (int i = 0; i < 100 && quiet < quiet_rounds; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const size_t now = daemon.journal_mark();
        quiet = now == seen ? quiet + 1 : 0;
        seen = now;
    }
    settled_mark_ = seen;
}
