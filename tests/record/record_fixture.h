// Runs of the recording pages on the factory database: rows with the bytes
// no page touches filled, so that a test sees what a page kept, and a
// snapshot of the module's tables for the requests that must change nothing.
#pragma once

#include "kxdb.h"
#include "page/json_read.h"
#include "page_fixture.h"

#include <json-c/json.h>

#include <cstring>
#include <optional>
#include <string>

// A record row whose untouched bytes are 0x5a.
inline record channel_record(int id, int mode)
{
    record r;
    memset(&r, 0x5a, sizeof r);
    r.id = id;
    r.mode = mode;
    r.audioEnable = 0;
    r.prevRecordOn = 0;
    r.prevRecordDuration = 0;
    r.postRecordOn = 0;
    r.postRecordDuration = 0;
    r.recordExpDate = 0;
    return r;
}

// A camera slot whose untouched bytes are 0x33.
inline camera camera_slot(int id, int enable, int protocol, int poe, int anr, int stream = 0)
{
    camera c;
    memset(&c, 0x33, sizeof c);
    c.id = id;
    c.enable = enable;
    snprintf(c.userName, sizeof c.userName, "user%d", id);
    snprintf(c.password, sizeof c.password, "secret%d", id);
    snprintf(c.ipAddr, sizeof c.ipAddr, "10.0.0.%d", id);
    c.managePort = 80;
    c.camProtocol = protocol;
    c.record_stream = stream;
    c.poechannel = poe;
    c.anr = anr;
    return c;
}

// True when the stored row holds exactly the bytes of `want`.
template <typename T>
bool stored_as(const T &want, const std::optional<T> &got)
{
    return got && memcmp(&want, &*got, sizeof want) == 0;
}

inline std::string json_text(json_object *o)
{
    return o ? json_object_to_json_string(o) : "(none)";
}

class RecordPage : public PageTest {
protected:
    // The rows of the module's tables, and of the camera slots.
    std::string snapshot() const
    {
        std::string s;
        for (const char *table : {"record", "record_schedule", "holiday", "camera"})
            s += db.table_snapshot(table);
        return s;
    }

    void seed_records()
    {
        for (int i = 0; i < RECORD_CHANNELS; ++i)
            db.record("record", i, channel_record(i, 0));
    }
};
