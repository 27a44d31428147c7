// Read pages on a database that cannot be read: each answers its failure
// (its error text, or nothing where it has none), never the blanks, zeros
// or defaults of rows it could not read; a row that is not stored still
// reads as none.
#include "page_fixture.h"

#include <gtest/gtest.h>

namespace {

using ReadFaults = PageTest;

const char kJsonError[] = "{status:\"CGI ERROR\"}";

TEST_F(ReadFaults, PagesAnswerTheirFailureWhenATableTheyShowFails)
{
    const struct Case {
        CgiRequest request;
        const char *table;   // the table whose reads fail
        const char *failure; // the page's answer then
    } cases[] = {
        {page_post("/6179", R"({"chnid":8,"mode":-1})"), "anpr_effective_schedule", kJsonError},
        {page_post("/6096", R"({"chnid":20})"), "regional_pcnt_event", kJsonError},
        {page_post("/2069", R"({"groupid":3})"), "peoplecnt_event", kJsonError},
        {page_post("/2066", R"({"action":1})"), "peoplecnt_event", kJsonError},
        {page_post("/7040", "0"), "network", ""},
        {page_get("/7042"), "network", ""},
        {page_get("/6108"), "param", ""},
        {page_get("/7087"), "param", ""},
        {page_get("/7044"), "param", ""},
        {page_get("/vb.htm", "softversion"), "param", "ERROR"},
    };
    ASSERT_TRUE(daemon.start());
    const std::string seeded = *db.bytes("network", 0);
    for (const Case &c : cases) {
        const std::string healthy = run(c.request).body();
        EXPECT_NE(c.failure, healthy) << c.request.path_info << " shows nothing without a fault";
        for (const char *kind : {"read:", "lookup:"}) {
            CgiRequest req = c.request;
            req.env.emplace_back("NVR_KXDB_FAULT", kind + std::string(c.table));
            EXPECT_EQ(c.failure, run(req).body()) << c.request.path_info << " " << kind << c.table;
        }
    }
    EXPECT_EQ(seeded, *db.bytes("network", 0));
}

using AbsentRows = BareRootPageTest;

TEST_F(AbsentRows, RowsThatAreNotStoredReadAsNone)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ("-1", run(page_get("/7042")).body());
    EXPECT_EQ("0", run(page_get("/6108")).body());
}

} // namespace
