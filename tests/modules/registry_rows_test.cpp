// The rows every module registers: well-formed, unique paths with handlers,
// each module's rows in its order, and the right each row names.
#include "access/dispatchreq.h"
#include "registry_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Accepts a slash followed by one to six digits, lower-case letters or dots. "/vb.htm" passes with
// a length of 7, "/" alone fails with a length of 1, and an empty path fails with 0.
bool well_formed(const char *path)
{
    // The bound is the size of the path field itself, so a path that fills the field without a
    // terminator is not read past its end.
    const size_t n = strnlen(path, sizeof(web_res::path));
    // The length counts the slash, so the limits 2 and 7 leave room for one to six characters
    // after it.
    if (n < 2 || n > 7 || path[0] != '/')
        return false;
    // Starts behind the slash already checked, so a second slash is rejected here like an
    // upper-case letter or a query sign: "/a/b" fails at index 2.
    for (size_t i = 1; i < n; ++i) {
        const char c = path[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.'))
            return false;
    }
    return true;
}

// Walks the registered rows once with EXPECT checks, so one run reports each bad row instead of
// stopping at the first.
TEST(RegistryRows, PathsAreUniqueWellFormedAndHaveHandlers)
{
    // Serves two checks: a repeated path shows up while it is filled, and its final size is
    // compared with the registry's own count.
    std::set<std::string> seen;
    for (const web_res *row : registered_rows()) {
        EXPECT_TRUE(well_formed(row->path)) << row->path;
        EXPECT_NE(nullptr, row->handler) << row->path;
        // insert() returns false in `second` when the path is already in the set, so the later of
        // two equal rows is the one reported.
        EXPECT_TRUE(seen.insert(row->path).second) << "twice: " << row->path;
    }
    // Each module's rows are checked with its order below.
    EXPECT_EQ(seen.size(), static_cast<size_t>(g_web_res_registry.count)) << "rows of all modules";
}

// The modules register whole tables in their start-up order: the registry
// holds each module's rows one after the other, and nothing else.
TEST(RegistryRows, ModulesHoldTheRegistryInTheirStartUpOrder)
{
    // Indexed by slot number like the registry's own arrays; an empty name marks a slot that
    // belongs to no module.
    const std::vector<std::string> modules = slot_modules();
    // The module names met in slot order, with neighbours of the same name folded into one entry.
    std::vector<std::string> runs;
    // Goes by slot rather than by registered row, because the owner is looked up by slot. Unused
    // slots are skipped, so a gap does not split a module's run.
    for (int slot = 0; slot < MAX_WEBREQ_COUNT; ++slot) {
        if (!g_web_res_registry.used[slot])
            continue;
        const std::string &m = modules[static_cast<size_t>(slot)];
        EXPECT_NE("", m) << g_web_res_registry.rows[slot].path << " belongs to no module";
        // Slots of aging, aging, alarm give {aging, alarm}. One more aging row after alarm would
        // give {aging, alarm, aging}, which no longer equals the expected list.
        if (runs.empty() || runs.back() != m)
            runs.push_back(m);
    }
    std::vector<std::string> order;
    for (const RegistryModule &m : registry_modules())
        order.push_back(m.name);
    // This one comparison fails for swapped modules, for rows of two modules mixed together and
    // for a module that registered no rows.
    EXPECT_EQ(order, runs) << "modules in the registry's order, each once";
}

// Each module's table keeps the order of these rows, its new rows after
// them (expect_module_table names a row missing, moved or put among them).
TEST(RegistryRows, EachModuleKeepsItsOrder)
{
    // The rows stand in registration order, which is not numeric: alarm has "/6064" before
    // "/6023". Do not sort them; a new row of a module goes at the end of its list.
    const struct {
        const char *name;
        std::vector<ExpectedRow> rows;
    } modules[] = {
        {"aging",
         {"/3300", "/3301", "/3302", "/3303", "/3304"}},
        {"alarm",
         {"/6020", "/6021", "/6022", "/6060", "/6061", "/6062", "/6063", "/6064", "/6023",
          "/6032", "/6024", "/6025", "/6026", "/6027", "/6028", "/6029", "/6033", "/6034"}},
        {"camera",
         {"/2001", "/2003", "/2004", "/2005", "/2006", "/2007", "/2008", "/2000", "/2009",
          "/2010", "/2011", "/2012", "/2013", "/2014", "/2015", "/2018", "/2016", "/2017",
          "/2019", "/2020", "/2021", "/2022", "/2023", "/2024", "/2025", "/2026", "/2027",
          "/2028", "/2029", "/2030", "/2031", "/2032", "/2033", "/2034", "/2035", "/2036",
          "/2037", "/2038", "/2039", "/2040", "/2041", "/2042", "/2043", "/2044", "/2045",
          "/2046", "/2047", "/2050", "/2048", "/2049", "/2051", "/2052", "/2053", "/2054",
          "/2055", "/2056", "/2057", "/2058", "/2059", "/2060", "/2061", "/2062", "/2063",
          "/2064", "/2065", "/2066", "/2068", "/2067", "/2069", "/2070", "/2071", "/2072",
          "/2073", "/2074", "/2075", "/2076", "/2077", "/2078", "/2079", "/2080", "/2081",
          "/2082"}},
        {"network",
         {"/7000", "/7001", "/7010", "/7011", "/7020", "/7021", "/7030", "/7031", "/7040",
          "/7041", "/7043", "/7042", "/7050", "/7093", "/7051", "/7060", "/7061", "/7062",
          "/7070", "/7032", "/7071", "/7044", "/7080", "/7081", "/7082", "/7083", "/7084",
          "/7085", "/7086", "/7087", "/7089", "/7090", "/7091", "/7092", "/7094", "/7095",
          "/7096", "/7033", "/7034"}},
        {"ptz",
         {"/5000", "/5001", "/6050", "/6051", "/6052", "/6053", "/6054", "/6056", "/6055",
          "/6057", "/5002", "/5003", "/5004", "/5005", "/5006", "/5007", "/5008", "/5009",
          "/5010", "/5011", "/5012"}},
        {"record",
         {"/6030", "/6031", "/6040", "/6041", "/6042", "/6043", "/6044", "/6045", "/6046",
          "/6047"}},
        {"status",
         {"/8000", "/8001", "/8002", "/8003", "/8004", "/8005", "/8006", "/8007", "/8008",
          "/8009", "/8010", "/8011"}},
        {"storage",
         {"/6100", "/6101", "/6102", "/6103", "/6104", "/6105", "/6106", "/6107", "/6108",
          "/6109", "/6200", "/6201", "/6202", "/6203", "/6204", "/6205", "/6206", "/6207",
          "/6208", "/6209", "/6210", "/6222", "/6220", "/6221", "/6223", "/6224", "/6225",
          "/6226", "/6227"}},
        {"playback",
         {"/4000", "/4001", "/4002", "/4003", "/4004", "/4005", "/4006", "/4007", "/4008",
          "/4009", "/4010", "/4011", "/3000", "/3001", "/3002", "/4012", "/4013", "/4014",
          "/4015", "/4016", "/4017", "/4018", "/4019", "/4020", "/3003", "/4022", "/4023",
          "/4021", "/4024", "/4027", "/4025", "/4026", "/3004"}},
        {"system",
         {"/1000", "/1001", "/1002", "/1003", "/1004", "/1005", "/1006", "/1007", "/1008",
          "/1009", "/1010", "/1011", "/1012", "/1013", "/6070", "/6071", "/6072", "/6073",
          "/6080", "/6081", "/1014", "/1015", "/1016", "/1017", "/1018", "/json", "/1019",
          "/vb.htm", "/oem", "/dw.cgi", "/ipc", "/6074", "/1030", "/1031", "/1021", "/1023",
          "/1020", "/1022", "/6075", "/6076", "/6077", "/1032", "/1033", "/6082", "/6084",
          "/6083", "/6085", "/6086", "/6087", "/6088", "/6089", "/1034", "/6300", "/6301",
          "/6310", "/6311", "/6320", "/6321", "/6322", "/6323", "/6324", "/6325", "/1024"}},
        {"video",
         {"/6000", "/6001", "/6002", "/6010", "/6011", "/6012", "/6013", "/6014", "/6015",
          "/6016", "/6017", "/6018", "/6019", "/6098", "/6999", "/6998", "/6997", "/6996",
          "/6090", "/6091", "/6092", "/6093", "/6112", "/6113", "/6114", "/6115", "/6116",
          "/6117", "/6118", "/6120", "/6119", "/6122", "/6124", "/6126", "/6128", "/6121",
          "/6125", "/6129", "/6123", "/6127", "/6130", "/6132", "/6133", "/6134", "/6135",
          "/6136", "/6137", "/6138", "/6139", "/6140", "/6141", "/6142", "/6143", "/6144",
          "/6145", "/6146", "/6147", "/6148", "/6149", "/6150", "/6151", "/6152", "/6153",
          "/6154", "/6157", "/6158", "/6159", "/6160", "/6161", "/6162", "/6163", "/6164",
          "/6165", "/6166", "/6167", "/6168", "/6170", "/6169", "/6171", "/6172", "/6173",
          "/6174", "/6175", "/6176", "/6177", "/6178", "/6180", "/6179", "/6181", "/6182",
          "/6183", "/6184", "/6185", "/6186", "/6094", "/6095", "/6189", "/6190", "/6191",
          "/6192", "/6193", "/6194", "/6195", "/6131", "/6196", "/6197", "/6198", "/6096",
          "/6097"}},
    };
    for (const auto &m : modules)
        expect_module_table(m.name, m.rows);
}

// The settings page registers first of all modules: its rows are rows 0-4.
TEST(RegistryRows, SettingsPageRowsComeFirst)
{
    // The index in this list is taken as the row's position, so the check depends on
    // registered_rows() keeping the registry's order.
    std::vector<const web_res *> rows = registered_rows();
    const std::vector<std::string> first = {"/3300", "/3301", "/3302", "/3303", "/3304"};
    // Must be an ASSERT: with fewer than five rows the loop below would index past the end of the
    // vector.
    ASSERT_LE(first.size(), rows.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // The left side is a std::string, so the text of the paths is compared and not their
        // addresses.
        EXPECT_EQ(first[i], rows[i]->path) << "row " << i;
        EXPECT_EQ(WEB_ADMIN, web_res_access(*rows[i])) << rows[i]->path;
    }
}

// Every row names one right; only the login pages and the language texts
// are public. Which rows may need just a session the request reference's
// input says (RequestReference.RowsOfTheRegistry compares it with the
// registry): a source of its own, as the registry cannot judge itself.
TEST(RegistryRows, EveryRowNamesItsRight)
{
    // A set, so the comparison at the end does not depend on where in the registry the public rows
    // stand.
    std::set<std::string> public_rows;
    for (const web_res *row : registered_rows()) {
        const web_access access = web_res_access(*row);
        // The valid values form a half-open range: WEB_PUBLIC is the lowest allowed, and
        // WEB_ACCESS_END lies one past the last.
        EXPECT_GE(access, WEB_PUBLIC) << row->path;
        EXPECT_LT(access, WEB_ACCESS_END) << row->path;
        if (access == WEB_PUBLIC)
            public_rows.insert(row->path);
    }
    // Exact equality works both ways: a further row that becomes public fails, and so does one of
    // these three that stops being public. The extra parentheses keep the commas of the braced
    // list from splitting the macro's arguments.
    EXPECT_EQ((std::set<std::string>{"/1000", "/1018", "/json"}), public_rows);
}

} // namespace
