// The PTZ module's whole table: its rows in the module's order, one after
// the other in the registry, each with the right it needs.
#include "registry_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::vector<ExpectedRow> kPtzTable = {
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
    expect_module_table("ptz", kPtzTable);
}

} // namespace
