// Readers of a page's JSON reply, shared by the page fixtures.
#pragma once

#include "cgi_run.h"
#include "page_requests.h"
#include "json_owner.h"

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <cstddef>

// The parsed body of a JSON reply (a failed expectation and null otherwise).
inline JsonPtr reply_object(const CgiResult &r)
{
    EXPECT_EQ(0u, r.out.rfind(JSON_HEADER, 0)) << r.out;
    JsonPtr o(json_tokener_parse(r.body().c_str()));
    EXPECT_TRUE(o) << r.out;
    return o;
}

// Member `key` of an object (at) or element `i` of an array (nth); null
// when absent.
inline json_object *at(json_object *o, const char *key)
{
    json_object *v = nullptr;
    return o && json_object_object_get_ex(o, key, &v) ? v : nullptr;
}
inline json_object *nth(json_object *o, size_t i)
{
    return o && json_object_is_type(o, json_type_array) && i < json_object_array_length(o)
               ? json_object_array_get_idx(o, i)
               : nullptr;
}
