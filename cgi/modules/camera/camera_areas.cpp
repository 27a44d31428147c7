// A camera's 16 rectangular areas, read from the camera and sent to a set of
// channels, and the choice of one area.
#include "base/text_field.h"
#include "camera/camera.h"
#include "camera_image_records.h"
#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <cstring>

// Area ids run to 16, one past the last rectangle.
#define AREA_ID_MAX 16

// One table serves both directions: on_get_ipc_areas_cb prints each rectangle with it and
// on_set_ipc_areas reads each one back, so a key changed here changes the reply and the accepted
// body together.
static constexpr record_field<ipc_area> area_fields[] = {
    RECORD_INT(ipc_area, "enable", enable), RECORD_INT(ipc_area, "left", left),
    RECORD_INT(ipc_area, "top", top),       RECORD_INT(ipc_area, "right", right),
    RECORD_INT(ipc_area, "bottom", bottom),
};

int on_get_ipc_areas(char *arg)
{
    // A body that does not parse gets no answer, while an "id" outside 0-63 is answered with
    // PAGE_JSON_ERROR.
    return camera_get_by_member(arg, REQ_GET_IPC_AREAS, camera_block_id, PAGE_JSON_ERROR);
}

void on_get_ipc_areas_cb(int count, const void *payload)
{
    page_print_record<ipc_areas_reply>(count, payload, [](const ipc_areas_reply &r) {
        JsonPtr reply(json_object_new_object());
        json_object *o = reply.get();
        cgi_json_add_int(o, "enable", r.enable);
        json_object_object_add(o, "sdkversion", json_field(r.sdkversion));
        json_object *list = json_object_new_array();
        for (int k = 0; k < IPC_AREAS; ++k) {
            json_object *a = json_object_new_object();
            // The id is just the array position. The setter goes by position too and never reads
            // "id", so a page has to send the rectangles back in this order.
            cgi_json_add_int(a, "id", k);
            record_print(a, area_fields, r.area[k]);
            json_object_array_add(list, a);
        }
        json_object_object_add(o, "area", list);
        reply_json(o);
    });
}

int on_set_ipc_areas(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    json_object *r = req.get();
    ipc_areas_req p;
    // The record is sent as raw bytes, so rectangles the body leaves out must be zero.
    memset(&p, 0, sizeof p);
    p.enable = cgi_json_member_int(r, "enable");
    json_object *areas = cgi_json_member(r, "area");
    const size_t n = cgi_json_length(areas);
    // Elements past IPC_AREAS are ignored; a refused one ends the request before anything is sent.
    for (size_t k = 0; k < n && k < IPC_AREAS; ++k)
        if (!record_take(cgi_json_element(areas, k), area_fields, p.area[k], RECORD_CLEAR_ABSENT))
            return -1;
    json_object *chnid = cgi_json_member(r, "chnid");
    const int cnt = cgi_json_member_int(r, "cnt");
    const size_t m = cgi_json_length(chnid);
    // The list's length, the record's room and "cnt" all bound the loop. The signed cast makes a
    // negative "cnt" select no channel instead of turning into a huge unsigned limit.
    for (size_t i = 0; i < m && i < IMAGE_CHANNEL_LIST && static_cast<long long>(i) < cnt; ++i) {
        int channel = -1;
        if (cgi_json_int_value(cgi_json_element(chnid, i), &channel) && channel >= 0 &&
            channel < NVR_MAX_CHANNELS)
            p.channels[p.count++] = channel;
    }
    page_notify(on_camera_ipc_callback, REQ_SET_IPC_AREAS, &p, sizeof p);
    // The answer does not depend on what page_notify returns, so OK does not tell that the camera
    // took the areas.
    reply_ok();
    return 0;
}

int on_set_ipc_area_id(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_JSON_ERROR))
        return 0;
    ipc_area_id_req p = {0, 0};
    // Channel 63 with area 16 passes; channel 64 or area 17 is answered as an error and nothing is
    // sent.
    if (!page_int_in(req.get(), page_member_index("chan_id", PAGE_INT_PRESENT, NVR_MAX_CHANNELS),
                     &p.chan_id) ||
        !page_int_in(req.get(), {"area_id", PAGE_INT_PRESENT, 0, AREA_ID_MAX}, &p.area_id)) {
        page_answer_write(PAGE_JSON_ERROR);
        return 0;
    }
    page_notify(on_camera_ipc_callback, REQ_SET_IPC_AREA_ID, &p, sizeof p);
    reply_ok();
    return 0;
}
