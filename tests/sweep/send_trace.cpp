// The send trace: linked into a copy of webcgi with the daemon link's send
// wrapped (KX_SEND_SYMBOL, the mangled name of kx_sock_send_msg), it adds a
// line "> CODE" for every request the program sends to the read trace that
// NVR_KXDB_TRACE names, "> CODE notice" for one that wants no reply
// (KX_FLAG_NO_REPLY). The trace then tells which requests a page sent
// before each of its reads, and which of them it waited on.
#include "kxsocket.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int real_send_msg(int type, int code, const void *data, int size, uint64_t flags)
    __asm__("__real_" KX_SEND_SYMBOL);
int traced_send_msg(int type, int code, const void *data, int size, uint64_t flags)
    __asm__("__wrap_" KX_SEND_SYMBOL);

int traced_send_msg(int type, int code, const void *data, int size, uint64_t flags)
{
    const char *file = getenv("NVR_KXDB_TRACE");
    if (file && *file)
        if (FILE *f = fopen(file, "a")) {
            fprintf(f, "> %d%s\n", code, (flags & KX_FLAG_NO_REPLY) ? " notice" : "");
            fclose(f);
        }
    return real_send_msg(type, code, data, size, flags);
}
