// The general VCA settings of a channel: frame rate, mode, installation,
// analysis, and the smallest and the largest object box, drawn on the
// canvas and kept by the camera in picture pixels.
#include "vca.h"
#include "video.h"

#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <algorithm>
#include <cstring>

static constexpr record_field<vca_settings_req> vca_settings_fields[] = {
    RECORD_INT(vca_settings_req, "fps", fps),
    RECORD_INT(vca_settings_req, "mode", mode),
    RECORD_INT(vca_settings_req, "installation", installation),
    RECORD_INT(vca_settings_req, "analysis", analysis),
    RECORD_INT(vca_settings_req, "width", width),
    RECORD_INT(vca_settings_req, "height", height),
};

namespace {
// A box's corner and size: the first with the picture's width, the second
// with its height, like a point.
struct box_pair {
    const char *x_key, *y_key;
    int32_t vca_settings_req::*x;
    int32_t vca_settings_req::*y;
};
} // namespace

static const box_pair vca_settings_boxes[] = {
    {"minStartX", "minStartY", &vca_settings_req::minStartX, &vca_settings_req::minStartY},
    {"minWidth", "minHeight", &vca_settings_req::minWidth, &vca_settings_req::minHeight},
    {"maxStartX", "maxStartY", &vca_settings_req::maxStartX, &vca_settings_req::maxStartY},
    {"maxWidth", "maxHeight", &vca_settings_req::maxWidth, &vca_settings_req::maxHeight},
};

int on_get_vca_settings(char *arg)
{
    return vca_ask_channel(arg, REQ_GET_VCA_SETTINGS);
}

// A bad body gets no reply, a silent camera the JSON error.
int on_set_vca_settings(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    vca_settings_req req;
    memset(&req, 0, sizeof req);
    req.chnid = cgi_json_member_int(body.get(), "chnid");
    if (!record_take(body.get(), vca_settings_fields, req, RECORD_CLEAR_ABSENT))
        return -1;
    json_object *box = cgi_json_element(cgi_json_member(body.get(), "position"), 0);
    for (const box_pair &b : vca_settings_boxes) {
        const vca_point p = vca_from_canvas_coords(req.width, req.height, cgi_json_member_int(box, b.x_key),
                                                   cgi_json_member_int(box, b.y_key));
        req.*b.x = std::max(p.x, 1);
        req.*b.y = std::max(p.y, 1);
    }
    page_exchange(on_video_ipc_callback, REQ_SET_VCA_SETTINGS, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

void on_get_vca_settings_cb(int count, const void *payload)
{
    page_print_record<vca_settings_req>(count, payload, [](const vca_settings_req &r) {
        JsonPtr o(json_object_new_object());
        record_print(o.get(), vca_settings_fields, r);
        cgi_json_add_int(o.get(), "vcaType", r.vcaType);
        json_object *box = json_object_new_object();
        for (const box_pair &b : vca_settings_boxes) {
            const vca_point p = vca_to_canvas_coords(r.width, r.height, r.*b.x, r.*b.y);
            cgi_json_add_int(box, b.x_key, std::max(p.x, 1));
            cgi_json_add_int(box, b.y_key, std::max(p.y, 1));
        }
        json_object *boxes = json_object_new_array();
        json_object_array_add(boxes, box);
        json_object_object_add(o.get(), "position", boxes);
        reply_json(o.get());
    });
}
