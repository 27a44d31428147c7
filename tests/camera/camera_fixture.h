// Records of the camera tests: stored slots and OSD names, and the daemon's
// camera records.
#pragma once

#include "camera_records.h"
#include "kxdb.h"
#include "page_fixture.h"

#include <json-c/json.h>

#include <cstdio>
#include <cstring>
#include <string>

inline camera make_slot(int id, const char *ip)
{
    camera c;
    memset(&c, 0, sizeof c);
    c.id = id;
    c.enable = 1;
    snprintf(c.ipAddr, sizeof c.ipAddr, "%s", ip);
    c.managePort = 80;
    return c;
}

inline osd make_osd(int id, const char *name)
{
    osd o;
    memset(&o, 0, sizeof o);
    o.id = id;
    snprintf(o.name, sizeof o.name, "%s", name);
    return o;
}

// The detail packed into an operation-log entry.
inline camera_log_detail log_detail(const op_log_record &rec)
{
    camera_log_detail d;
    memset(&d, 0, sizeof d);
    EXPECT_EQ(static_cast<int32_t>(sizeof d), rec.size);
    memcpy(&d, rec.detail, sizeof d);
    return d;
}

// Runs one request against a daemon answering from `script` (one reply
// frame per entry of a code), stopped again afterwards.
class ScriptedPageTest : public PageTest {
protected:
    CgiResult run_with(const DaemonScript &script, const CgiRequest &req)
    {
        EXPECT_TRUE(daemon.start(script));
        CgiResult r = run(req);
        daemon.stop();
        return r;
    }
};

// A JSON body of a slot page with every key the browser sends.
struct SlotBody {
    std::string extra;   // further members, each with a leading comma
    int id = 2;
    int protocol = 0;
    std::string json() const
    {
        return R"({"id":)" + std::to_string(id) +
               R"(,"name":"Gate","enable":1,"camProtocol":)" + std::to_string(protocol) +
               R"(,"ipAddr":"10.1.1.5","managePort":8080,"transmitProtocol":1,"userName":"cam",)"
               R"("password":"s3cret","syncTime":1,"minorid":4,"httpsPort":443,"ddns":"d.example")" +
               extra + "}";
    }
};

// A JSON reply in json-c's plain form (no spaces, members in reply order),
// "not JSON: <reply>" when its header or its body is not that of JSON.
inline std::string plain_json(const CgiResult &r)
{
    const std::string header = JSON_HEADER;
    if (r.out.compare(0, header.size(), header) != 0)
        return "not JSON: " + r.out;
    json_object *obj = json_tokener_parse(r.body().c_str());
    if (!obj)
        return "not JSON: " + r.out;
    std::string text = json_object_to_json_string_ext(obj, JSON_C_TO_STRING_PLAIN);
    json_object_put(obj);
    return text;
}
