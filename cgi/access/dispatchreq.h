// The request registry: each request module registers its table of paths
// from a start-up constructor; main dispatches the request to its handler.
#pragma once

#include "kxdb_engine.h"

#define MAX_WEBREQ_COUNT 512

// A request handler. It writes its own answer (or none); the return value is
// not used by DispatchWebReq nor by anything else: handlers return 0, or -1
// where they turned the request away, for the reader only.
typedef int (*web_req_handler)(char *arg);

// What a request of a row needs, in the low byte of the row's flags. Every
// row names one; 0 is no value. Administrators (account type 0) pass every
// check that a session can pass.
enum web_access : unsigned {
    WEB_PUBLIC = 1,      // nothing at all: no session, no right, no origin check
    WEB_SESSION,         // a live session of an enabled account: pages that only read
    WEB_ADMIN,           // an administrator
    WEB_OWN_ACCOUNT,     // an administrator, or any account on its own record
                         // (the handler checks what it may change)
    WEB_RIGHT_SHUTDOWN,  // the account's remote rights, granted when not 0
    WEB_RIGHT_SETTINGS,
    WEB_RIGHT_CAMERA,
    WEB_RIGHT_EVENT,
    WEB_RIGHT_SMART_ANALYSIS,
    WEB_RIGHT_STORAGE,
    WEB_RIGHT_LIVE_VIEW,  // with the channel's character of "remoteliveview",
    WEB_RIGHT_PLAYBACK,   // "remoteplayback": checked by the page's module
    WEB_RIGHT_RETRIEVE,
    WEB_ACCESS_END,
};
#define WEB_ACCESS_MASK 0xffu

// Beside the need, for a row whose need is no right to change settings (a
// session, nothing, live view, playback, search) but that changes the
// configuration database all the same (a flag any account may clear): it
// takes the database as a changing row does.
#define WEB_CHANGES 0x100u
// Beside a session's need, for a read page that mends a stored value on the
// way (a repair, a default) and answers its read whatever becomes of the
// repair: it reads as a reading row and takes the write lock only to
// repair, which is dropped when another request holds the lock or has
// stored meanwhile.
#define WEB_REPAIRS 0x200u
// Beside a right to change settings, for a row whose work stores nothing in
// the configuration database (it asks the core daemon, which stores in its
// own time, or acts on a camera): it reads as a reading row, so that it
// never waits for another's write lock.
#define WEB_STORES_NOTHING 0x400u

struct web_res {
    char path[8];               // "/6100", "/vb.htm": at most 7 characters
    web_req_handler handler;
    unsigned flags;             // web_access, in the low byte
};

inline web_access web_res_access(const web_res &row)
{
    return static_cast<web_access>(row.flags & WEB_ACCESS_MASK);
}

// True when a request of the row may change the configuration database:
// the rows of the administrator, of an account's own record and of the
// rights to change settings but those marked WEB_STORES_NOTHING, and those
// marked WEB_CHANGES. Its database work is one transaction that holds the
// write lock from its first read. The others (public, session, live view,
// playback, search) only read.
inline bool web_res_changes(const web_res &row)
{
    switch (web_res_access(row)) {
    case WEB_PUBLIC:
    case WEB_SESSION:
    case WEB_RIGHT_LIVE_VIEW:
    case WEB_RIGHT_PLAYBACK:
    case WEB_RIGHT_RETRIEVE:
        return (row.flags & WEB_CHANGES) != 0;
    default:
        return (row.flags & WEB_STORES_NOTHING) == 0;
    }
}

// How a request of the row takes the configuration database, as its flags
// say: a changing row changes, one marked WEB_REPAIRS repairs, any other
// reads.
inline kxdb_unit_kind web_res_unit(const web_res &row)
{
    if (web_res_changes(row))
        return kxdb_unit_kind::change;
    return (row.flags & WEB_REPAIRS) != 0 ? kxdb_unit_kind::repair : kxdb_unit_kind::read;
}

struct web_res_registry {
    web_res rows[MAX_WEBREQ_COUNT];
    unsigned char used[MAX_WEBREQ_COUNT];
    int count;
};

extern web_res_registry g_web_res_registry;

int WebResRegister(const web_res *rows, int n);
int WebResUnregister(const web_res *rows, int n);
// The row in use for `path`; nullptr for none.
const web_res *FindWebRes(const char *path);
void DispatchWebReq(const char *path, char *arg);

// Start-up order of the request modules. Constructor priorities fix it,
// whatever order the linker puts the objects in; destructors run in reverse.
#define WEB_RES_ORDER_AGING    201
#define WEB_RES_ORDER_ALARM    202
#define WEB_RES_ORDER_CAMERA   203
#define WEB_RES_ORDER_NETWORK  204
#define WEB_RES_ORDER_PTZ      205
#define WEB_RES_ORDER_RECORD   206
#define WEB_RES_ORDER_STATUS   207
#define WEB_RES_ORDER_STORAGE  208
#define WEB_RES_ORDER_PLAYBACK 209
#define WEB_RES_ORDER_SYSTEM   210
#define WEB_RES_ORDER_VIDEO    211

// Each module's registration and removal of its table, defined by the
// module's WEB_RES_MODULE line.
#define WEB_RES_DECLARE(mod)         \
    int register_##mod##_web_res();  \
    int unregister_##mod##_web_res();
WEB_RES_DECLARE(aging)
WEB_RES_DECLARE(alarm)
WEB_RES_DECLARE(camera)
WEB_RES_DECLARE(network)
WEB_RES_DECLARE(ptz)
WEB_RES_DECLARE(record)
WEB_RES_DECLARE(status)
WEB_RES_DECLARE(storage)
WEB_RES_DECLARE(playback)
WEB_RES_DECLARE(system)
WEB_RES_DECLARE(video)
#undef WEB_RES_DECLARE

// Defines register_<mod>_web_res and unregister_<mod>_web_res for `table`
// and the constructor and destructor that call them.
#define WEB_RES_MODULE(mod, table, order)                                      \
    int register_##mod##_web_res()                                             \
    {                                                                          \
        return WebResRegister(table, static_cast<int>(sizeof(table) / sizeof(table[0]))); \
    }                                                                          \
    int unregister_##mod##_web_res()                                           \
    {                                                                          \
        return WebResUnregister(table, static_cast<int>(sizeof(table) / sizeof(table[0]))); \
    }                                                                          \
    __attribute__((constructor(order))) static void mod##_web_res_init()       \
    {                                                                          \
        register_##mod##_web_res();                                            \
    }                                                                          \
    __attribute__((destructor(order))) static void mod##_web_res_exit()        \
    {                                                                          \
        unregister_##mod##_web_res();                                          \
    }
