// Records and readers shared by the status page tests.
#pragma once

#include "json_owner.h"
#include "json_reply.h"
#include "kxdb.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "status_records.h"

#include <json-c/json.h>

#include <cstring>
#include <string>
#include <vector>

// A record of type T cleared.
template <typename T>
T cleared()
{
    T r;
    memset(&r, 0, sizeof r);
    return r;
}

// A value as compact JSON; "(absent)" for none.
inline std::string text_of(json_object *v)
{
    return v ? json_object_to_json_string_ext(v, JSON_C_TO_STRING_PLAIN | JSON_C_TO_STRING_NOSLASHESCAPE)
             : "(absent)";
}
inline size_t length_of(json_object *v)
{
    return v && json_object_is_type(v, json_type_array) ? json_object_array_length(v) : 0;
}

// A stored camera of `slot` with an address (empty: none stored).
inline camera stored_camera_row(int slot, const std::string &address, int enable = 1)
{
    camera c = cleared<camera>();
    c.id = slot;
    c.enable = enable;
    snprintf(c.ipAddr, sizeof c.ipAddr, "%s", address.c_str());
    return c;
}

inline osd osd_row(int channel, const std::string &name)
{
    osd o = cleared<osd>();
    o.id = channel;
    snprintf(o.name, sizeof o.name, "%s", name.c_str());
    return o;
}
