#include "access/dispatchreq.h"

#include "request/cgi_reply.h"

#include <cstring>

web_res_registry g_web_res_registry;

int WebResRegister(const web_res *rows, int n)
{
    if (!rows || n < 1)
        return -1;
    web_res_registry &r = g_web_res_registry;
    if (r.count + n >= MAX_WEBREQ_COUNT) {
        cgi_log("dispatchreq", __LINE__, "", "[cgi debug] WEBREQ exceeded maximum value(MAX_WEBREQ_COUNT)");
        return -1;
    }
    int next = 0;
    for (int slot = 0; slot < MAX_WEBREQ_COUNT && next < n; ++slot) {
        if (r.used[slot])
            continue;
        memcpy(r.rows[slot].path, rows[next].path, sizeof r.rows[slot].path);
        r.rows[slot].path[sizeof r.rows[slot].path - 1] = '\0';
        r.rows[slot].handler = rows[next].handler;
        r.rows[slot].flags = rows[next].flags;
        r.used[slot] = 1;
        ++r.count;
        ++next;
    }
    return 0;
}

int WebResUnregister(const web_res *rows, int n)
{
    if (!rows || n < 1)
        return -1;
    web_res_registry &r = g_web_res_registry;
    for (int slot = 0; slot < MAX_WEBREQ_COUNT; ++slot) {
        if (!r.used[slot])
            continue;
        for (int i = 0; i < n; ++i) {
            if (strncmp(r.rows[slot].path, rows[i].path, sizeof r.rows[slot].path) == 0) {
                memset(&r.rows[slot], 0, sizeof r.rows[slot]);
                r.used[slot] = 0;
                --r.count;
                break;
            }
        }
    }
    return 0;
}

const web_res *FindWebRes(const char *path)
{
    if (!path)
        return nullptr;
    for (const web_res &row : g_web_res_registry.rows) {
        if (strcmp(row.path, path) == 0)
            return &row;
    }
    return nullptr;
}

void DispatchWebReq(const char *path, char *arg)
{
    if (!path)
        return;
    web_res_registry &r = g_web_res_registry;
    for (int slot = 0; slot < MAX_WEBREQ_COUNT; ++slot) {
        if (r.used[slot] && strcmp(r.rows[slot].path, path) == 0) {
            if (r.rows[slot].handler)
                r.rows[slot].handler(arg);
            return;
        }
    }
}
