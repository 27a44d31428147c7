// Every row of the registry under a fixed battery of hostile requests
// (battery.h), through the built webcgi with a live administrator session
// and a running coredaemon: each request ends in time, exits 0 (255 for a
// failed multipart parse), answers nothing or one well-formed reply and
// leaves no sanitizer report. Afterwards the database is whole, every
// factory row is in place with its key, the administrator still logs in and
// no request left files in the machine's temporary folders or the root's.
#include "access/dispatchreq.h"
#include "access/session_store.h"
#include "cgi_upload.h"
#include "request/cgi_env.h"
#include "battery.h"
#include "cgi_run.h"
#include "daemon_harness.h"
#include "db_seed.h"
#include "json_owner.h"
#include "kxdb_tables.h"
#include "machine_folders.h"
#include "row_filter.h"
#include "row_runner.h"
#include "test_root.h"

#include <gtest/gtest.h>
#include <json-c/json.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace {

// 40 s of daemon wait become 0.2 s, the longest (20 min) 6 s: within the
// bound of a request even when the daemon has no answer for a code.
constexpr const char *kTimeScale = "0.005";
// The sanitizer build's processes run several times slower: a valid request
// that sends 64 notices to the sanitized daemon needs more than 10 s there.
#ifdef NVR_SWEEP_LEAN
constexpr bool kLean = true;
constexpr int kRequestLimitMs = 30000;
#else
constexpr bool kLean = false;
constexpr int kRequestLimitMs = 10000;
#endif
// The administrator's stored password hash, which the last login sends.
constexpr const char *kAdminHash = "00000000000000000000000000000000";

class Sweep {
public:
    Sweep() : db_(root_) {}

    void set_up()
    {
        fakes_ = add_row_tools(root_);
        db_.factory_settings();
        session_cookie(root_, "admin");
        // Sessions are made in this process for every request from here on.
        root_.enter(kTimeScale);
        ASSERT_TRUE(daemon_.start());
    }

    // True for a file that a fake tool of the root writes in its /tmp
    // ("<tool>.log", "<tool>.imported", ...).
    bool fake_records(const std::string &name) const
    {
        const std::string tool = name.substr(0, name.find('.'));
        return name.find('.') != std::string::npos &&
               std::find(fakes_.begin(), fakes_.end(), tool) != fakes_.end();
    }

    // A live session for the requests of one row: made anew when a request
    // ended it (the logout), so that the requests after it are served.
    struct Session {
        char id[SESSION_ID_LEN + 1] = "";
        std::string cookie() const { return std::string("userName=admin; sessionId=") + id; }
        void renew()
        {
            if ((!id[0] || !session_store_is_live(id)) &&
                (get_session_id(id) != 0 || add_login_session(id, "admin") != 0))
                id[0] = '\0';
        }
    };

    CgiResult run(CgiRequest req, Session &session, const std::string &binary = webcgi_binary())
    {
        session.renew();
        req.cookie = session.cookie();
        req.env.emplace_back("NVR_TIME_SCALE", kTimeScale);
        // The leak scan at each exit would take most of a request's time in
        // the sanitizer build; the page tests look for leaks.
        req.env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
        req.time_limit_ms = kRequestLimitMs;
        return cgi_run(root_, req, binary);
    }

    // The JSON keys the page of `path` reads: the key probe's record of a
    // body with every key learnt so far, until no new key shows.
    std::vector<std::string> keys_of(const std::string &path, int slot)
    {
        Session session;
        const std::string file = root_.dir() + "/sweep-keys." + std::to_string(slot);
        std::vector<std::string> keys;
        for (int round = 0; round < 6; ++round) {
            CgiRequest req;
            req.method = "POST";
            req.path_info = path;
            req.content_type = "application/json";
            req.body = sweep_base_body(keys);
            req.env.emplace_back("NVR_SWEEP_KEYS", file);
            run(req, session, KEYPROBE_BINARY);
            if (!take_probed_keys(file, keys))
                break;
        }
        return keys;
    }

    // Reported as found (the first 100), so that a long sweep shows them early.
    void fault(const std::string &text)
    {
        std::lock_guard<std::mutex> lock(faults_mutex_);
        if (faults_.size() < 100)
            ADD_FAILURE() << text;
        faults_.push_back(text);
    }

    void check(const std::string &path, bool apart, const SweepCase &c, const CgiResult &r)
    {
        const std::string where = path + ", " + c.what + ": ";
        if (r.timed_out)
            fault(where + "still running after " + std::to_string(kRequestLimitMs) + " ms");
        else if (r.status != 0 && !(r.status == 255 && sweep_is_multipart(c.req)))
            fault(where + "exit status " + std::to_string(r.status));
        if (r.err.find("Sanitizer") != std::string::npos || r.err.find("runtime error") != std::string::npos)
            fault(where + "sanitizer report:\n" + r.err.substr(0, 3000));
        const std::string wrong = sweep_reply_fault(r.out);
        if (!wrong.empty())
            fault(where + wrong);
        // What lets one row stand for the others: no handler saw it.
        if (c.before_dispatch && !apart && !r.out.empty())
            fault(where + "answered, though no handler should have run");
    }

