// Every row's example of the request reference (tools/requestref/
// requests.in; requestref checks that it holds every registered row), sent
// in the document's order to one fresh demo, laid out as scripts/run.sh lays
// it out, with an administrator's session: each gets its row's success
// answer, a row that stores shows its values on the read row it names, or
// says why none does, and a row that changes nothing leaves the databases as
// they were. The rows an example needs come before it; the values it takes
// from their answers are filled in.
#include "ref_example.h"
#include "ref_input.h"
#include "ref_root.h"

#include "db_tables.h"
#include "deep_search.h"
#include "json_owner.h"
#include "kxdb.h"

#include <gtest/gtest.h>

#include <json-c/json.h>

#include <algorithm>
#include <map>
#include <regex>
#include <unistd.h>

// Empty when `r` is the row's success answer, otherwise what is wrong.
static std::string answer_fault(const RefInputRow &row, const CgiResult &r)
{
    if (r.status != 0)
        return "exit status " + std::to_string(r.status);
    if (row.answer == kRefNoOutput)
        return r.out.empty() ? "" : "answered:\n" + r.out.substr(0, 2000);
    std::regex answer;
    try {
        answer.assign(row.answer, std::regex::ECMAScript);
    } catch (const std::regex_error &e) {
        return std::string("the answer is no pattern: ") + e.what();
    }
    if (r.out.empty())
        return "no output";
    return search_deep(r.body(), answer) ? "" : "answered:\n" + r.out.substr(0, 2000);
}

// Every table of the configuration databases as its rows' bytes, to tell a
// row that stores from one that does not.
static std::map<std::string, std::string> stored_tables(const RefRoot &root)
{
    std::map<std::string, std::string> tables;
    for (const char *device_path : {KXDB_PATH, KXDB_ANPR_PATH})
        for (const auto &t : db_tables_of(root.root().path(device_path)))
            tables[std::string(device_path) + " " + t.first] = t.second;
    return tables;
}

// The tables once the daemon has stored what earlier rows sent it without
// waiting: a notification's store may land after its page has ended, and
// must not count as the next row's.
static std::map<std::string, std::string> settled_tables(const RefRoot &root)
{
    std::map<std::string, std::string> tables = stored_tables(root);
    for (int i = 0; i < 20; ++i) {
        usleep(100 * 1000);
        std::map<std::string, std::string> again = stored_tables(root);
        if (again == tables)
            break;
        tables.swap(again);
    }
    return tables;
}

// Every scalar of a JSON value with the key it stands under (an array's
// elements under the array's key), as text.
static void leaves(json_object *v, const std::string &key, std::multimap<std::string, std::string> &out)
{
    if (json_object_is_type(v, json_type_object)) {
        json_object_object_foreach(v, k, member) leaves(member, k, out);
    } else if (json_object_is_type(v, json_type_array)) {
        for (size_t i = 0; i < json_object_array_length(v); ++i)
            leaves(json_object_array_get_idx(v, i), key, out);
    } else if (!key.empty()) {
        out.emplace(key, v ? json_object_get_string(v) : "null");
    }
}

// A stored secret prints empty: it cannot be read back.
static bool secret_key(const std::string &key)
{
    static const std::regex secret("pass|Pass|PASS|community|Community|Hash", std::regex::ECMAScript);
    return std::regex_search(key, secret);
}

// Empty when the read row `read` shows what the example of `row` stored:
// every key of the example that the read's reply holds has the example's
// value there, and at least one does.
static std::string read_back_fault(RefRoot &root, const RefInputRow &row, const RefInputRow &read)
{
    RefInputRow request = read;
    request.example = row.read_example;
    const CgiResult r = root.run(ref_example_request(request));
    JsonPtr sent(json_tokener_parse(row.example.c_str()));
    JsonPtr shown(json_tokener_parse(r.body().c_str()));
    if (!sent || !shown)
        return "the example or the read's reply is no JSON: " + r.out.substr(0, 400);
    std::multimap<std::string, std::string> sent_leaves, shown_leaves;
    leaves(sent.get(), "", sent_leaves);
    leaves(shown.get(), "", shown_leaves);
    std::string fault;
    int matched = 0;
    for (const auto &leaf : sent_leaves) {
        auto shown_values = shown_leaves.equal_range(leaf.first);
        if (shown_values.first == shown_values.second || secret_key(leaf.first))
            continue;
        ++matched;
        const bool found = std::any_of(shown_values.first, shown_values.second,
                                       [&](const auto &v) { return v.second == leaf.second; });
        if (!found)
            fault += " " + leaf.first + "=" + leaf.second;
    }
    if (matched == 0)
        return "no key of the example shows in " + read.path + "'s reply: " + r.out.substr(0, 400);
    return fault.empty() ? "" : read.path + " does not show" + fault + ": " + r.out.substr(0, 1000);
}

TEST(RequestExamples, EveryRowGetsItsAnswer)
{
    const std::vector<RefModule> modules = ref_read_input(REQUESTS_IN);
    std::map<std::string, const RefInputRow *> by_path;
    for (const RefModule &m : modules)
        for (const RefInputRow &row : m.rows)
            by_path[row.path] = &row;
    RefRoot root;
    RefAnswers answers(RefRoot::admin_md5());
    for (const RefModule &m : modules)
        for (const RefInputRow &row : m.rows) {
            const std::string where = row.path + " (line " + std::to_string(row.line) + ")";
            const bool changes = ref_row_changes(row);
            std::map<std::string, std::string> before;
            if (!changes)
                before = settled_tables(root);
            const CgiResult r = root.run(ref_example_request(answers.filled(row)));
            EXPECT_EQ("", answer_fault(row, r)) << where;
            answers.keep(row, r.body());
            if (!row.read_path.empty()) {
                auto read = by_path.find(row.read_path);
                if (read == by_path.end())
                    ADD_FAILURE() << where << ": no row " << row.read_path;
                else
                    EXPECT_EQ("", read_back_fault(root, row, *read->second)) << where;
            } else if (!changes && stored_tables(root) != before) {
                ADD_FAILURE() << where << " stores its example but says it changes nothing: name the row "
                              << "that reads it back (read) or say why there is none (noread)";
            }
        }
}
