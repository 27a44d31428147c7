// A changing request is one unit of work on the database, over every row:
//
// - Every changing request (each row with its baseline body, each example
//   of the request reference) is sent once for each write its healthy run
//   makes before it first stores, with that write failing
//   (NVR_KXDB_FAULT=write:K), and once with its store failing ("commit"):
//   afterwards the database holds what it held before, the page answers no
//   success and the daemon got none of the requests that the healthy run
//   sent. A row that needs no right to change settings writes nothing,
//   unless it is marked WEB_CHANGES or WEB_REPAIRS, and neither does a row
//   marked WEB_STORES_NOTHING.
// - Two changing requests sent at once end as one of their two orders one
//   after the other. The first is held before its first write
//   (NVR_KXDB_HOLD) until the second has ended or waits for the database
//   (NVR_KXDB_BUSY): without one transaction per request the second then
//   changes what the first has read, every time. The pairs: the examples
//   that write a common table, each example split into two bodies that
//   leave out different keys, and the races a browser's two tabs showed.
#include "access/dispatchreq.h"
#include "battery.h"
#include "page_requests.h"
#include "ref_input.h"
#include "ref_root.h"
#include "row_filter.h"
#include "seeded_rows.h"

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

struct ChangingCase {
    CgiRequest req;
    std::vector<std::string> written;   // the tables its healthy run writes
    int first_unit_writes = 0;          // its writes before it first stores
    std::vector<int> asked;             // its requests before its first write
};