    // The cases of one row, sent one after the other; made when the row
    // starts and dropped when it is done, so few are held at a time.
    struct Row {
        std::string path;
        std::vector<std::string> keys;
        bool shapes = false;   // sends the uploads that end before dispatch
        bool apart = false;    // takes an upload itself, or is public
        size_t total = 0;
        std::vector<SweepCase> cases;
        size_t next = 0;
        bool busy = false;
        Session session;
        double seconds = 0;
    };

    // Runs `work(i)` for 0 .. n-1 on `workers` threads.
    template <typename Work>
    static void in_parallel(size_t n, unsigned workers, Work work)
    {
        std::atomic<size_t> next{0};
        std::vector<std::thread> threads;
        for (unsigned w = 0; w < workers; ++w)
            threads.emplace_back([&, w] {
                for (size_t i; (i = next.fetch_add(1)) < n;)
                    work(i, w);
            });
        for (std::thread &t : threads)
            t.join();
    }

    void sweep_all()
    {
        std::vector<Row> rows;
        bool ordinary_shapes = false;
        for (const web_res *selected : selected_rows()) {
            const web_res &res = *selected;
            Row &row = rows.emplace_back();
            row.path = res.path;
            // The upload-taking and the public rows handle an upload apart;
            // for every other row the request core ends these the same way,
            // so one row stands for them.
            cgiPathInfo = res.path;
            const bool apart = is_upload_temp_path() || web_res_access(res) == WEB_PUBLIC;
            row.apart = apart;
            row.shapes = apart || !ordinary_shapes;
            ordinary_shapes = ordinary_shapes || !apart;
        }
        cgiPathInfo = "";
        ASSERT_FALSE(rows.empty());
        // Process starts running side by side contend in the kernel (page
        // tables, mappings): on 8 cores, 16 workers took 1,245 CPU-seconds
        // and 162 s, 2 workers 324 CPU-seconds and 164 s. Other tests of
        // the suite run beside the sweep.
        const unsigned workers = std::max(2u, std::thread::hardware_concurrency() / 4);
        in_parallel(rows.size(), workers, [&](size_t i, unsigned w) {
            rows[i].keys = keys_of(rows[i].path, static_cast<int>(w));
            rows[i].total = sweep_battery(rows[i].path, rows[i].keys, kLean, rows[i].shapes).size();
        });

        // Requests of different rows run side by side; one row's requests
        // run in turn, so that a page's own files and markers see one
        // request at a time, as a browser sends them.
        std::mutex m;
        std::condition_variable turn;
        size_t left = 0;
        for (const Row &r : rows)
            left += r.total;
        in_parallel(workers, workers, [&](size_t, unsigned) {
            std::unique_lock<std::mutex> lock(m);
            for (size_t cursor = 0;;) {
                Row *row = nullptr;
                for (size_t k = 0; k < rows.size() && !row; ++k) {
                    Row &r = rows[(cursor + k) % rows.size()];
                    if (!r.busy && r.next < r.total)
                        row = &r;
                }
                if (!row) {
                    if (left == 0)
                        return;
                    turn.wait(lock);
                    continue;
                }
                cursor = static_cast<size_t>(row - rows.data()) + 1;
                if (row->next == 0)
                    row->cases = sweep_battery(row->path, row->keys, kLean, row->shapes);
                const SweepCase &c = row->cases[row->next++];
                row->busy = true;
                --left;
                lock.unlock();
                const auto started = std::chrono::steady_clock::now();
                CgiResult r = run(c.req, row->session);
                check(row->path, row->apart, c, r);
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
                lock.lock();
                row->seconds += took.count();
                row->busy = false;
                if (row->next == row->total)
                    std::vector<SweepCase>().swap(row->cases);
                turn.notify_all();
            }
        });

        size_t requests = 0;
        for (const Row &r : rows)
            requests += r.total;
        std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.seconds > b.seconds; });
        printf("[ sweep    ] %zu rows, %zu requests; the slowest rows:", rows.size(), requests);
        for (size_t i = 0; i < rows.size() && i < 5; ++i)
            printf(" %s %.1f s (%zu)", rows[i].path.c_str(), rows[i].seconds, rows[i].total);
        printf("\n");
        EXPECT_EQ(0, daemon_.stop());
    }

    TestRoot root_;
    DbSeed db_;
    DaemonHarness daemon_{root_};
    std::vector<std::string> fakes_;
    std::mutex faults_mutex_;
    std::vector<std::string> faults_;
};

