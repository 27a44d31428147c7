// The PTZ module's whole table: its 21 rows in the module's order, one after
// the other in the registry, each with the right it needs.
#include "access/dispatchreq.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Row {
    const char *path;
    web_access access;
};

const Row kPtzTable[] = {
    {"/5000", WEB_RIGHT_LIVE_VIEW}, {"/5001", WEB_RIGHT_CAMERA}, {"/6050", WEB_SESSION},
    {"/6051", WEB_RIGHT_CAMERA}, {"/6052", WEB_SESSION},      {"/6053", WEB_SESSION},
    {"/6054", WEB_RIGHT_CAMERA}, {"/6056", WEB_RIGHT_CAMERA}, {"/6055", WEB_RIGHT_CAMERA},
    {"/6057", WEB_RIGHT_CAMERA}, {"/5002", WEB_RIGHT_LIVE_VIEW}, {"/5003", WEB_RIGHT_LIVE_VIEW},
    {"/5004", WEB_RIGHT_CAMERA}, {"/5005", WEB_SESSION},      {"/5006", WEB_RIGHT_LIVE_VIEW},
    {"/5007", WEB_RIGHT_LIVE_VIEW}, {"/5008", WEB_RIGHT_CAMERA}, {"/5009", WEB_RIGHT_LIVE_VIEW},
    {"/5010", WEB_SESSION},      {"/5011", WEB_SESSION},      {"/5012", WEB_RIGHT_CAMERA},
};

TEST(PtzTable, AllRowsInTheModulesOrderWithTheirRights)
{
    std::vector<const web_res *> rows;
    for (int slot = 0; slot < MAX_WEBREQ_COUNT; ++slot)
        if (g_web_res_registry.used[slot])
            rows.push_back(&g_web_res_registry.rows[slot]);
    size_t at = 0;
    while (at < rows.size() && std::string(rows[at]->path) != "/5000")
        ++at;
    const size_t n = sizeof kPtzTable / sizeof kPtzTable[0];
    ASSERT_EQ(21u, n);
    ASSERT_LE(at + n, rows.size());
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(std::string(kPtzTable[i].path), rows[at + i]->path) << "row " << i;
        EXPECT_EQ(kPtzTable[i].access, web_res_access(*rows[at + i])) << kPtzTable[i].path;
    }
    // The row after the table belongs to another module.
    if (at + n < rows.size()) {
        const std::string next = rows[at + n]->path;
        EXPECT_TRUE(next.compare(0, 3, "/50") != 0 && next.compare(0, 4, "/605") != 0) << next;
    }
}

} // namespace
