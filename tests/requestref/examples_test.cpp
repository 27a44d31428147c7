// Every row's example of the request reference (tools/requestref/
// requests.in; requestref checks that it holds every registered row), sent
// in the input's order to one demo-like root with an administrator's
// session: each gets its row's success answer. The rows run in turn, so an
// example may rely on what an earlier one made.
#include "ref_input.h"
#include "ref_root.h"

#include <gtest/gtest.h>

#include <regex>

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
    return std::regex_search(r.body(), answer) ? "" : "answered:\n" + r.out.substr(0, 2000);
}

TEST(RequestExamples, EveryRowGetsItsAnswer)
{
    const std::vector<RefModule> modules = ref_read_input(REQUESTS_IN);
    RefRoot root;
    for (const RefModule &m : modules)
        for (const RefInputRow &row : m.rows)
            EXPECT_EQ("", answer_fault(row, root.run(ref_example_request(row))))
                << row.path << " (line " << row.line << ")";
}
