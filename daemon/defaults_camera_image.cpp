// A camera's image settings: enhancement and display blocks, seven image
// templates, 16 areas and the camera's three week schedules; a display
// change is always taken.
#include "camera_image_records.h"
#include "daemon_defaults.h"
#include "req_codes.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// Fields of the block that are not named here are answered as 0, from the memset; only the id
// depends on the request.
static void on_get_enhancement(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    image_enhancement_reply r;
    memset(&r, 0, sizeof r);
    r.id = daemon_request_channel(request);
    r.block.smartir = 1;
    r.block.whiteblance = 1;
    r.block.wdrlevel = 50;
    r.block.redgain = 128;
    r.block.bluegain = 128;
    r.block.exposetime = 40;
    snprintf(r.block.exposeregion, sizeof r.block.exposeregion, "0,0,100,100");
    snprintf(r.block.sdkversion, sizeof r.block.sdkversion, "SDK 2.1");
    daemon_put(replies, request, r);
}

static void on_get_display(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    image_display_reply r;
    memset(&r, 0, sizeof r);
    r.id = daemon_request_channel(request);
    r.block.colorkiller = 2;
    // The two hours are on the 24-hour clock, 6 in the morning to 18 in the evening.
    r.block.modestarthour = 6;
    r.block.modestophour = 18;
    r.block.nearIRLevel = 50;
    r.block.farIRLevel = 50;
    snprintf(r.block.sensortype, sizeof r.block.sensortype, "CMOS");
    snprintf(r.block.productmodel, sizeof r.block.productmodel, "IPC-D200");
    snprintf(r.block.softversion, sizeof r.block.softversion, "V1.0.4");
    snprintf(r.block.sdkversion, sizeof r.block.sdkversion, "SDK 2.1");
    daemon_put(replies, request, r);
}

static void on_get_templates(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    image_templates_req r;
    memset(&r, 0, sizeof r);
    r.channel = daemon_request_channel(request);
    // All templates are valid and hold the same values, so a client can show each of them, but
    // only the first is in use.
    for (int k = 0; k < IMAGE_TEMPLATES; ++k) {
        image_template &t = r.body.t.templates[k];
        t.valid = 1;
        t.enable = k == 0;
        // Only the end of the span is set; whatever the record holds for its start stays 0, which
        // makes the span run from midnight to 23:59.
        t.endHour = 23;
        t.endMinute = 59;
        t.exposureLevel = 50;
        t.maxShutter = 33;
        t.minShutter = 1;
    }
    daemon_put(replies, request, r);
}

static void on_get_areas(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    ipc_areas_reply r;
    memset(&r, 0, sizeof r);
    r.id = daemon_request_channel(request);
    r.enable = 1;
    snprintf(r.sdkversion, sizeof r.sdkversion, "SDK 2.1");
    // The braces fill an area by member order. The first value is 1 for area 0 and 0 for the
    // others, while all of them get the same 0, 0, 100, 100.
    for (int k = 0; k < IPC_AREAS; ++k)
        r.area[k] = {k == 0, 0, 0, 100, 100};
    daemon_put(replies, request, r);
}

// Every day one period of the whole day.
template <typename Reply>
static void reply_schedule(std::vector<daemon_frame> &replies, const daemon_request &request)
{
    // The record lives on the heap, so the stack does not grow with its size. This form of new may
    // leave the members unset, which is why the memset follows before any field is written.
    std::unique_ptr<Reply> r(new Reply);
    memset(r.get(), 0, sizeof(Reply));
    r->id = daemon_request_channel(request);
    // The loop takes the number of days from the record type, which lets one template serve both
    // layouts. The reference matters: with a copy the times would never reach the reply.
    for (auto &day : r->day) {
        snprintf(day.period[0].startTime, sizeof day.period[0].startTime, "00:00");
        // The day ends at "24:00" rather than "23:59", so the last minute belongs to the period
        // too.
        snprintf(day.period[0].endTime, sizeof day.period[0].endTime, "24:00");
        day.period[0].actionType = 1;
    }
    daemon_put(replies, request, *r);
}

static void on_get_schedule_a(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    reply_schedule<ipc_schedule_reply>(replies, request);
}

// This schedule has a record type of its own; the template needs only an id and days with periods
// from it.
static void on_get_schedule_b(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    reply_schedule<ipc_schedule_b_reply>(replies, request);
}

// Uses the same record type as schedule A, so for one channel both give the same answer.
static void on_get_schedule_c(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    reply_schedule<ipc_schedule_reply>(replies, request);
}

// The display is the only block here with a set request. Its values are not kept, so
// on_get_display goes on answering the fixed ones.
static const daemon_default camera_image_defaults[] = {
    {REQ_GET_IMAGE_ENHANCEMENT, on_get_enhancement},
    {REQ_GET_IMAGE_DISPLAY, on_get_display},
    {REQ_SET_IMAGE_DISPLAY, daemon_confirm},
    {REQ_GET_IMAGE_TEMPLATES, on_get_templates},
    {REQ_GET_IPC_AREAS, on_get_areas},
    {REQ_GET_IPC_SCHEDULE_A, on_get_schedule_a},
    {REQ_GET_IPC_SCHEDULE_B, on_get_schedule_b},
    {REQ_GET_IPC_SCHEDULE_C, on_get_schedule_c},
};
COREDAEMON_DEFAULTS(camera_image, camera_image_defaults)
