// The shape matcher the reply checks rely on: a matcher that accepts too much
// would make those checks pass on any reply.
#include "text_shape.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks matches_shape() on text and shape pairs, then on the parts it returns and on shapes it
// must reject. A shape is literal text with runs in braces, where + means one or more and *n
// exactly n characters of a kind. It has to cover the whole text, and a run can give characters
// back: in upload_12345 the run ends up as 1234 so that the literal 5 still matches.
TEST(TextShape, RunsOfAKindAndTheTextAroundThem)
{
    struct Case {
        const char *text, *shape;
        bool match;
    } cases[] = {
        {"diagnosis_20240101120000.tar", "diagnosis_{digit*14}.tar", true},
        {"diagnosis_2024010112000.tar", "diagnosis_{digit*14}.tar", false},    // 13 digits
        {"diagnosis_202401011200000.tar", "diagnosis_{digit*14}.tar", false},  // 15
        {"diagnosis_2024010112000x.tar", "diagnosis_{digit*14}.tar", false},
        {"diagnosis_20240101120000.tar\n", "diagnosis_{digit*14}.tar", false}, // the whole text
        {"xdiagnosis_20240101120000.tar", "diagnosis_{digit*14}.tar", false},
        {"diagnosis_20240101120000xtar", "diagnosis_{digit*14}.tar", false},   // '.' is a dot
        {"upload_7.cfg", "upload_{digit+}.cfg", true},
        {"upload_.cfg", "upload_{digit+}.cfg", false},
        {"upload_12345", "upload_{digit+}5", true},                           // the run gives back
        {"Mon, 01-Jan-2024", "{upper}{lower*2}, {digit*2}-{upper}{lower*2}-{digit*4}", true},
        {"mon, 01-Jan-2024", "{upper}{lower*2}, {digit*2}-{upper}{lower*2}-{digit*4}", false},
        {"cgicAb3xY9", "cgic{alnum*6}", true},
        {"cgicAb3-Y9", "cgic{alnum*6}", false},
        {"cgicAb3\xe9Y9", "cgic{alnum*6}", false},
        {"", "", true},
        {"", "{digit+}", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.match, matches_shape(c.text, c.shape)) << c.text << " ~ " << c.shape;
}

// The parts are the texts of the runs, left to right, without the literals between them. The same
// vector is reused on purpose: a later match replaces its contents.
TEST(TextShape, PartsAndMalformedShapes)
{
    std::vector<std::string> parts;
    ASSERT_TRUE(matches_shape("/tmp/cgicAAAAAA & /tmp/cgicBBBBBB", "/tmp/cgic{alnum*6} & /tmp/cgic{alnum*6}", &parts));
    EXPECT_EQ((std::vector<std::string>{"AAAAAA", "BBBBBB"}), parts);
    ASSERT_TRUE(matches_shape("a12b", "a{digit+}b", &parts));
    EXPECT_EQ((std::vector<std::string>{"12"}), parts);
    // The vector still holds 12 from the match before, so finding it empty shows that a failed
    // match clears it.
    EXPECT_FALSE(matches_shape("a12c", "a{digit+}b", &parts));
    EXPECT_TRUE(parts.empty());

    // A malformed shape throws instead of returning false, so a typing error in a test cannot pass
    // for a mismatch.
    for (const char *bad : {"{digit", "{hex}", "{digit*}", "{digit*0}", "{digit*x}", "{}"})
        EXPECT_THROW(matches_shape("1", bad), std::invalid_argument) << bad;
}

} // namespace
