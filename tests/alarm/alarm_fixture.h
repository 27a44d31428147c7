// Shared pieces of the alarm tests: the factory root with its daemon, the
// stored rows, reply members and the request bodies of week schedules.
#pragma once

#include "json_owner.h"
#include "json_reply.h"
#include "kxdb.h"
#include "page_fixture.h"
#include "req_codes.h"

#include <json-c/json.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

// The first PTZ action row that the database holds for event `type` and
// source `source` (a cleared row when none is stored).
inline ptz_params first_ptz(const DbSeed &db, int type, int source)
{
    ptz_params rows[PTZ_PARAMS_ROWS];
    memset(rows, 0, sizeof rows);
    std::optional<std::string> b = db.bytes("ptz_params", type * 64LL + source);
    if (b && b->size() == sizeof rows)
        memcpy(rows, b->data(), sizeof rows);
    return rows[0];
}

// A schedule body: day 0, period 0 from `start` to `end` with `action`;
// every other period absent.
inline std::string schedule_body(const std::string &start, const std::string &end, int action)
{
    return "[[[\"" + start + "\",\"" + end + "\"," + std::to_string(action) + "]]]";
}

// Day 0, period 0 of a stored schedule as "start-end/action".
inline std::string first_period(const schedule &s)
{
    const schedule_period &p = s.day[0].periods[0];
    return std::string(p.startTime) + "-" + p.endTime + "/" + std::to_string(p.actionType);
}

inline std::string text_of(json_object *v)
{
    return v ? json_object_to_json_string_ext(v, JSON_C_TO_STRING_PLAIN) : "(absent)";
}

// The keys of an object in their order.
inline std::vector<std::string> keys_of(json_object *o)
{
    std::vector<std::string> keys;
    if (o && json_object_is_type(o, json_type_object)) {
        json_object_object_foreach(o, k, v) {
            (void)v;
            keys.push_back(k);
        }
    }
    return keys;
}

inline std::vector<int> sent_ints(const std::vector<JournalEntry> &journal, int code)
{
    std::vector<int> out;
    for (int32_t v : sent_records<int32_t>(journal, code))
        out.push_back(v);
    return out;
}

// A factory root and its stored rows.
class AlarmRows : public PageTest {
protected:
    template <typename T>
    T row(const std::string &table, long long id)
    {
        std::optional<T> r = db.read<T>(table, id);
        EXPECT_TRUE(r) << table << " " << id;
        T rec;
        memset(&rec, 0, sizeof rec);
        return r ? *r : rec;
    }
};

// The same with the daemon running on its defaults.
class AlarmPage : public AlarmRows {
protected:
    void SetUp() override { ASSERT_TRUE(daemon.start()); }
};
