// The status module's table: its 12 rows in order, with the right each needs.
#include "access/dispatchreq.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(StatusTable, HoldsItsRowsInOrderWithTheirRights)
{
    const web_access session = WEB_SESSION, admin = WEB_ADMIN;
    const std::vector<std::pair<std::string, web_access>> want = {
        {"/8000", session}, {"/8001", session}, {"/8002", session}, {"/8003", session},
        {"/8004", session}, {"/8005", admin},   {"/8006", admin},   {"/8007", admin},
        {"/8008", session}, {"/8009", session}, {"/8010", session}, {"/8011", session},
    };
    std::vector<const web_res *> rows;
    for (int slot = 0; slot < MAX_WEBREQ_COUNT; ++slot)
        if (g_web_res_registry.used[slot])
            rows.push_back(&g_web_res_registry.rows[slot]);
    size_t at = 0;
    while (at < rows.size() && rows[at]->path != want[0].first)
        ++at;
    ASSERT_LE(at + want.size(), rows.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(want[i].first, rows[at + i]->path) << i;
        EXPECT_EQ(want[i].second, web_res_access(*rows[at + i])) << want[i].first;
    }
}

} // namespace
