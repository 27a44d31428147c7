// The storage module's table: its rows in order, with the right each needs.
#include "registry_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Compares the storage module's registered table with a fixed list of paths and rights, so a row
// that is added, moved or given another right must be changed here too.
TEST(StorageTable, HoldsItsRowsInOrderWithTheirRights)
{
    const web_access session = WEB_SESSION, storage = WEB_RIGHT_STORAGE;
    // The order is the table's own, not numeric: /6222 stands before /6220. Reading the RAID mode
    // at /6108 needs a session, setting it at /6109 the storage right.
    const std::vector<ExpectedRow> want = {
        {"/6100", session}, {"/6101", storage}, {"/6102", storage}, {"/6103", session},
        {"/6104", storage}, {"/6105", storage}, {"/6106", storage}, {"/6107", storage},
        {"/6108", session}, {"/6109", storage}, {"/6200", storage}, {"/6201", storage},
        {"/6202", storage}, {"/6203", storage}, {"/6204", storage}, {"/6205", session},
        {"/6206", session}, {"/6207", storage}, {"/6208", session}, {"/6209", storage},
        {"/6210", storage}, {"/6222", session}, {"/6220", session}, {"/6221", storage},
        {"/6223", session}, {"/6224", storage}, {"/6225", session}, {"/6226", storage},
        {"/6227", session},
    };
    expect_module_table("storage", want);
}

} // namespace
