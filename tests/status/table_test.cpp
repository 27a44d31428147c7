// The status module's table: its rows in order, with the right each needs.
#include "registry_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(StatusTable, HoldsItsRowsInOrderWithTheirRights)
{
    const web_access session = WEB_SESSION, admin = WEB_ADMIN;
    const std::vector<ExpectedRow> want = {
        {"/8000", session}, {"/8001", session}, {"/8002", session}, {"/8003", session},
        {"/8004", session}, {"/8005", admin},   {"/8006", admin},   {"/8007", admin},
        {"/8008", session}, {"/8009", session}, {"/8010", session}, {"/8011", session},
    };
    expect_module_table("status", want);
}

} // namespace
