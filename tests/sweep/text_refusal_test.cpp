// A refused text is a refused request, over every row with a JSON body.
//
// Each text of a row's example of the request reference
// (tools/requestref/requests.in), at any depth of the body, is sent once
// holding a NUL ("\u0000" after its first character): no reader takes such
// a text, so the page refuses the request. It answers as it answers a body
// it cannot read (learnt per row from a body that does not parse) or as it
// answers a failure (learnt, where the refusal differs, from the example with
// every write failing, when that answer is not the healthy run's), stores
// nothing and sends the daemon nothing that the unreadable body did not make
// it send.
//
// The sanitizers do not see a read of an unset byte, which a page that took
// a refused text as read would do; a sample of rows runs its NUL texts under
// valgrind's memcheck too, where such a read fails the run.
//
// One root and one daemon for the whole test; before each run the database
// files are put back from a copy of the seeded ones.
#include "json_owner.h"
#include "ref_input.h"
#include "ref_root.h"
#include "row_filter.h"
#include "seeded_rows.h"

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// A text of a body: the path of keys and indexes that reaches it.
struct TextPlace {
    std::vector<std::string> keys;   // an index as its decimal text
    std::string name() const
    {
        std::string n;
        for (const std::string &k : keys)
            n += (n.empty() ? "" : ".") + k;
        return n;
    }
};

void collect_texts(json_object *v, std::vector<std::string> &at, std::vector<TextPlace> &out)
{
    if (json_object_is_type(v, json_type_string)) {
        out.push_back({at});
    } else if (json_object_is_type(v, json_type_object)) {
        json_object_object_foreach(v, key, member)
        {
            at.push_back(key);
            collect_texts(member, at, out);
            at.pop_back();
        }
    } else if (json_object_is_type(v, json_type_array)) {
        for (size_t i = 0; i < json_object_array_length(v); ++i) {
            at.push_back(std::to_string(i));
            collect_texts(json_object_array_get_idx(v, i), at, out);
            at.pop_back();
        }
    }
}

// Every text of the JSON body `body`, in the body's order.
std::vector<TextPlace> texts_of(const std::string &body)
{
    std::vector<TextPlace> places;
    JsonPtr o(json_tokener_parse(body.c_str()));
    std::vector<std::string> at;
    if (o)
        collect_texts(o.get(), at, places);
    return places;
}

// `body` with a NUL after the first character of the text at `place`.
std::string with_nul(const std::string &body, const TextPlace &place)
{
    JsonPtr o(json_tokener_parse(body.c_str()));
    json_object *parent = o.get();
    for (size_t i = 0; i + 1 < place.keys.size(); ++i)
        parent = json_object_is_type(parent, json_type_array)
                     ? json_object_array_get_idx(parent, std::stoul(place.keys[i]))
                     : json_object_object_get(parent, place.keys[i].c_str());
    const std::string &last = place.keys.back();
    json_object *v = json_object_is_type(parent, json_type_array)
                         ? json_object_array_get_idx(parent, std::stoul(last))
                         : json_object_object_get(parent, last.c_str());
    std::string text(json_object_get_string(v), static_cast<size_t>(json_object_get_string_len(v)));
    text.insert(std::min<size_t>(1, text.size()), 1, '\0');
    json_object *nul = json_object_new_string_len(text.data(), static_cast<int>(text.size()));
    if (json_object_is_type(parent, json_type_array))
        json_object_array_put_idx(parent, std::stoul(last), nul);
    else
        json_object_object_add(parent, last.c_str(), nul);
    return json_object_to_json_string_ext(o.get(), JSON_C_TO_STRING_PLAIN);
}

// The codes of `sent` beyond those of `allowed` (each as often as it
// stands there), as a text; empty when none.
std::string sent_beyond(const std::vector<JournalEntry> &sent, const std::vector<JournalEntry> &allowed)
{
    std::vector<int> left;
    for (const JournalEntry &e : allowed)
        left.push_back(e.code);
    std::string beyond;
    for (const JournalEntry &e : sent) {
        auto a = std::find(left.begin(), left.end(), e.code);
        if (a != left.end())
            left.erase(a);
        else
            beyond += " " + std::to_string(e.code);
    }
    return beyond;
}

