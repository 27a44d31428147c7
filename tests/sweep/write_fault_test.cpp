// Every row of the registry with its database failing: a row whose
// baseline body (every key it reads set to 0, as the key probe learns them)
// or whose example of the request reference (tools/requestref/requests.in,
// a request that changes what a baseline body may leave as it is) changes
// the database in a run without the fault is sent the same request with
// every write failing (NVR_KXDB_FAULT=write) and, when it changed several
// tables, once per changed table with that table's writes failing. No such
// run answers "OK" or the reply of the run that stored, and none sends the
// daemon what the run that stored sent (its change notices, its log entry).
//
// The same request is sent once more for each table the run that stored
// read (the read trace names them) but the session check's, with that
// table's reads failing before the look-up ("read:TABLE") and at the
// look-up ("lookup:TABLE", as a busy or damaged database fails). Such a run
// also leaves every stored byte as it was and the run's session alive.
//
// One root and one daemon for the whole test; before each run the database
// files are put back from a copy of the seeded ones.
#include "access/dispatchreq.h"
#include "access/session_store.h"
#include "battery.h"
#include "db_tables.h"
#include "db_seed.h"
#include "machine_folders.h"
#include "ref_input.h"
#include "ref_root.h"
#include "row_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

std::string file_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}


// The tables whose rows differ between two snapshots.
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

// The tables of a trace's reads (its writes and commits left out), each
// once, in the order of their first read.
std::vector<std::string> traced_tables(const std::string &file)
{
    std::vector<std::string> tables;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.compare(0, 6, "write:") != 0 && line != "commit" &&
            std::find(tables.begin(), tables.end(), line) == tables.end())
            tables.push_back(line);
    unlink(file.c_str());
    return tables;
}

class WriteFaults {
public:
    void set_up()
    {
        add_row_tools(root_);
        // Seeded on a thread of its own: its database handles close with it,
        // so the files hold every row when they are copied.
        std::thread([this] {
            DbSeed(root_).factory_settings();
            session_cookie(root_, "admin");   // the administrator's account
        }).join();
        db_file_ = root_.path(KXDB_PATH);
        seeded_ = file_bytes(db_file_);
        seeded_tables_ = db_tables_of(db_file_);
        root_.enter(kRowTimeScale);
        runner_.before_run = [this] {
            settle_journal();
            restore();
        };
        ASSERT_TRUE(daemon_.start());
        learn_session_tables();
    }

    // The tables that the session check reads before any page runs: a fault
    // on one of them trips there for every row (the access tests cover it),
    // never in the page, so the rows' runs leave them out.
    void learn_session_tables()
    {
        CgiRequest req;
        req.method = "GET";
        req.path_info = "/dw.cgi";   // the session check and no page
        traced_run(req, session_tables_);
        ASSERT_FALSE(session_tables_.empty()) << "the session check reads no table";
    }

