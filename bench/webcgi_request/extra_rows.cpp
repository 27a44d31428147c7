// Generated rows up to the full program's 421, for the benchmark build that
// times registration and dispatch at that size: as many as the real modules
// leave. Each row answers nothing. With NVR_BENCH_ROWS set the program only
// prints the real and the full count.
#include "access/dispatchreq.h"

#include <cstdio>
#include <cstdlib>

namespace {

int no_answer(char *)
{
    return 0;
}

constexpr int kFullRows = 421;

struct extra_table {
    web_res rows[kFullRows];
    extra_table()
    {
        for (int i = 0; i < kFullRows; ++i) {
            snprintf(rows[i].path, sizeof rows[i].path, "/x%04d", i);
            rows[i].handler = no_answer;
            rows[i].flags = WEB_SESSION;
        }
    }
};

extra_table g_extra;

} // namespace

// Registered after the real modules, as the last modules would be.
__attribute__((constructor(WEB_RES_ORDER_VIDEO + 1))) static void extra_rows_init()
{
    const int real = g_web_res_registry.count;
    if (real < kFullRows && WebResRegister(g_extra.rows, kFullRows - real) != 0)
        std::exit(1);
    if (std::getenv("NVR_BENCH_ROWS")) {
        std::printf("%d %d\n", real, g_web_res_registry.count);
        std::exit(0);
    }
}
