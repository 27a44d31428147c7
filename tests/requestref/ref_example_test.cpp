// The reference's examples as sent: values taken from earlier answers, the
// demo's password hash, and the order that "needs" lines require.
#include "ref_example.h"
#include "ref_input.h"

#include "test_root.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Sets only what filling an example needs; the other members keep their defaults.
RefInputRow row(const std::string &path, const std::string &example)
{
    RefInputRow r;
    r.path = path;
    r.example = example;
    return r;
}

} // namespace

TEST(RefAnswers, FillsValuesOfEarlierAnswersAndTheHash)
{
    RefInputRow start = row("/8005", "");
    // The pattern's single group is the value to keep. In the answer below it captures "tqpcap-"
    // with its 14 digits, without the quotes, and that text replaces the whole <...> marker.
    start.gives.push_back({"name", "\"fileName\": \"(tqpcap-\\d{14})\""});
    RefAnswers answers("0123456789abcdef0123456789abcdef");
    // Not given yet: the example cannot be sent.
    EXPECT_THROW(answers.filled(row("/8007", "/mnt/hdd1/<name from /8005's answer>")), std::runtime_error);
    answers.keep(start, "{ \"dirPath\": \"\\/mnt\\/hdd1\", \"fileName\": \"tqpcap-20261217130800\" }");
    EXPECT_EQ("/mnt/hdd1/tqpcap-20261217130800",
              answers.filled(row("/8007", "/mnt/hdd1/<name from /8005's answer>")).example);
    EXPECT_EQ("{\"md5\":\"0123456789abcdef0123456789abcdef\"}", answers.filled(row("/1000", "{\"md5\":\"$md5\"}")).example);
    // Another row's value, or another name, is not this one.
    EXPECT_THROW(answers.filled(row("/8007", "<name from /8006's answer>")), std::runtime_error);
    EXPECT_THROW(answers.filled(row("/8007", "<path from /8005's answer>")), std::runtime_error);
    // An answer that lacks the value leaves it unknown.
    RefAnswers fresh("");
    // Keeping an answer that does not match is no error by itself; the exception comes only when
    // an example asks for the value.
    fresh.keep(start, "CGI ERROR");
    EXPECT_THROW(fresh.filled(row("/8007", "<name from /8005's answer>")), std::runtime_error);
}

TEST(RefInput, NeedsNameOnlyEarlierRows)
{
    // A row may need only a row that stands above it. The three unreadable texts name a later row,
    // the row itself and a row that does not exist.
    const struct {
        const char *text;
        bool readable;
    } cases[] = {
        {"module m\nrow /1 GET none\n  answer ^OK$\nrow /2 GET none\n  needs /1 makes it\n  answer ^OK$\n", true},
        {"module m\nrow /1 GET none\n  needs /2 makes it\n  answer ^OK$\nrow /2 GET none\n  answer ^OK$\n", false},
        {"module m\nrow /1 GET none\n  needs /1 makes it\n  answer ^OK$\n", false},
        {"module m\nrow /1 GET none\n  needs /9 makes it\n  answer ^OK$\n", false},
    };
    TestRoot root;
    // Each round rewrites the same file, so the cases share one root.
    for (const auto &c : cases) {
        root.write_file("/requests.in", c.text);
        if (c.readable) {
            const std::vector<RefModule> modules = ref_read_input(root.path("/requests.in"));
            ASSERT_EQ(2u, modules.at(0).rows.size());
            // The first word after "needs" becomes the name and the rest of the line the text, so
            // "needs /1 makes it" splits into "/1" and "makes it".
            ASSERT_EQ(1u, modules[0].rows[1].needs.size());
            EXPECT_EQ("/1", modules[0].rows[1].needs[0].name);
            EXPECT_EQ("makes it", modules[0].rows[1].needs[0].text);
        } else {
            EXPECT_THROW(ref_read_input(root.path("/requests.in")), std::runtime_error) << c.text;
        }
    }
}
