// Records and readers shared by the storage page tests.
#pragma once

#include "json_owner.h"
#include "kxdb.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "storage_records.h"

#include <json-c/json.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// PageTest whose daemon may be started again for each case: the journal
// keeps the requests of every start.
class StorageTest : public PageTest {
protected:
    // Stops the daemon; the requests it got since the last call.
    std::vector<JournalEntry> new_requests()
    {
        std::vector<JournalEntry> all = journal();
        std::vector<JournalEntry> fresh(all.begin() + static_cast<long>(std::min(seen_, all.size())), all.end());
        seen_ = all.size();
        return fresh;
    }

private:
    size_t seen_ = 0;
};

// A local disk of the daemon's list.
inline disk_info_reply reported_disk(int port, int type = 1, uint64_t total = 0)
{
    disk_info_reply d;
    memset(&d, 0, sizeof d);
    d.port = port;
    d.hddType = type;
    d.state = 1;
    d.bUsable = 1;
    d.totalSize = total;
    return d;
}

// An enabled network-disk row.
inline disk share_row(int port, int type, const std::string &address, const std::string &dir,
                      const std::string &user = "", const std::string &password = "")
{
    disk r;
    memset(&r, 0, sizeof r);
    r.port = port;
    r.enable = 1;
    r.type = type;
    r.property = 1;
    snprintf(r.vendor, sizeof r.vendor, "nas%d", port);
    snprintf(r.address, sizeof r.address, "%s", address.c_str());
    snprintf(r.directory, sizeof r.directory, "%s", dir.c_str());
    snprintf(r.userName, sizeof r.userName, "%s", user.c_str());
    snprintf(r.password, sizeof r.password, "%s", password.c_str());
    return r;
}

// The detail of a log entry as a record; a detail of another size fails.
template <typename T>
T log_detail(const op_log_record &log)
{
    T detail;
    memset(&detail, 0, sizeof detail);
    EXPECT_EQ(static_cast<int>(sizeof detail), log.size);
    memcpy(&detail, log.detail, sizeof detail);
    return detail;
}

// The stored row of a port; a cleared row (and a failure) when it is absent.
inline disk stored_disk(const DbSeed &db, int port)
{
    disk r;
    memset(&r, 0, sizeof r);
    std::optional<disk> got = db.read<disk>("disk", port);
    EXPECT_TRUE(got) << "no row of port " << port;
    if (got)
        r = *got;
    return r;
}

inline Bytes int_reply(int32_t v)
{
    return record_bytes(v);
}

// The page's JSON body, parsed (null when it does not parse).
inline JsonPtr page_json(const CgiResult &r)
{
    return JsonPtr(json_tokener_parse(r.body().c_str()));
}

// A member of a parsed object printed as JSON ("" when absent).
inline std::string member_json(json_object *obj, const char *key)
{
    json_object *v = nullptr;
    if (!json_object_object_get_ex(obj, key, &v))
        return "";
    return json_object_to_json_string_ext(v, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE);
}
