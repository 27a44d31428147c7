// NVR_ROWS, the filter by path of the registry-wide tests.
#include "row_filter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>

// The filter's text, empty when every row is checked.
static std::string filter_text()
{
    const char *text = getenv("NVR_ROWS");
    return text ? text : "";
}

// The compiled filter, null when it does not compile.
static const std::regex *filter()
{
    // Built on the first call and kept, even when null, so a bad expression is reported once and
    // later changes of NVR_ROWS do not reach it.
    static const std::unique_ptr<std::regex> compiled = [] {
        try {
            return std::make_unique<std::regex>(filter_text(), std::regex::ECMAScript);
        } catch (const std::regex_error &e) {
            ADD_FAILURE() << "NVR_ROWS='" << filter_text() << "' is no regular expression: " << e.what();
            return std::unique_ptr<std::regex>();
        }
    }();
    return compiled.get();
}

bool rows_filtered()
{
    return !filter_text().empty();
}

bool row_selected(const std::string &path)
{
    if (!rows_filtered())
        return true;
    const std::regex *f = filter();
    // The whole path must match: '/60' does not select "/6001", while '/60..' does.
    return f && std::regex_match(path, *f);
}

std::vector<const web_res *> selected_rows()
{
    std::vector<const web_res *> rows;
    // The slot's used flag is tested first, so the path of an unused slot is not read.
    for (int slot = 0; slot < MAX_WEBREQ_COUNT; ++slot)
        if (g_web_res_registry.used[slot] && row_selected(g_web_res_registry.rows[slot].path))
            rows.push_back(&g_web_res_registry.rows[slot]);
    // Without this failure, a test that loops over the rows would pass having checked nothing.
    if (rows.empty())
        ADD_FAILURE() << "NVR_ROWS='" << filter_text() << "' selects no registered row";
    else if (rows_filtered())
        printf("[ rows     ] NVR_ROWS='%s' selects %zu rows\n", filter_text().c_str(), rows.size());
    return rows;
}
