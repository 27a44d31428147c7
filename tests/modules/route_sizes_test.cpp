// The record size of every reply route of every module, code by code in
// table order: the route makers (record_route, bytes_route, confirm_route)
// give the sizes the tables gave before them. The numbers were taken from
// the tables as they stood; the records behind them have layout asserts, so
// they are the same on every target.
#include "alarm/alarm.h"
#include "camera/camera.h"
#include "link/cgi_ipc.h"
#include "network/network.h"
#include "playback/playback.h"
#include "ptz/ptz.h"
#include "record/record.h"
#include "status/status.h"
#include "storage/storage.h"
#include "system/system.h"
#include "video/video.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace {

// Short local names for the two route flags, so the rows below stay compact. In these tables BYTES
// goes with sizes 1 and 8, and CONFIRM only with size 0.
constexpr unsigned BYTES = CGI_ROUTE_BYTES;
constexpr unsigned CONFIRM = CGI_ROUTE_CONFIRM;

// One expected row, compared with the module's route at the same index. The size is a literal
// rather than a sizeof, so a record that grows or shrinks fails the test instead of moving the
// expectation along with it.
struct RouteSize {
    int code;
    uint32_t size;
    // Rows that leave this out still check it: {8296, 24} expects flags of exactly 0, so a route
    // that gains a flag fails.
    unsigned flags = 0;
};

// The row order here and in the tables below is part of the expectation, because the test compares
// by index and never searches by code.
const RouteSize kAlarmRoutes[] = {
    {8296, 24}, {8298, 56},
};

// Codes are not sorted: 8204 comes before 8203, at indexes 8 and 9. Sorting this table alone would
// make those rows fail on both code and size.
const RouteSize kCameraRoutes[] = {
    {8200, 1, BYTES}, {8201, 1, BYTES}, {8202, 4}, {8205, 4}, {8225, 392}, {8226, 4}, {8227, 4},
    {8230, 3344}, {8204, 624}, {8203, 8}, {8221, 236}, {8222, 4}, {8223, 364}, {8224, 4},
    {8271, 364}, {8273, 27716}, {8275, 29188}, {8277, 27716}, {8278, 1128}, {7503, 4},
    {7505, 10496}, {8100, 36}, {8307, 8}, {8493, 128}, {9002, 1, BYTES}, {9003, 1, BYTES},
    {9004, 1, BYTES}, {8379, 72}, {8385, 4}, {8386, 72}, {6213, 44}, {6216, 4}, {6217, 24},
    {6218, 4}, {6219, 8}, {6262, 4}, {6421, 4}, {6423, 1, BYTES}, {7290, 4}, {7291, 4}, {7292, 4},
    {7293, 4}, {7507, 164}, {8294, 28056}, {8358, 28040}, {8360, 1, BYTES}, {8366, 4}, {8371, 5996},
    {8372, 4}, {8375, 4}, {8376, 912}, {8377, 520}, {8381, 4},
};

// The CONFIRM rows expect a record size of 0; the flag tells them apart from a route whose size
// was merely left at zero.
const RouteSize kNetworkRoutes[] = {
    {6701, 0, CONFIRM}, {6724, 4}, {6729, 4}, {7302, 4}, {8005, 4}, {8006, 4}, {8309, 4},
    {8316, 0, CONFIRM}, {8318, 4}, {8409, 4}, {8700, 4}, {8701, 4}, {8702, 748},
};

const RouteSize kPlaybackRoutes[] = {
    {6148, 4}, {6153, 4}, {8102, 4}, {6159, 80}, {6161, 80}, {6162, 4}, {6171, 4}, {6173, 614496},
    {6176, 12}, {6177, 12}, {8002, 44}, {8101, 2888}, {8103, 40}, {8104, 4}, {8115, 8}, {8116, 8},
    {8500, 1040}, {8501, 1448}, {8502, 152}, {8503, 1476}, {8506, 8}, {9011, 4},
};

// Codes 6262 and 8226 are also in the camera table, so a code identifies a route only within its
// module.
const RouteSize kPtzRoutes[] = {
    {6262, 4}, {6265, 15604}, {6268, 15604}, {6270, 136}, {6271, 4}, {8226, 4}, {8361, 4},
    {8363, 8},
};

const RouteSize kRecordRoutes[] = {
    {7285, 520}, {7286, 8}, {8218, 516},
};

const RouteSize kStatusRoutes[] = {
    {8300, 72}, {8301, 320}, {8302, 24}, {8305, 68296}, {8306, 12}, {8263, 2816}, {6719, 152},
};

