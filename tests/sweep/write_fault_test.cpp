// Every row of the registry with its database failing.
//
// Writes: a row whose baseline body (every key it reads set to 0, as the key
// probe learns them) or whose example of the request reference
// (tools/requestref/requests.in, a request that changes what a baseline body
// may leave as it is) changes the database in a run without the fault is
// sent the same request with every write failing (NVR_KXDB_FAULT=write) and,
// when it changed several tables, once per changed table with that table's
// writes failing. No such run answers "OK" or the reply of the run that
// stored, and none sends the daemon what the run that stored sent (its
// change notices, its log entry). Each keyword option of "/vb.htm" is sent
// the same way. The plain build also sends each such request with its
// first write failing ("write:1") and with its commit failing ("commit",
// as on a full disk): the two answer alike, and neither stores anything
// or sends what the stored run sent. Nor does a run with every write, the
// first write or the commit failing change a file of the root (made,
// removed, renamed over or written), beyond the exceptions named in
// kFailedRunFiles: what a page removes, moves or writes for its change
// follows the store, or is undone when the store fails. The root holds the
// files that pages remove (an installed certificate, the stock branding),
// put back before every run.
//
// Reads: every row's example, and every request above, is sent once more
// for each table its healthy run read (the read trace names them), with
// that table's reads failing before the look-up ("read:TABLE") and at the
// look-up ("lookup:TABLE", as a busy or damaged database fails; the
// sanitizer build sends a request that changes nothing one of the two per
// table). A table that the session check reads too fails at the page's
// first read of it, counted from the session check's reads on ("read:K").
// Such a run answers its failure or nothing: never "OK", never the row's
// answer of success (its "answer" pattern in requests.in), never the
// healthy run's reply and never an empty list. It sends the daemon nothing
// beyond what the healthy run sent before its first read of the table,
// leaves every stored byte as it was and keeps the run's session alive.
//
// Another's lock: the plain build sends, while another process holds the
// write lock of the database files (the core daemon writes them too), the
// example of every row that only reads or repairs, whatever its healthy run
// stored, and every other example whose healthy run stores nothing: it must
// not wait for the lock, answers as the healthy run did and stores nothing.
//
// One root and one daemon for the whole test; before each run the database
// files are put back from a copy of the seeded ones.
#include "access/dispatchreq.h"
#include "access/session_store.h"
#include "battery.h"
#include "deep_search.h"
#include "db_tables.h"
#include "db_seed.h"
#include "machine_folders.h"
#include "ref_input.h"
#include "ref_root.h"
#include "root_files.h"
#include "row_filter.h"
#include "row_runner.h"
#include "seeded_rows.h"
#include "system/vbopt.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <chrono>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lines of a read trace (a table per read, "> CODE" per request the
// send trace saw), removing the file.
std::vector<std::string> trace_lines(const std::string &file)
{
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    unlink(file.c_str());
    return lines;
}

bool sent_line(const std::string &line)
{
    return line.compare(0, 2, "> ") == 0;
}

// The tables a trace read (its sends, writes and commits left out), each
// once, in the order of their first read.
std::vector<std::string> traced_tables(const std::vector<std::string> &trace)
{
    std::vector<std::string> tables;
    for (const std::string &line : trace)
        if (!sent_line(line) && line.compare(0, 6, "write:") != 0 && line != "commit" &&
            std::find(tables.begin(), tables.end(), line) == tables.end())
            tables.push_back(line);
    return tables;
}

// The request codes of a trace before its first read of `table`.
std::vector<int> sent_before(const std::vector<std::string> &trace, const std::string &table)
{
    std::vector<int> codes;
    for (const std::string &line : trace) {
        if (line == table)
            break;
        if (sent_line(line))
            codes.push_back(std::stoi(line.substr(2)));
    }
    return codes;
}

bool read_line(const std::string &line)
{
    return !sent_line(line) && line.compare(0, 6, "write:") != 0 && line != "commit";
}

// The reads of a trace: what NVR_KXDB_FAULT's "read:K" counts.
size_t read_count(const std::vector<std::string> &trace)
{
    return static_cast<size_t>(std::count_if(trace.begin(), trace.end(), read_line));
}

// The request codes of a trace before its `k`-th read (1 for the first).
std::vector<int> sent_before_read(const std::vector<std::string> &trace, size_t k)
{
    std::vector<int> codes;
    size_t reads = 0;
    for (const std::string &line : trace) {
        if (read_line(line) && ++reads == k)
            break;
        if (sent_line(line))
            codes.push_back(std::stoi(line.substr(2)));
    }
    return codes;
}

