// The camera module's table: the rows it registers keep the order of the
// module's full table of 82 paths, and there is no /2002.
#include "access/dispatchreq.h"
#include "registry_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kCameraTable = {
    "/2001", "/2003", "/2004", "/2005", "/2006", "/2007", "/2008", "/2000", "/2009", "/2010",
    "/2011", "/2012", "/2013", "/2014", "/2015", "/2018", "/2016", "/2017", "/2019", "/2020",
    "/2021", "/2022", "/2023", "/2024", "/2025", "/2026", "/2027", "/2028", "/2029", "/2030",
    "/2031", "/2032", "/2033", "/2034", "/2035", "/2036", "/2037", "/2038", "/2039", "/2040",
    "/2041", "/2042", "/2043", "/2044", "/2045", "/2046", "/2047", "/2050", "/2048", "/2049",
    "/2051", "/2052", "/2053", "/2054", "/2055", "/2056", "/2057", "/2058", "/2059", "/2060",
    "/2061", "/2062", "/2063", "/2064", "/2065", "/2066", "/2068", "/2067", "/2069", "/2070",
    "/2071", "/2072", "/2073", "/2074", "/2075", "/2076", "/2077", "/2078", "/2079", "/2080",
    "/2081", "/2082",
};

// The registered rows of the camera paths, in registry order.
std::vector<std::string> registered_camera_rows()
{
    std::vector<std::string> rows;
    for (const web_res *row : registered_rows()) {
        const std::string path = row->path;
        if (path.size() == 5 && path.compare(0, 3, "/20") == 0)
            rows.push_back(path);
    }
    return rows;
}

TEST(CameraTable, RegisteredRowsKeepTheTablesOrder)
{
    ASSERT_EQ(82u, kCameraTable.size());
    const std::vector<std::string> rows = registered_camera_rows();
    ASSERT_FALSE(rows.empty());
    size_t at = 0;
    for (const std::string &path : rows) {
        while (at < kCameraTable.size() && kCameraTable[at] != path)
            ++at;
        ASSERT_LT(at, kCameraTable.size()) << path << " out of order or not in the table";
        ++at;
    }
    EXPECT_EQ(nullptr, FindWebRes("/2002"));
}

} // namespace
