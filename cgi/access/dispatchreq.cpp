// The request registry: registration and removal of the modules' tables, look-up and dispatch.
#include "access/dispatchreq.h"

#include "request/cgi_reply.h"

#include <cstdint>
#include <cstring>
#include <vector>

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
        // At most 7 characters, and NULs after them: the field's bytes are its key.
        memset(r.rows[slot].path, 0, sizeof r.rows[slot].path);
        memcpy(r.rows[slot].path, rows[next].path, strnlen(rows[next].path, sizeof r.rows[slot].path - 1));
        r.rows[slot].handler = rows[next].handler;
        r.rows[slot].flags = rows[next].flags;
        r.used[slot] = 1;
        ++r.count;
        ++next;
    }
    return 0;
}

// A path field as one number: its bytes up to the first NUL (at most all
// of the field), NULs after them. Two fields hold the same path exactly when
// their keys are equal; a registered row's key is its field as it is.
static uint64_t path_key(const char (&path)[sizeof(web_res::path)])
{
    char bytes[sizeof path] = {};
    for (size_t i = 0; i < sizeof path && path[i] != '\0'; ++i)
        bytes[i] = path[i];
    uint64_t key;
    memcpy(&key, bytes, sizeof key);
    return key;
}

static_assert(sizeof(web_res::path) == sizeof(uint64_t), "a path field is one key");

static uint64_t registered_key(const web_res &row)
{
    uint64_t key;
    memcpy(&key, row.path, sizeof key);
    return key;
}

namespace {
// The paths of a table as an open-addressed set of keys: the exit
// destructors look up every slot in use once per table, and here that is a
// multiply and mostly one probe. Key 0, the empty path, is kept beside the
// places, as 0 marks a free one.
class path_set {
public:
    path_set(const web_res *rows, int n)
    {
        while ((size_t{1} << bits_) < 2 * static_cast<size_t>(n))
            ++bits_;
        places_.assign(size_t{1} << bits_, 0);
        for (int i = 0; i < n; ++i)
            insert(path_key(rows[i].path));
    }

    bool contains(uint64_t key) const
    {
        if (key == 0)
            return has_empty_;
        for (size_t i = home(key);; i = next(i)) {
            if (places_[i] == key)
                return true;
            if (places_[i] == 0)
                return false;
        }
    }

private:
    void insert(uint64_t key)
    {
        if (key == 0) {
            has_empty_ = true;
            return;
        }
        size_t i = home(key);
        while (places_[i] != 0 && places_[i] != key)
            i = next(i);
        places_[i] = key;
    }

    size_t home(uint64_t key) const
    {
        return static_cast<size_t>((key * 0x9e3779b97f4a7c15ull) >> (64 - bits_));
    }
    size_t next(size_t i) const { return (i + 1) & (places_.size() - 1); }

    unsigned bits_ = 1;
    std::vector<uint64_t> places_;
    bool has_empty_ = false;
};
} // namespace

int WebResUnregister(const web_res *rows, int n)
{
    if (!rows || n < 1)
        return -1;
    const path_set paths(rows, n);
    web_res_registry &r = g_web_res_registry;
    for (int slot = 0; slot < MAX_WEBREQ_COUNT; ++slot) {
        if (r.used[slot] && paths.contains(registered_key(r.rows[slot]))) {
            memset(&r.rows[slot], 0, sizeof r.rows[slot]);
            r.used[slot] = 0;
            --r.count;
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