// The first request of `sent` beyond the codes of `allowed` (each code as
// often as it stands there), or 0.
int sent_beyond(const std::vector<JournalEntry> &sent, std::vector<int> allowed)
{
    for (const JournalEntry &e : sent) {
        auto a = std::find(allowed.begin(), allowed.end(), e.code);
        if (a == allowed.end())
            return e.code;
        allowed.erase(a);
    }
    return 0;
}

// What the request's success answers, as far as its healthy run tells it.
struct Success {
    const std::regex *answer = nullptr;   // its row's answer, which the healthy run gave
    bool missed = false;                  // the healthy run did not give its row's answer
};

// A run without a fault and its trace.
struct TracedRun {
    RowRun run;
    std::vector<std::string> trace;
};

// Another process's write lock on the database files (the core daemon
// writes the same files), from after the seeded files are put back until the
// run has waited for it, or has ended.
class WriteLock {
public:
    explicit WriteLock(const std::vector<std::string> &files)
    {
        for (const std::string &f : files) {
            struct stat st;
            sqlite3 *h = nullptr;
            if (stat(f.c_str(), &st) != 0 || sqlite3_open_v2(f.c_str(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                sqlite3_close(h);
                continue;
            }
            if (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK)
                held_.push_back(h);
            else
                sqlite3_close(h);
        }
    }
    ~WriteLock() { release(); }
    size_t files() const { return held_.size(); }
    void release()
    {
        for (sqlite3 *h : held_) {
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(h);
        }
        held_.clear();
    }

private:
    std::vector<sqlite3 *> held_;
};

// What a run whose write or commit failed may still change among the
// root's files, each a path and what begins with it, and why.
struct FileException {
    const char *path;
    const char *reason;
};
const FileException kFailedRunFiles[] = {
    {KXDB_PATH "-", "the configuration database's write-ahead log and index (-wal, -shm), which "
                    "the database library makes and removes; what the database holds is compared "
                    "table by table"},
    {KXDB_ANPR_PATH "-", "the same of the plate lists' database"},
    {KXDB_OEM_PATH "-", "the same of the branding users' database"},
    {"/mnt/nand/cgi_log.txt", "the debug log, where the request notes that its store failed"},
    {"/var/run/webcgi_", "the lock files of the records the core daemon stores from a page's copy "
                         "(page_copy_lock): taken before the read, they hold nothing"},
    {"/coredaemon.", "the stand-in's script, journal and output beside the device's folders: what "
                     "it got is checked from its journal"},
};

bool failed_run_may_change(const std::string &device_path)
{
    for (const FileException &e : kFailedRunFiles)
        if (device_path.compare(0, strlen(e.path), e.path) == 0)
            return true;
    return false;
}

// The session store's folder: the run's own session in it is renewed by
// the session check, which a failed store leaves as it is.
const char kSessionStore[] = "/var/run/websession";

// Whether the run of a database trace wrote.
bool trace_wrote(const std::vector<std::string> &trace)
{
    return std::any_of(trace.begin(), trace.end(),
                       [](const std::string &line) { return line.compare(0, 6, "write:") == 0; });
}

// Whether a request of `path` is sent beside another's write lock: its row
// only reads or repairs (a reading unit, of a WEB_STORES_NOTHING row too, or
// a repairing one), whatever its healthy run stored; or its healthy run,
// whose database trace is `trace`, wrote nothing.
// Rows whose request the stand-in answers only once it has stored into the
// same database: beside another's write lock the stand-in waits for the lock,
// as the device's daemon would, and the page's wait, scaled down in these
// runs, ends first. Whether it does depends on whether the stand-in's handle
// predates the test's restore of the file, so such a row is not tried so.
const char *const kDaemonStoresBeforeItAnswers[] = {
    "/7080",   // it makes a key and stores the signing request it made for it
};

bool tried_beside_lock(const std::string &path, const std::vector<std::string> &trace)
{
    for (const char *p : kDaemonStoresBeforeItAnswers)
        if (path == p)
            return false;
    const web_res *row = FindWebRes(path.c_str());
    return (row && web_res_unit(*row) != kxdb_unit_kind::change) || !trace_wrote(trace);
}

// The two ways a read fails, before the look-up and at it.
const char *const kReadFaults[] = {"read:", "lookup:"};

// The sanitizer build's runs are several times dearer: there a request that
// changes nothing gets one of the two faults per table, in turn, and the
// plain build sends both.
#ifdef NVR_WRITE_FAULTS_LEAN
constexpr bool kLeanReads = true;
#else
constexpr bool kLeanReads = false;
#endif

// Each keyword option of "/vb.htm" (every row of its option table) with a
// value it takes.
const char *const kKeywordOptions[] = {
    "setlang=2", "setdefault=1", "decode=1", "hotplug=1", "paratest=chipinfo",
    "chipupdate=KXN000001H01E0000001S00000000001", "modelupdate=H3", "softversion",
    // Last: it removes the branding files, which no run puts back.
    "oemclean",
};

class WriteFaults {
public:
    void set_up()
    {
        rows_.set_up();
        if (::testing::Test::HasFatalFailure())
            return;
        rows_.runner.before_run = [this] {
            rows_.settle_journal();
            rows_.restore();
        };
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
        const std::vector<std::string> trace = traced_run(req).trace;
        session_tables_ = traced_tables(trace);
        session_reads_ = read_count(trace);
        ASSERT_FALSE(session_tables_.empty()) << "the session check reads no table";
    }

    // The request's run with `fault` in effect (none when empty).
    RowRun run(CgiRequest req, const std::string &fault)
    {
        if (!fault.empty())
            req.env.emplace_back("NVR_KXDB_FAULT", fault);
        return rows_.runner.run_request(req);
    }

    // run(req, fault), reporting each file of the root that the run made,
    // removed or changed beyond kFailedRunFiles and its own session.
    RowRun run_keeping_files(const CgiRequest &req, const std::string &fault)
    {
        RootFiles before;
        rows_.runner.at_send = [&] { before = root_files(rows_.root, failed_run_may_change); };
        const RowRun r = run(req, fault);
        rows_.runner.at_send = nullptr;
        RootFiles after = root_files(rows_.root, failed_run_may_change);
        const std::string session = std::string(kSessionStore) + "/" + r.session;
        before.erase(session);
        after.erase(session);
        std::string changes;
        for (const std::string &c : root_file_changes(before, after))
            changes += (changes.empty() ? "" : ", ") + c;
        if (!changes.empty())
            report(req, fault, "changed the root's files though nothing is stored: " + changes);
        ++file_runs_;
        return r;
    }

    // The run without a fault, through the send trace.
    TracedRun traced_run(CgiRequest req)
    {
        const std::string trace = rows_.root.dir() + "/reads";
        unlink(trace.c_str());
        req.env.emplace_back("NVR_KXDB_TRACE", trace);
        TracedRun r;
        r.run = rows_.runner.run_request(req, "admin", SENDTRACE_BINARY);
        r.trace = trace_lines(trace);
        return r;
    }

    void report(const CgiRequest &req, const std::string &fault, const std::string &wrong)
    {
        if (!wrong.empty())
            ADD_FAILURE() << req.path_info << " " << req.query << " with " << fault << ": " << wrong
                          << " (body " << req.body.substr(0, 400) << ")";
    }

    // What a faulted run answered that only a success may: "OK", the row's
    // answer of success (when the healthy run gave it) or, with
    // `compare_healthy`, the healthy run's reply (unless that was an error
    // itself: a daemon wait that ran out on a loaded machine is no success to
    // compare with).
    static std::string answer_fault(const RowRun &healthy, const Success &success,
                                    const RowRun &failed, bool compare_healthy)
    {
        const std::string body = failed.result.body();
        if (body == "OK" || body == "OK\n")
            return "answered OK";
        if (success.answer && search_deep(body, *success.answer))
            return "answered its success: " + body.substr(0, 200);
        if (!compare_healthy)
            return "";
        const std::string healthy_body = healthy.result.body();
        const bool healthy_error = !success.answer && healthy_body.find("ERROR") != std::string::npos;
        if (!healthy_body.empty() && !healthy_error && body == healthy_body)
            return "answered as without the fault: " + body.substr(0, 200);
        return "";
    }

    // The faults of a run with a failing write against the run that stored.
    static std::string write_fault_of(const TracedRun &stored, const Success &success,
                                      const RowRun &failed)
    {
        // A row that stored answers no other way when it could not.
        const std::string wrong = answer_fault(stored.run, success, failed, true);
        if (!wrong.empty())
            return wrong;
        // What the row sends when it stores (its notices, its log entry);
        // what it asked the daemon and waited on before its first write is
        // no notice of the change (a notice sent there is), and a late
        // request of an earlier row's background work is not its own.
        std::vector<int> asked = sent_before_first_write(stored.trace);
        for (const JournalEntry &e : failed.sent) {
            auto a = std::find(asked.begin(), asked.end(), e.code);
            if (a != asked.end()) {
                asked.erase(a);
                continue;
            }
            for (const JournalEntry &s : stored.run.sent)
                if (e.code == s.code)
                    return "sent request " + std::to_string(e.code);
        }
        return "";
    }

    // The faults of a run whose reads of `table` failed (or its `nth` read,
    // when not 0).
    std::string read_fault_of(const TracedRun &healthy, const Success &success,
                              const std::string &table, const RowRun &failed, size_t nth = 0) const
    {
        // A healthy run that missed its row's answer may have given the
        // page's own failure, which a failing read gives too.
        const std::string wrong = answer_fault(healthy.run, success, failed, !success.missed);
        if (!wrong.empty())
            return wrong;
        // An empty list is what a page shows of rows that are not stored,
        // never of rows it could not read.
        const std::string body = failed.result.body();
        if ((body == "[ ]" || body == "[]") && healthy.run.result.body() != body)
            return "answered an empty list";
        const std::vector<int> before = nth ? sent_before_read(healthy.trace, nth) : sent_before(healthy.trace, table);
        if (const int code = sent_beyond(failed.sent, before))
            return "sent request " + std::to_string(code) + " after the failed read";
        const std::vector<std::string> changed = rows_.changed();
        if (!changed.empty())
            return "stored in " + changed[0];
        char user[64];
        if (session_store_user(failed.session.c_str(), user, sizeof user) != 0)
            return "ended the session";
        return "";
    }

    // The tables that the request, whose healthy run changed `changed`,
    // changes itself: a table that only one of two runs saw change took a
    // late write of an earlier row's background work (a loaded machine).
    std::vector<std::string> own_changes(const CgiRequest &req, std::vector<std::string> changed)
    {
        if (changed.empty() || reports_other_state(req.path_info))
            return {};
        run(req, "");
        const std::vector<std::string> again = rows_.changed();
        changed.erase(std::remove_if(changed.begin(), changed.end(),
                                     [&](const std::string &t) {
                                         return std::find(again.begin(), again.end(), t) == again.end();
                                     }),
                      changed.end());
        return changed;
    }

    // The write faults of a request that changes the database; true when it
    // does.
    bool check_writes(const CgiRequest &req, const TracedRun &stored, const Success &success,
                      std::vector<std::string> changed)
    {
        changed = own_changes(req, std::move(changed));
        if (changed.empty())
            return false;
        std::vector<std::string> faults = {"write"};
        if (changed.size() > 1)
            for (const std::string &table : changed)
                faults.push_back("write:" + table);
        for (const std::string &fault : faults)
            report(req, fault, write_fault_of(stored, success,
                                              fault == "write" ? run_keeping_files(req, fault) : run(req, fault)));
        if (!kLeanReads)
            check_commit(req, stored, success);
        return true;
    }

    // A change that the disk takes at its writes but not at its commit (a
    // full disk fails there) answers as when its first write fails, and
    // neither run stores anything or tells the daemon what the stored run
    // told it.
    void check_commit(const CgiRequest &req, const TracedRun &stored, const Success &success)
    {
        const RowRun first_write = run_keeping_files(req, "write:1");
        report(req, "write:1", write_fault_of(stored, success, first_write));
        std::vector<std::string> changed = rows_.changed();
        if (!changed.empty())
            report(req, "write:1", "stored in " + changed[0]);
        const RowRun commit = run_keeping_files(req, "commit");
        report(req, "commit", write_fault_of(stored, success, commit));
        changed = rows_.changed();
        if (!changed.empty())
            report(req, "commit", "stored in " + changed[0]);
        if (commit.result.body() != first_write.result.body())
            report(req, "commit", "answered \"" + commit.result.body().substr(0, 200) +
                                      "\" where a failing first write answers \"" +
                                      first_write.result.body().substr(0, 200) + "\"");
        ++commit_runs_;
    }

    // The read faults of each table the healthy run read; `lean`: one kind
    // per table, the two in turn.
    void check_reads(const CgiRequest &req, const TracedRun &healthy, const Success &success, bool lean)
    {
        size_t turn = 0;
        for (const std::string &table : traced_tables(healthy.trace)) {
            if (std::find(session_tables_.begin(), session_tables_.end(), table) != session_tables_.end()) {
                check_session_table_read(req, healthy, success, table);
                continue;
            }
            for (size_t k = 0; k < 2; ++k) {
                if (lean && k != turn % 2)
                    continue;
                const std::string fault = kReadFaults[k] + table;
                report(req, fault, read_fault_of(healthy, success, table, run(req, fault)));
                ++read_fault_runs_;
            }
            ++turn;
        }
    }

    // A table that the session check reads too fails, by table, in the
    // check for every row; the page's own first read of it fails by its
    // count from the session check's reads on.
    void check_session_table_read(const CgiRequest &req, const TracedRun &healthy, const Success &success,
                                  const std::string &table)
    {
        size_t reads = 0;
        for (const std::string &line : healthy.trace) {
            if (!read_line(line) || ++reads <= session_reads_ || line != table)
                continue;
            const std::string fault = "read:" + std::to_string(reads);
            report(req, fault + " (" + table + ")", read_fault_of(healthy, success, table, run(req, fault), reads));
            ++read_fault_runs_;
            return;
        }
    }

    // A registered row with its baseline body: its reads fail too when it
    // changes the database.
    void check_row(const std::string &path)
    {
        CgiRequest req;
        req.method = "POST";
        req.path_info = path;
        req.content_type = "application/json";
        req.body = sweep_base_body(rows_.runner.keys_of(path));
        const TracedRun healthy = traced_run(req);
        if (check_writes(req, healthy, Success{}, rows_.changed())) {
            check_reads(req, healthy, Success{}, false);
            ++changing_rows_;
        }
    }

    // A request of the reference, `answer` its row's answer of success:
    // every write and read fault.
    void check_request(const CgiRequest &req, const std::string &answer, int &changing,
                       bool under_lock = false)
    {
        const TracedRun healthy = traced_run(req);
        const std::vector<std::string> changed = rows_.changed();
        if (under_lock && !kLeanReads)
            check_without_lock(req, healthy);
        // Only a healthy run that gave the answer of success tells it.
        std::regex pattern;
        Success success;
        if (!answer.empty() && answer != kRefNoOutput) {
            pattern.assign(answer, std::regex::ECMAScript);
            if (search_deep(healthy.run.result.body(), pattern)) {
                success.answer = &pattern;
                ++succeeding_examples_;
            } else {
                success.missed = true;
            }
        }
        const bool changes = check_writes(req, healthy, success, changed);
        if (changes)
            ++changing;
        check_reads(req, healthy, success, kLeanReads && !changes);
    }

    // A request of a row that only reads or repairs, or one whose healthy
    // run stored nothing, sent while another process holds the write lock:
    // it never waits for the lock, answers as the healthy run did and
    // stores nothing. The lock goes as soon as the run waits for it, so that
    // a row that does costs no time-out.
    void check_without_lock(const CgiRequest &healthy_req, const TracedRun &healthy)
    {
        if (!tried_beside_lock(healthy_req.path_info, healthy.trace))
            return;
        CgiRequest req = healthy_req;
        const std::string waited = rows_.root.dir() + "/waited";
        unlink(waited.c_str());
        req.env.emplace_back("NVR_KXDB_BUSY", waited);
        // Its own stores, apart from those of the daemon it asks.
        const std::string stored = rows_.root.dir() + "/stored";
        unlink(stored.c_str());
        req.env.emplace_back("NVR_KXDB_TRACE", stored);
        const std::vector<std::string> files = {rows_.root.path(KXDB_PATH), rows_.root.path(KXDB_ANPR_PATH),
                                                rows_.root.path(KXDB_OEM_PATH)};
        std::unique_ptr<WriteLock> lock;
        size_t held_files = 0;
        std::atomic<bool> done{false};
        std::thread watcher;
        auto before = rows_.runner.before_run;
        rows_.runner.before_run = [&] {
            before();
            lock.reset(new WriteLock(files));
            held_files = lock->files();
            watcher = std::thread([&] {
                struct stat st;
                while (!done && stat(waited.c_str(), &st) != 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                if (!done.exchange(true))
                    lock->release();
            });
        };
        const RowRun r = rows_.runner.run_request(req);
        rows_.runner.before_run = before;
        const bool waited_for_lock = done.exchange(true);
        if (watcher.joinable())
            watcher.join();
        lock.reset();
        ASSERT_GT(held_files, 0u) << "no write lock could be taken";
        ++locked_runs_;
        if (trace_wrote(healthy.trace))
            ++locked_storing_runs_;
        struct stat st;
        const std::vector<std::string> trace = trace_lines(stored);
        if (waited_for_lock || stat(waited.c_str(), &st) == 0)
            report(req, "another's write lock", "waited for the write lock");
        else if (std::find(trace.begin(), trace.end(), "commit") != trace.end())
            report(req, "another's write lock", "stored while the lock was held");
        else if (r.result.body() != healthy.run.result.body() &&
                 // A reply that changes from run to run (a session number,
                 // a file that the first run took) is no reply to compare.
                 run(healthy_req, "").result.body() == healthy.run.result.body())
            report(req, "another's write lock", "answered \"" + r.result.body().substr(0, 200) +
                                                    "\" where the healthy run answered \"" +
                                                    healthy.run.result.body().substr(0, 200) + "\"");
        unlink(waited.c_str());
    }

    void check_example(const RefInputRow &row)
    {
        check_request(ref_example_request(row), row.answer, changing_examples_, true);
    }

    // Every keyword option of "/vb.htm", `row` its row of the reference.
    void check_keyword_options(const RefInputRow &row)
    {
        ASSERT_EQ(0, hash_table_init());
        for (const char *option : kKeywordOptions) {
            RefInputRow sent = row;
            sent.example = option;
            const std::string name = std::string(option).substr(0, std::string(option).find('='));
            EXPECT_NE(nullptr, http_option_search(name.c_str())) << name;
            check_request(ref_example_request(sent), "", changing_options_);
        }
        hash_table_destory();
    }

    SeededRows rows_;
    std::vector<std::string> session_tables_;   // read by the session check
    size_t session_reads_ = 0;                  // its reads
    int changing_rows_ = 0;
    int changing_examples_ = 0;
    int changing_options_ = 0;
    int succeeding_examples_ = 0;
    int read_fault_runs_ = 0;
    int commit_runs_ = 0;
    int locked_runs_ = 0;
    int locked_storing_runs_ = 0;   // of requests whose healthy run stored
    int file_runs_ = 0;
};

} // namespace

TEST(WriteFaults, NoRowAnswersSuccessOrNotifiesWhenItsReadsOrWritesFail)
{
    WriteFaults t;
    t.set_up();
    if (::testing::Test::HasFatalFailure())
        return;
    for (const web_res *row : selected_rows())
        t.check_row(row->path);
    const RefInputRow *options = nullptr;
    const std::vector<RefModule> modules = ref_read_input(REQUESTS_IN);
    for (const RefModule &m : modules)
        for (const RefInputRow &row : m.rows) {
            if (!row_selected(row.path))
                continue;
            t.check_example(row);
            if (row.path == "/vb.htm")
                options = &row;
        }
    ASSERT_TRUE(options || !row_selected("/vb.htm"));
    if (options)
        t.check_keyword_options(*options);
    printf("[ faults   ] %d rows change the database, %d examples and %d keyword options do; "
           "%d examples succeed; %d runs with a failing read, %d with a failing commit, "
           "%d under another's write lock (%d of requests whose healthy run stored), "
           "%d whose root's files were compared\n",
           t.changing_rows_, t.changing_examples_, t.changing_options_, t.succeeding_examples_,
           t.read_fault_runs_, t.commit_runs_, t.locked_runs_, t.locked_storing_runs_, t.file_runs_);
    EXPECT_EQ(0, t.rows_.daemon.stop());
    // About forty rows change the database with their baseline body, sixty
    // with their example, and most examples succeed on the factory
    // database; far fewer would mean the runs no longer reach the pages.
    if (rows_filtered())
        return;
    EXPECT_GE(t.changing_rows_, 30);
    EXPECT_GE(t.changing_examples_, 45);
    EXPECT_GE(t.changing_options_, 3);
    EXPECT_GE(t.succeeding_examples_, 300);
    // The start state mends the factory's motion intervals on the way; the
    // sanitizer build sends no request beside another's lock.
    if (!kLeanReads) {
        EXPECT_GE(t.locked_storing_runs_, 1);
    }
}