class TextRefusal {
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
    }

    void check_row(const RefInputRow &row)
    {
        if (row.form != RefForm::json || row.method != "POST")
            return;
        const std::vector<TextPlace> places = texts_of(row.example);
        if (places.empty())
            return;
        const CgiRequest example = ref_example_request(row);
        CgiRequest unreadable = example;
        unreadable.body = "{";
        const RowRun refusal = rows_.runner.run_request(unreadable);
        std::string failure;   // learnt when first needed
        bool failure_learnt = false;
        for (const TextPlace &place : places) {
            CgiRequest req = example;
            req.body = with_nul(row.example, place);
            const RowRun r = rows_.runner.run_request(req, "admin", binary_);
            ++runs_;
            const std::string body = r.result.body();
            if (body != refusal.result.body() && !failure_learnt) {
                failure = failure_answer(example);
                failure_learnt = true;
            }
            std::string wrong;
            std::vector<std::string> changed;
            if (r.result.status == kMemcheckFound)
                wrong = "read an unset byte:\n" + r.result.err;
            else if (body != refusal.result.body() && body != failure)
                wrong = "answered \"" + body.substr(0, 200) + "\" where a body it cannot read gets \"" +
                        refusal.result.body().substr(0, 200) + "\" and a failure \"" + failure.substr(0, 200) + "\"";
            else if (!(changed = rows_.changed()).empty())
                wrong = "stored in " + changed[0];
            else {
                const std::string beyond = sent_beyond(r.sent, refusal.sent);
                if (!beyond.empty())
                    wrong = "sent the daemon" + beyond;
            }
            if (!wrong.empty())
                ADD_FAILURE() << row.path << " with a NUL in " << place.name() << ": " << wrong;
        }
        ++rows_checked_;
    }

    // What `example` answers with every write failing, when that is no
    // success (the healthy run answers otherwise); else a text no page
    // answers.
    std::string failure_answer(const CgiRequest &example)
    {
        const std::string healthy = rows_.runner.run_request(example).result.body();
        CgiRequest failing = example;
        failing.env.emplace_back("NVR_KXDB_FAULT", "write");
        const std::string failed = rows_.runner.run_request(failing).result.body();
        return failed != healthy ? failed : "(no failure answer)";
    }

    // The runs with a NUL go through `binary_`: webcgi, or webcgi under
    // the memcheck of `valgrind`, which then exits with kMemcheckFound when
    // it finds a fault.
    static constexpr int kMemcheckFound = 99;
    void run_under_memcheck(const std::string &valgrind)
    {
        binary_ = rows_.root.dir() + "/memcheck-webcgi";
        std::ofstream(binary_) << "#!/bin/sh\nexec " << valgrind << " -q --error-exitcode=" << kMemcheckFound
                               << " --track-origins=no --leak-check=no " << webcgi_binary() << "\n";
        chmod(binary_.c_str(), 0755);
    }

    SeededRows rows_;
    std::string binary_ = webcgi_binary();
    int rows_checked_ = 0;
    int runs_ = 0;
};

} // namespace

TEST(TextRefusal, EveryTextOfEveryExampleHoldingANulRefusesTheRequest)
{
    TextRefusal t;
    t.set_up();
    if (::testing::Test::HasFatalFailure())
        return;
    for (const RefModule &m : ref_read_input(REQUESTS_IN))
        for (const RefInputRow &row : m.rows)
            if (row_selected(row.path))
                t.check_row(row);
    printf("[ texts    ] %d rows with a text in their example, %d runs with a NUL\n", t.rows_checked_, t.runs_);
    EXPECT_EQ(0, t.rows_.daemon.stop());
    // Some 130 rows have a text in their example; far fewer would mean the
    // examples no longer reach the pages.
    if (!rows_filtered()) {
        EXPECT_GE(t.rows_checked_, 100);
    }
}

#ifdef VALGRIND_PROGRAM
// Pages whose refused texts were once read as if set (times given to
// strptime, names and channel texts copied into records): their NUL texts
// under memcheck. Every row under memcheck would take half an hour.
TEST(TextRefusal, SampleRowsReadNoUnsetByteOfARefusedText)
{
    struct stat st;
    ASSERT_EQ(0, stat(VALGRIND_PROGRAM, &st)) << "valgrind is not installed (scripts/deps.sh all)";
    const std::vector<std::string> sample = {"/1002", "/2013", "/6001", "/6002", "/6091", "/6093"};
    TextRefusal t;
    t.set_up();
    if (::testing::Test::HasFatalFailure())
        return;
    t.run_under_memcheck(VALGRIND_PROGRAM);
    for (const RefModule &m : ref_read_input(REQUESTS_IN))
        for (const RefInputRow &row : m.rows)
            if (row_selected(row.path) && std::find(sample.begin(), sample.end(), row.path) != sample.end())
                t.check_row(row);
    printf("[ memcheck ] %d rows, %d runs with a NUL\n", t.rows_checked_, t.runs_);
    EXPECT_EQ(0, t.rows_.daemon.stop());
    if (!rows_filtered()) {
        EXPECT_EQ(sample.size(), static_cast<size_t>(t.rows_checked_));
    }
}
#endif