    // Waits until the daemon's journal stops growing: the notifications a
    // run sends without waiting (64 of them on some rows) may still arrive
    // after it ends, and must not count as the next run's. After a run that
    // sent something the journal must stay still for longer: a loaded
    // (sanitized) daemon can pause between two of them.
    void settle_journal()
    {
        size_t seen = daemon_.journal_mark();
        const int quiet_rounds = seen != settled_mark_ ? 5 : 1;
        int quiet = 0;
        for (int i = 0; i < 100 && quiet < quiet_rounds; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            const size_t now = daemon_.journal_mark();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
        settled_mark_ = seen;
    }

    // The seeded database in place, without a journal of an earlier run.
    void restore() const
    {
        std::ofstream(db_file_, std::ios::binary | std::ios::trunc) << seeded_;
        unlink((db_file_ + "-wal").c_str());
        unlink((db_file_ + "-shm").c_str());
    }

    // The request's run with `fault` in effect (none when empty).
    RowRun run(CgiRequest req, const std::string &fault)
    {
        if (!fault.empty())
            req.env.emplace_back("NVR_KXDB_FAULT", fault);
        return runner_.run_request(req);
    }

    // The run without a fault, and the tables it read into `read`.
    RowRun traced_run(CgiRequest req, std::vector<std::string> &read)
    {
        const std::string trace = root_.dir() + "/reads";
        unlink(trace.c_str());
        req.env.emplace_back("NVR_KXDB_TRACE", trace);
        RowRun r = runner_.run_request(req);
        read = traced_tables(trace);
        return r;
    }

    // What a run with a failing read did beyond what a faulted write may.
    std::string read_fault_of(const RowRun &stored, const RowRun &failed) const
    {
        const std::string wrong = fault_of(stored, failed);
        if (!wrong.empty())
            return wrong;
        const std::vector<std::string> changed = changed_tables(seeded_tables_, db_tables_of(db_file_));
        if (!changed.empty())
            return "stored in " + changed[0];
        char user[64];
        if (session_store_user(failed.session.c_str(), user, sizeof user) != 0)
            return "ended the session";
        return "";
    }

    void report(const CgiRequest &req, const std::string &fault, const std::string &wrong)
    {
        if (!wrong.empty())
            ADD_FAILURE() << req.path_info << " with " << fault << ": " << wrong << " (body "
                          << req.body.substr(0, 400) << ")";
    }

    // The faults of one faulted run against the run that stored.
    static std::string fault_of(const RowRun &stored, const RowRun &failed)
    {
        const std::string body = failed.result.body();
        if (body == "OK" || body == "OK\n")
            return "answered OK";
        // A stored run that answered the page's error (a daemon wait that ran
        // out on a loaded machine) is no success to compare with.
        const std::string stored_body = stored.result.body();
        if (!stored_body.empty() && stored_body.find("ERROR") == std::string::npos && body == stored_body)
            return "answered as when stored: " + body.substr(0, 200);
        // What the row sends when it stores (its notices, its log entry);
        // a late request of an earlier row's background work is not its own.
        for (const JournalEntry &e : failed.sent)
            for (const JournalEntry &s : stored.sent)
                if (e.code == s.code)
                    return "sent request " + std::to_string(e.code);
        return "";
    }

    // Rows whose reply reports something else than their write.
    static bool reports_other_state(const std::string &path)
    {
        // The core daemon's start state; the motion defaults it mends on the
        // way are a repair, not what the page answers for.
        return path == "/1005";
    }

    // Sends `req` without and with the faults; true when it changes the
    // database (and was checked).
    bool check(const CgiRequest &req)
    {
        const std::string &path = req.path_info;
        std::vector<std::string> read;
        const RowRun stored = traced_run(req, read);
        std::vector<std::string> changed = changed_tables(seeded_tables_, db_tables_of(db_file_));
        if (changed.empty() || reports_other_state(path))
            return false;
        // What the row itself stores changes in a second run as well; a
        // table that only one run saw change took a late write of an earlier
        // row's background work (a loaded machine).
        run(req, "");
        const std::vector<std::string> again = changed_tables(seeded_tables_, db_tables_of(db_file_));
        changed.erase(std::remove_if(changed.begin(), changed.end(),
                                     [&](const std::string &t) {
                                         return std::find(again.begin(), again.end(), t) == again.end();
                                     }),
                      changed.end());
        if (changed.empty())
            return false;
        std::vector<std::string> faults = {"write"};
        if (changed.size() > 1)
            for (const std::string &table : changed)
                faults.push_back("write:" + table);
        for (const std::string &fault : faults)
            report(req, fault, fault_of(stored, run(req, fault)));
        for (const std::string &table : read)
            for (const char *kind : {"read:", "lookup:"}) {
                if (std::find(session_tables_.begin(), session_tables_.end(), table) != session_tables_.end())
                    continue;
                const std::string fault = kind + table;
                report(req, fault, read_fault_of(stored, run(req, fault)));
                ++read_fault_runs_;
            }
        return true;
    }

    void check_row(const std::string &path)
    {
        CgiRequest req;
        req.method = "POST";
        req.path_info = path;
        req.content_type = "application/json";
        req.body = sweep_base_body(runner_.keys_of(path));
        if (check(req))
            ++changing_rows_;
    }

    void check_example(const RefInputRow &row)
    {
        if (check(ref_example_request(row)))
            ++changing_examples_;
    }

    TestRoot root_;
    DaemonHarness daemon_{root_};
    RowRunner runner_{root_, daemon_};
    std::string db_file_;
    size_t settled_mark_ = 0;   // the journal's length when it last settled
    std::vector<std::string> session_tables_;   // read by the session check
    std::string seeded_;
    std::map<std::string, std::string> seeded_tables_;
    int changing_rows_ = 0;
    int changing_examples_ = 0;
    int read_fault_runs_ = 0;
};

} // namespace

TEST(WriteFaults, NoChangingRowAnswersSuccessOrNotifiesWhenItsReadsOrWritesFail)
{
    WriteFaults t;
    t.set_up();
    if (::testing::Test::HasFatalFailure())
        return;
    for (int i = 0; i < MAX_WEBREQ_COUNT; ++i)
        if (g_web_res_registry.used[i])
            t.check_row(g_web_res_registry.rows[i].path);
    for (const RefModule &m : ref_read_input(REQUESTS_IN))
        for (const RefInputRow &row : m.rows)
            t.check_example(row);
    printf("[ faults   ] %d rows change the database, %d examples do; %d runs with a failing read\n",
           t.changing_rows_, t.changing_examples_, t.read_fault_runs_);
    // About forty rows change the database with their baseline body and
    // sixty with their example; far fewer would mean the runs no longer
    // reach the pages.
    EXPECT_GE(t.changing_rows_, 30);
    EXPECT_GE(t.changing_examples_, 45);
    EXPECT_EQ(0, t.daemon_.stop());
}
