// Line crossing: four lines drawn on the canvas, read from and set on the
// camera in picture pixels.
#include "vca.h"
#include "video.h"

#include "json_owner.h"
#include "kxbase.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Serves the first form of line crossing, where one enable and one object type cover all the
// lines. A set reads the common keys, converts each line's canvas text to pixels, stores the
// action dialog under event 4 and then sends the record to the camera. A get sends the channel,
// and the callback converts the returned pixels back to canvas texts using the picture size in the
// camera's record.
static const int vca_event_line_crossing = 4;

static constexpr record_field<vca_line_req> vca_line_set_fields[] = {
    RECORD_INT(vca_line_req, "chnid", chnid),
    RECORD_INT(vca_line_req, "enable", enable),
    RECORD_INT(vca_line_req, "objtype", objtype),
    RECORD_TEXT(vca_line_req, "copyChn", copyChn),
};

// chnid and copyChn are set keys only and do not come back in the reply.
static constexpr record_field<vca_line_req> vca_line_get_fields[] = {
    RECORD_INT(vca_line_req, "enable", enable),
    RECORD_INT(vca_line_req, "width", width),
    RECORD_INT(vca_line_req, "height", height),
    RECORD_INT(vca_line_req, "objtype", objtype),
};

int on_get_vca_line(char *arg)
{
    return vca_ask_channel(arg, REQ_GET_VCA_LINE);
}

// The picture size of the body serves the conversion only: the record's
// stays 0, as the camera fills it.
int on_set_vca_line(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_TEXT_ERROR))
        return -1;
    vca_line_req req;
    memset(&req, 0, sizeof req);
    if (!record_take(body.get(), vca_line_set_fields, req, RECORD_CLEAR_ABSENT)) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    const int width = cgi_json_member_int(body.get(), "width");
    const int height = cgi_json_member_int(body.get(), "height");
    json_object *lines = cgi_json_member(body.get(), "line");
    // All lines are read before the dialog is stored, so a refused text in the last one still
    // changes nothing.
    for (size_t i = 0; i < VCA_LINES; ++i) {
        json_object *element = cgi_json_element(lines, i);
        json_object *position = cgi_json_member(element, "position");
        if (cgi_json_text_refused(position)) {
            page_answer_write(PAGE_TEXT_ERROR);
            return -1;
        }
        int p[4];
        // Reads at most 31 characters, which is room enough for four numbers of four digits and
        // three separators (19).
        vca_parse_position(cgi_json_text(position), VCA_LINE_SET_POSITION_TEXT, true, width, height, p);
        vca_line &line = req.line[i];
        // Coordinates sent to the camera start at 1: a point on the left or top edge of the canvas
        // converts to 0 and is raised.
        line.x1 = std::max(p[0], 1);
        line.y1 = std::max(p[1], 1);
        line.x2 = std::max(p[2], 1);
        line.y2 = std::max(p[3], 1);
        line.direction = cgi_json_member_int(element, "direction");
    }
    // A count of 0 passes, so a body without a dialog still sets the lines. Only a failed store
    // keeps the record from the camera.
    if (save_smart_event_dialog_data(vca_event_line_crossing, cgi_json_member(body.get(), "dialog"),
                                     get_channel_mask(req.copyChn)) < 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    page_exchange(on_video_ipc_callback, REQ_SET_VCA_LINE, &req, sizeof req, PAGE_TEXT_ERROR);
    return 0;
}

// Positions as converted, not clamped.
void on_get_vca_line_cb(int count, const void *payload)
{
    // INT_MIN turns off the lower bound used in the set. At a width of 1920, pixel 960 comes back
    // as 230, and pixel 1, raised from 0 by the set, comes back as 0.
    page_print_record<vca_line_req>(count, payload, [](const vca_line_req &r) {
        JsonPtr o(json_object_new_object());
        json_object *lines = json_object_new_array();
        for (const vca_line &line : r.line) {
            json_object *l = json_object_new_object();
            cgi_json_add_int(l, "direction", line.direction);
            cgi_json_add_text(l, "position",
                              vca_canvas_position(r.width, r.height, line.x1, line.y1, line.x2, line.y2,
                                                  INT_MIN));
            json_object_array_add(lines, l);
        }
        json_object_object_add(o.get(), "line", lines);
        // Added after "line", so the reply lists the lines first and the scalar fields behind
        // them.
        record_print(o.get(), vca_line_get_fields, r);
        reply_json(o.get());
    });
}
