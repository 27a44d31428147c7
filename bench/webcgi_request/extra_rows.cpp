// Generated rows up to the full program's 421, for the benchmark build that
// times registration and dispatch at that size. Each row answers nothing.
#include "dispatchreq.h"

#include <cstdio>

namespace {

int no_answer(char *)
{
    return 0;
}

constexpr int kExtraRows = 421 - 63;

struct extra_table {
    web_res rows[kExtraRows];
    extra_table()
    {
        for (int i = 0; i < kExtraRows; ++i) {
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
    WebResRegister(g_extra.rows, kExtraRows);
}
