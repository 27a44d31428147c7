#include "registry_rows.h"

#include <gtest/gtest.h>

std::vector<const web_res *> registered_rows()
{
    std::vector<const web_res *> rows;
    for (int slot = 0; slot < MAX_WEBREQ_COUNT; ++slot)
        if (g_web_res_registry.used[slot])
            rows.push_back(&g_web_res_registry.rows[slot]);
    return rows;
}

void expect_registry_rows(const std::vector<ExpectedRow> &want, const std::vector<std::string> &module_prefixes)
{
    ASSERT_FALSE(want.empty());
    const std::vector<const web_res *> rows = registered_rows();
    size_t at = 0;
    while (at < rows.size() && rows[at]->path != want[0].path)
        ++at;
    ASSERT_LE(at + want.size(), rows.size()) << "the rows from " << want[0].path;
    for (size_t i = 0; i < want.size(); ++i) {
        const web_res &row = *rows[at + i];
        EXPECT_EQ(want[i].path, row.path) << "row " << i;
        if (want[i].handler)
            EXPECT_EQ(want[i].handler, row.handler) << want[i].path;
        else
            EXPECT_EQ(want[i].access, web_res_access(row)) << want[i].path;
    }
    if (at + want.size() == rows.size())
        return;
    const std::string next = rows[at + want.size()]->path;
    for (const std::string &prefix : module_prefixes)
        EXPECT_NE(0u, next.rfind(prefix, 0)) << "a row beyond the table: " << next;
}