bool exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Until `done` or the file `path` is there, at most 20 s.
void wait_for(const std::string &path, const std::atomic<bool> &done)
{
    for (int i = 0; i < 4000 && !done.load() && !exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

std::string describe(const CgiRequest &req)
{
    return req.path_info + " " + req.body.substr(0, 300);
}

class UnitOfWork {
public:
    void set_up() { rows_.set_up(); }

    // Every request of the registry's rows and the reference's examples
    // that changes the seeded database, twice in a row.
    void learn_cases()
    {
        for (const web_res *row : selected_rows())
            learn(page_post(row->path, sweep_base_body(rows_.runner.keys_of(row->path))));
        for (const RefModule &m : ref_read_input(REQUESTS_IN))
            for (const RefInputRow &row : m.rows)
                if (row_selected(row.path))
                    learn(ref_example_request(row), true);
    }

    // Each write before the first store failing in turn, and the store
    // itself ("commit", as on a full disk, where the writes reach the file).
    void check_failing_writes()
    {
        for (const ChangingCase &c : cases_) {
            std::vector<std::string> faults;
            for (int k = 1; k <= c.first_unit_writes; ++k)
                faults.push_back("write:" + std::to_string(k));
            if (c.first_unit_writes > 0)
                faults.push_back("commit");
            for (const std::string &fault : faults) {
                const RowRun failed = rows_.run(c.req, fault);
                std::string wrong = failed_run_fault(stored_.at(describe(c.req)), failed, c.asked);
                const std::vector<std::string> changed = rows_.changed();
                if (wrong.empty() && !changed.empty())
                    wrong = "stored in " + changed[0];
                if (!wrong.empty())
                    ADD_FAILURE() << describe(c.req) << " with " << fault << ": " << wrong;
                ++fault_runs_;
            }
        }
    }

    // The examples that write a common table, each with the next one that
    // writes it, and each example of an object of three keys or more as
    // two bodies, without its last and without its last but one key.
    std::vector<std::pair<CgiRequest, CgiRequest>> derived_pairs() const
    {
        std::vector<std::pair<CgiRequest, CgiRequest>> pairs;
        std::set<std::pair<size_t, size_t>> seen;
        for (size_t i = 0; i < examples_.size(); ++i) {
            const ChangingCase &a = examples_[i];
            for (const std::string &table : a.written)
                for (size_t j = i + 1; j < examples_.size(); ++j) {
                    const std::vector<std::string> &w = examples_[j].written;
                    if (std::find(w.begin(), w.end(), table) == w.end())
                        continue;
                    if (seen.insert({i, j}).second)
                        pairs.emplace_back(a.req, examples_[j].req);
                    break;
                }
            std::string without_last, without_next_to_last;
            if (split_body(a.req.body, without_last, without_next_to_last)) {
                CgiRequest first = a.req, second = a.req;
                first.body = without_last;
                second.body = without_next_to_last;
                pairs.emplace_back(first, second);
            }
        }
        return pairs;
    }

    // The stored outcome of `a` and `b` at once is one of their two orders.
    void check_pair(const CgiRequest &a, const CgiRequest &b)
    {
        rows_.run(a);
        rows_.run_after(b);
        const auto a_then_b = rows_.tables();
        rows_.run(b);
        rows_.run_after(a);
        const auto b_then_a = rows_.tables();
        race(a, b);
        const auto together = rows_.tables();
        if (together != a_then_b && together != b_then_a) {
            std::string lost;
            for (const std::string &t : changed_tables(a_then_b, together))
                lost += " " + t;
            ADD_FAILURE() << describe(a) << " and " << describe(b)
                          << " at once end in neither order; tables unlike the first order:" << lost;
        }
        ++pairs_;
    }

    int fault_runs_ = 0;
    int pairs_ = 0;
    size_t cases() const { return cases_.size(); }

private:
    void learn(const CgiRequest &req, bool example = false)
    {
        std::vector<std::string> trace;
        const RowRun stored = rows_.traced_run(req, trace, SENDTRACE_BINARY);
        // A row that needs no right to change settings takes the database
        // as a reader: its writes would be transactions of their own.
        const web_res *row = FindWebRes(req.path_info.c_str());
        for (const std::string &line : trace)
            if (row && web_res_unit(*row) == kxdb_unit_kind::read && line.compare(0, 6, "write:") == 0) {
                ADD_FAILURE() << req.path_info << " writes " << line.substr(6)
                              << " but its row only reads: it needs a right to change (without "
                                 "WEB_STORES_NOTHING), WEB_CHANGES or WEB_REPAIRS";
                break;
            }
        if (rows_.changed().empty() || reports_other_state(req.path_info))
            return;
        // What the request itself stores changes in a second run as well; a
        // run that only once changed something took a late write of an
        // earlier request's background work.
        rows_.run(req);
        if (rows_.changed().empty())
            return;
        ChangingCase c;
        c.req = req;
        c.asked = sent_before_first_write(trace);
        bool stored_once = false;
        for (const std::string &line : trace) {
            if (line == "commit")
                stored_once = true;
            if (line.compare(0, 6, "write:") != 0)
                continue;
            if (!stored_once)
                ++c.first_unit_writes;
            const std::string table = line.substr(6);
            if (std::find(c.written.begin(), c.written.end(), table) == c.written.end())
                c.written.push_back(table);
        }
        stored_.emplace(describe(req), stored);
        cases_.push_back(c);
        if (example && req.content_type == "application/json")
            examples_.push_back(c);
    }

    // A JSON object of three keys or more without its last key and without
    // its last but one.
    static bool split_body(const std::string &body, std::string &without_last,
                           std::string &without_next_to_last)
    {
        json_object *o = json_tokener_parse(body.c_str());
        if (!o || !json_object_is_type(o, json_type_object) || json_object_object_length(o) < 3) {
            json_object_put(o);
            return false;
        }
        std::vector<std::string> keys;
        const json_object_iterator end = json_object_iter_end(o);
        for (json_object_iterator it = json_object_iter_begin(o); !json_object_iter_equal(&it, &end);
             json_object_iter_next(&it))
            keys.push_back(json_object_iter_peek_name(&it));
        auto without = [&](const std::string &left_out) {
            json_object *copy = json_object_new_object();
            for (const std::string &key : keys)
                if (key != left_out)
                    json_object_object_add(copy, key.c_str(), json_object_get(json_object_object_get(o, key.c_str())));
            std::string text = json_object_to_json_string_ext(copy, JSON_C_TO_STRING_PLAIN);
            json_object_put(copy);
            return text;
        };
        without_last = without(keys[keys.size() - 1]);
        without_next_to_last = without(keys[keys.size() - 2]);
        json_object_put(o);
        return true;
    }

    // `a` held before its first write while `b` runs, until `b` has ended
    // or waits for the database; then both end.
    void race(const CgiRequest &a, const CgiRequest &b)
    {
        rows_.settle_journal();
        rows_.restore();
        const std::string hold = rows_.root.dir() + "/hold";
        const std::string busy = rows_.root.dir() + "/busy";
        mkdir(hold.c_str(), 0700);
        for (const std::string &f : {hold + "/held", hold + "/go", busy})
            unlink(f.c_str());
        CgiRequest first = a, second = b;
        first.env.emplace_back("NVR_KXDB_HOLD", hold);
        second.env.emplace_back("NVR_KXDB_BUSY", busy);
        std::atomic<bool> first_done{false}, second_done{false};
        std::thread ta([&] {
            rows_.runner.run_request(first);
            first_done = true;
        });
        wait_for(hold + "/held", first_done);
        std::thread tb([&] {
            rows_.runner.run_request(second);
            second_done = true;
        });
        wait_for(busy, second_done);
        if (FILE *f = fopen((hold + "/go").c_str(), "w"))
            fclose(f);
        ta.join();
        tb.join();
    }

    SeededRows rows_;
    std::vector<ChangingCase> cases_;
    std::vector<ChangingCase> examples_;
    std::map<std::string, RowRun> stored_;   // each case's healthy run
};

// The races two browser tabs showed: two changes of one record, or of two
// records that one page stores together, each lost in about half the
// rounds.
const std::vector<std::pair<CgiRequest, CgiRequest>> &tab_races()
{
    static const std::vector<std::pair<CgiRequest, CgiRequest>> races = {
        {page_post("/2067", R"({"groups":[{"name":"A1"}]})"),
         page_post("/2067", R"({"groups":[{},{"name":"B1"}]})")},
        {page_post("/2017", R"({"id":4,"userName":"user1","password":"pass1"})"),
         page_post("/2031", R"({"id":4,"transmitProtocol":1,"syncTime":1,"httpsPort":1001})")},
        {page_post("/6180", R"({"chnid":9,"mode":0,"enable":1})"),
         page_post("/6180", R"({"chnid":9,"mode":0,"dialog":{"interval":101}})")},
        {page_post("/2070", R"({"groupid":0,"interval":33})"),
         page_post("/2070", R"({"groupid":0,"audioId":2})")},
        {page_post("/6119", R"({"camId":8,"type":1,"triChannels":"11"})"),
         page_post("/6119", R"({"camId":8,"type":2,"triAlarms":1})")},
        {page_post("/6117", R"({"chnid":8,"interval":5})"),
         page_post("/6119", R"({"camId":8,"type":1,"triChannels":"11"})")},
        {page_post("/7041", R"({"mode":0,"ipAddr":"10.1.1.1"})"),
         page_post("/7041", R"({"mode":0,"mtu":1001})")},
        {page_post("/7041", R"({"mode":0,"ipAddr":"10.1.1.1"})"),
         page_post("/7096", R"({"defaultRoute":1})")},
        {page_post("/7096", R"({"defaultRoute":1})"),
         page_post("/7041", R"({"mode":0,"ipAddr":"10.1.1.1"})")},
        {page_post("/1012", R"({"hostName":"nvr-a","deviceId":2})"),
         page_post("/7041", R"({"mode":0,"mtu":1001})")},
    };
    return races;
}

} // namespace

TEST(UnitOfWork, TwoTabsChangingOneRecordAtOnceLoseNeitherChange)
{
    UnitOfWork t;
    t.set_up();
    if (::testing::Test::HasFatalFailure())
        return;
    for (const auto &p : tab_races())
        if (row_selected(p.first.path_info) || row_selected(p.second.path_info))
            t.check_pair(p.first, p.second);
}

TEST(UnitOfWork, EveryChangingRequestStoresAllOrNothingAndAtOnceEndsInOneOrder)
{
    UnitOfWork t;
    t.set_up();
    if (::testing::Test::HasFatalFailure())
        return;
    t.learn_cases();
    t.check_failing_writes();
    for (const auto &p : t.derived_pairs())
        t.check_pair(p.first, p.second);
    printf("[ units    ] %zu changing requests, %d runs with a failing write, %d pairs at once\n",
           t.cases(), t.fault_runs_, t.pairs_);
    // About a hundred requests change the database; far fewer would mean
    // the runs no longer reach the pages.
    if (rows_filtered())
        return;
    EXPECT_GE(t.cases(), 75u);
    EXPECT_GE(t.pairs_, 40);
}