std::string integrity_of(const std::string &db_file)
{
    sqlite3 *db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(db_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        result = "cannot check";
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// The factory rows whose record is gone, of another size or holds another
// key than its row id (in a paired table, another channel or index): what a
// request may change, a valid one included,
// keeps each row in place with its key.
std::vector<std::string> moved_factory_rows(const DbSeed &db)
{
    std::vector<std::string> moved;
    std::ifstream list(NVR_FACTORY_TABLES);
    for (std::string name; std::getline(list, name);) {
        if (name.empty() || name[0] == '#')
            continue;
        const kxdb::table *t = kxdb::find_table(name);
        if (!t) {
            moved.push_back("no table " + name);
            continue;
        }
        // A paired table's row id = index * pair_chns + chn.
        const long long chns = t->pair_chns > 0 ? t->pair_chns : t->ids;
        auto field = [](const std::string &row, size_t offset, long long want) {
            int32_t v = static_cast<int32_t>(want);
            if (offset != kxdb::table::no_key_field)
                memcpy(&v, row.data() + offset, sizeof v);
            return v == want;
        };
        for (long long id = 0; id < kxdb::factory_rows(*t); ++id) {
            std::optional<std::string> row = db.bytes(name, id);
            if (!row || row->size() != t->size || !field(*row, t->key_offset, id % chns) ||
                !field(*row, t->index_offset, id / chns))
                moved.push_back(name + " row " + std::to_string(id));
        }
    }
    return moved;
}

} // namespace

TEST(Sweep, EveryRowUnderHostileInput)
{
    // Before any thread exists: a mount namespace is per process.
    MachineFolders machine({NVR_SOURCE_DIR, NVR_BINARY_DIR});
    ASSERT_TRUE(machine.ready()) << "a private mount namespace needs root (CAP_SYS_ADMIN)";
    Sweep sweep;
    sweep.set_up();
    if (HasFatalFailure())
        return;
    const auto started = std::chrono::steady_clock::now();
    sweep.sweep_all();
    printf("[ sweep    ] %lld s\n", static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::steady_clock::now() - started)
                                        .count()));
    EXPECT_EQ(0u, sweep.faults_.size());

    EXPECT_EQ("ok", integrity_of(sweep.root_.path(KXDB_PATH)));
    EXPECT_EQ(std::vector<std::string>(), moved_factory_rows(sweep.db_));

    CgiRequest login;
    login.method = "POST";
    login.path_info = "/1000";
    login.content_type = "application/json";
    login.body = std::string("{\"userName\":\"admin\",\"md5\":\"") + kAdminHash + "\"}";
    CgiResult r = cgi_run(sweep.root_, login);
    JsonPtr reply(json_tokener_parse(r.body().c_str()));
    json_object *type = nullptr;
    ASSERT_TRUE(reply && json_object_object_get_ex(reply.get(), "type", &type)) << r.out;
    EXPECT_EQ(0, json_object_get_int(type)) << r.out;

    // The machine's folders hold only the test's own root and the way to
    // the checkout when it lies there.
    const std::string root_name = sweep.root_.dir().substr(sweep.root_.dir().rfind('/') + 1);
    for (const std::string &dir : machine.folders()) {
        std::vector<std::string> left = names_in(dir);
        left.erase(std::remove(left.begin(), left.end(), root_name), left.end());
        for (const std::string &kept : machine.kept_names(dir))
            left.erase(std::remove(left.begin(), left.end(), kept), left.end());
        EXPECT_EQ(std::vector<std::string>(), left) << dir;
    }
    // The root's /tmp holds what pages keep by design (the export until its
    // download, one diagnosis archive, their markers) and the fake tools'
    // records, nothing of an upload and no upload temporary. An archive the
    // daemon wrote after the page's wait had ended (a loaded machine) is the
    // daemon's, never the page's to remove.
    const auto late_archive = [](const std::string &n) {
        return n.rfind("diagnosis_", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".tar") == 0;
    };
    std::vector<std::string> left = sweep.root_.list("/tmp");
    auto marked = [&](const char *marker) {
        return sweep.root_.exists(marker) ? sweep.root_.read_file(marker) : std::string();
    };
    const std::string exported = marked("/tmp/.export_config_name");
    const std::string archive = marked("/tmp/.diagnosis_archive");
    left.erase(std::remove_if(left.begin(), left.end(),
                              [&](const std::string &n) {
                                  return n == ".export_down_file" || n == ".export_config_name" ||
                                         n == exported ||
                                         n == ".diagnosis_archive" || "/tmp/" + n == archive ||
                                         late_archive(n) || sweep.fake_records(n);
                              }),
               left.end());
    EXPECT_EQ(std::vector<std::string>(), left);
}