const RouteSize kStorageRoutes[] = {
    {8433, 1, BYTES}, {8434, 4}, {8402, 4}, {8403, 40}, {8431, 8}, {8475, 4}, {8420, 4}, {8421, 4},
    {8496, 4}, {8423, 4}, {8424, 4}, {8425, 4}, {8439, 4}, {8507, 4}, {8508, 4}, {8440, 16388},
    {8457, 184}, {8529, 8, BYTES}, {8530, 4}, {8535, 4}, {8536, 4}, {8537, 4}, {8540, 12},
    {6316, 4}, {6317, 48},
};

const RouteSize kSystemRoutes[] = {
    {6715, 328}, {6716, 4}, {6717, 4}, {8265, 4}, {8350, 8}, {8365, 20992}, {8400, 592},
    {8488, 1, BYTES}, {8494, 68}, {8495, 67208}, {8504, 4}, {8528, 8, BYTES}, {9012, 136},
    {9013, 4}, {9014, 4}, {9015, 4}, {9016, 4}, {6713, 4},
};

// Code 7503 is in the camera table too, with the same size of 4; each table is checked on its own,
// so both rows are needed.
const RouteSize kVideoRoutes[] = {
    {6209, 628}, {6210, 4}, {6211, 356}, {6212, 4}, {6207, 228}, {6208, 4}, {6215, 12},
    {6220, 28448}, {6221, 4}, {7502, 2832}, {7503, 4}, {8206, 340}, {8232, 20}, {8257, 44},
    {8231, 4}, {8237, 4480}, {8238, 4480}, {8239, 4480}, {8240, 4480}, {8241, 612}, {8242, 4480},
    {8243, 4480}, {8244, 4}, {8245, 4}, {8246, 4}, {8247, 4}, {8248, 4}, {8249, 4}, {8250, 4},
    {8253, 28072}, {8254, 4}, {8259, 64}, {8260, 4}, {8261, 4}, {8268, 4468}, {8269, 4},
    {8289, 5496}, {8290, 4}, {8293, 12}, {8373, 20}, {8374, 4}, {8353, 4}, {8211, 848}, {8210, 4},
    {8213, 92}, {8215, 112},
};
// Pairs a module's live routes with its expected rows. It owns neither: the reference and the
// pointer must refer to tables that outlive it, as the namespace-scope ones here do.
struct ModuleSizes {
    const char *name;
    const cgi_reply_routes &routes;
    const RouteSize *sizes;
    size_t count;
};

// Taking the array by reference keeps its length, which N picks up: kAlarmRoutes gives 2. A plain
// pointer parameter would lose it, and the count would have to be kept by hand.
template <size_t N>
ModuleSizes module(const char *name, const cgi_reply_routes &routes, const RouteSize (&sizes)[N])
{
    return {name, routes, sizes, N};
}

TEST(RouteSizes, EveryRouteKeepsItsRecordSize)
{
    // A new module needs both an expected table and a line here; a table that is not listed is
    // never compared.
    const ModuleSizes modules[] = {
        module("alarm", alarm_reply_routes, kAlarmRoutes),
        module("camera", camera_reply_routes, kCameraRoutes),
        module("network", network_reply_routes, kNetworkRoutes),
        module("playback", playback_reply_routes, kPlaybackRoutes),
        module("ptz", ptz_reply_routes, kPtzRoutes),
        module("record", record_reply_routes, kRecordRoutes),
        module("status", status_reply_routes, kStatusRoutes),
        module("storage", storage_reply_routes, kStorageRoutes),
        module("system", system_reply_routes, kSystemRoutes),
        module("video", video_reply_routes, kVideoRoutes),
    };
    for (const ModuleSizes &m : modules) {
        // This has to be fatal, since the loop below indexes the live rows up to the expected
        // count and would run past a shorter table. A failure ends the whole test, so later
        // modules go unchecked in that run.
        ASSERT_EQ(m.count, m.routes.count) << m.name;
        for (size_t i = 0; i < m.count; ++i) {
            const cgi_reply_route &r = m.routes.rows[i];
            // Reports the index, not just the code, because a mismatch here means a route was
            // moved, replaced or renumbered. The checks in this loop are non-fatal, so one run
            // lists every differing row.
            EXPECT_EQ(m.sizes[i].code, r.code) << m.name << " route " << i;
            EXPECT_EQ(m.sizes[i].size, r.record_size) << m.name << " " << r.code;
            EXPECT_EQ(m.sizes[i].flags, r.flags) << m.name << " " << r.code;
            // The expected tables have no column for the printer; a route only has to have one
            // set, and which one it is goes unchecked.
            EXPECT_TRUE(r.printer) << m.name << " " << r.code;
        }
    }
}

} // namespace
