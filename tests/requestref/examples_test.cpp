// Every row's example of the request reference (tools/requestref/
// requests.in; requestref checks that it holds every registered row), sent
// in the input's order to one demo-like root with an administrator's
// session: each gets its row's success answer. The rows run in turn, so an
// example may rely on what an earlier one made.
#include "ref_input.h"
#include "ref_root.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <regex>

// std::regex matches by recursion, about a frame per character of the text:
// a long reply needs a deeper stack than the main thread's, the more so with
// the sanitizer build's larger frames. The search runs on a thread of 256 MiB.
static bool search_deep(const std::string &text, const std::regex &re)
{
#ifdef NVR_UNDER_EMULATION
    // qemu-user can hang a child that a program starts after it has run a
    // thread; the cross build has no sanitizer frames to need the stack.
    return std::regex_search(text, re);
#else
    struct Job {
        const std::string *text;
        const std::regex *re;
        bool found;
    } job{&text, &re, false};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, size_t{256} << 20);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr,
                                  [](void *p) -> void * {
                                      Job *j = static_cast<Job *>(p);
                                      j->found = std::regex_search(*j->text, *j->re);
                                      return nullptr;
                                  },
                                  &job);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return std::regex_search(text, re);
    pthread_join(thread, nullptr);
    return job.found;
#endif
}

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

TEST(RequestExamples, EveryRowGetsItsAnswer)
{
    const std::vector<RefModule> modules = ref_read_input(REQUESTS_IN);
    RefRoot root;
    for (const RefModule &m : modules)
        for (const RefInputRow &row : m.rows)
            EXPECT_EQ("", answer_fault(row, root.run(ref_example_request(row))))
                << row.path << " (line " << row.line << ")";
}
