// Accounts and requests shared by the login, account and rights tests.
#pragma once

#include "cgi_run.h"
#include "db_seed.h"
#include "kxdb.h"
#include "kxfs.h"
#include "page_requests.h"
#include "json_owner.h"

#include <json-c/json.h>

#include <cstring>
#include <string>
#include <vector>

// Two password hashes (32 hexadecimal digits).
constexpr const char kHash[] = "5ebe2294ecd0e0f08eab7690d2a6ee69";
constexpr const char kOtherHash[] = "0123456789abcdef0123456789abcdef";

// An enabled account with distinct values in every field.
inline user make_user(int id, const std::string &name, const std::string &password = kHash,
                      int type = 1)
{
    user u;
    // Clears the padding and whatever fields are not set below, so equal arguments give equal
    // bytes.
    memset(&u, 0, sizeof u);
    u.id = id;
    u.enable = 1;
    // snprintf cuts a text that is too long for its field and still ends it with a NUL.
    snprintf(u.name, sizeof u.name, "%s", name.c_str());
    snprintf(u.password, sizeof u.password, "%s", password.c_str());
    u.type = type;
    snprintf(u.localliveview, sizeof u.localliveview, "%s", "1100");
    snprintf(u.localplayback, sizeof u.localplayback, "%s", "0110");
    snprintf(u.remoteliveview, sizeof u.remoteliveview, "%s", "0011");
    snprintf(u.remoteplayback, sizeof u.remoteplayback, "%s", "1001");
    // Writes 100 to 119 through one pointer, so it depends on `user` holding twenty adjacent
    // int32_t fields that start at localLiveView. A change to that layout has to change this loop
    // as well.
    int32_t *rights = &u.localLiveView;
    for (int i = 0; i < 20; ++i)
        rights[i] = 100 + i;
    u.permission = 77;
    u.remotePermission = 88;
    return u;
}

inline void seed_user(const TestRoot &root, const user &u)
{
    DbSeed(root).record("user", u.id, u);
}

inline CgiRequest json_post(const std::string &path, const std::string &body,
                            const std::string &cookie = "")
{
    CgiRequest r = page_post(path, body);
    r.cookie = cookie;
    return r;
}

inline CgiRequest get_request(const std::string &path, const std::string &cookie = "",
                              const std::string &query = "")
{
    CgiRequest r = page_get(path, query);
    r.cookie = cookie;
    return r;
}

// The keys of a JSON object in their order.
inline std::vector<std::string> json_keys(json_object *o)
{
    std::vector<std::string> keys;
    // Anything but an object, a null pointer included, gives an empty list.
    if (!json_object_is_type(o, json_type_object))
        return keys;
    json_object_object_foreach(o, key, value)
    {
        (void)value;
        keys.push_back(key);
    }
    return keys;
}

inline json_object *member(json_object *o, const char *key)
{
    // The result is borrowed from `o`: it must not be released and is valid only as long as `o`
    // holds it. It is null for a missing key and also for a JSON null, which json-c stores as a
    // null pointer.
    json_object *v = nullptr;
    json_object_object_get_ex(o, key, &v);
    return v;
}

inline std::string member_text(json_object *o, const char *key)
{
    json_object *v = member(o, key);
    // "<absent>" therefore covers a JSON null too. A value that is not a string comes back as its
    // JSON text, so the number 7 gives "7".
    return v ? json_object_get_string(v) : "<absent>";
}

inline int member_int(json_object *o, const char *key)
{
    // json-c turns a null pointer into 0, so a missing key reads the same as a real 0; member()
    // tells them apart.
    return json_object_get_int(member(o, key));
}

// The operation-log record of a journal payload.
inline op_log_record log_record(const std::vector<unsigned char> &payload)
{
    op_log_record rec;
    memset(&rec, 0, sizeof rec);
    // A payload of another size is not copied even in part: the record stays all zero.
    if (payload.size() == sizeof rec)
        memcpy(&rec, payload.data(), sizeof rec);
    return rec;
}
