// Line crossing and the general VCA settings in the second form of newer
// cameras: per-line enable and object type with optional polyline
// segments, and up to eight object-size boxes (in pixels, unconverted).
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

// Reads and sets line crossing and the object-size boxes of the second form. A set builds a zeroed
// record from the JSON body, converts line positions from the canvas to pixels and sends the
// record to the camera; a get sends the channel, and its callback turns the returned record back
// into JSON. Setting the lines also stores the action dialog, under event 4, after the lines are
// read and before the record is sent. The settings have no dialog, and one table of box arrays
// serves both their directions.
static const int line2_event_line_crossing = 4;
// lineType of lines that carry segments.
static const int vca_line_type_segments = 2;

// Width and height have no row here: the set reads them apart as local values, so they stay 0 in
// the record sent. The nested "line" array is walked by hand.
static constexpr record_field<vca_line2_req> vca_line2_set_fields[] = {
    RECORD_INT(vca_line2_req, "chnid", chnid),
    RECORD_INT(vca_line2_req, "sensitivity", sensitivity),
    RECORD_INT(vca_line2_req, "lineType", lineType),
    RECORD_INT(vca_line2_req, "lineScene", lineScene),
    RECORD_TEXT(vca_line2_req, "copyChn", copyChn),
};

// Width and height come back from the camera here, and the callback needs them to place the lines
// on the canvas.
static constexpr record_field<vca_line2_req> vca_line2_get_fields[] = {
    RECORD_INT(vca_line2_req, "chnid", chnid),
    RECORD_INT(vca_line2_req, "width", width),
    RECORD_INT(vca_line2_req, "height", height),
    RECORD_INT(vca_line2_req, "sensitivity", sensitivity),
};

// Used by both the set and the reply, so here width and height do go to the camera. chnid and
// copyChn are taken by hand in the set, which keeps them out of the reply.
static constexpr record_field<vca_settings2_req> vca_settings2_fields[] = {
    RECORD_INT(vca_settings2_req, "fps", fps),
    RECORD_INT(vca_settings2_req, "mode", mode),
    RECORD_INT(vca_settings2_req, "installation", installation),
    RECORD_INT(vca_settings2_req, "analysis", analysis),
    RECORD_INT(vca_settings2_req, "width", width),
    RECORD_INT(vca_settings2_req, "height", height),
};

namespace {
// The box arrays of the settings, by their keys.
struct box_array {
    const char *key;
    // Pointer to one array of the record, holding a single property for all the boxes. The JSON
    // has it the other way round, one object per box, and this pointer lets a loop translate
    // between the two.
    int32_t (vca_settings2_req::*member)[VCA_SETTINGS2_BOXES];
};
} // namespace

// The set and the get callback both loop over this table, so a key added here is read and reported
// alike.
static const box_array vca_settings2_boxes[] = {
    {"minStartX", &vca_settings2_req::minStartX}, {"minStartY", &vca_settings2_req::minStartY},
    {"minWidth", &vca_settings2_req::minWidth},   {"minHeight", &vca_settings2_req::minHeight},
    {"maxStartX", &vca_settings2_req::maxStartX}, {"maxStartY", &vca_settings2_req::maxStartY},
    {"maxWidth", &vca_settings2_req::maxWidth},   {"maxHeight", &vca_settings2_req::maxHeight},
};

// The canvas position of `element` in pixels, each number at least 1; false
// when its text is refused.
static bool take_points(json_object *element, int width, int height, int32_t *x1, int32_t *y1, int32_t *x2,
                        int32_t *y2)
{
    // The refusal test comes before the conversion, so on false the four outputs are not written.
    json_object *position = cgi_json_member(element, "position");
    if (cgi_json_text_refused(position))
        return false;
    // On a 1920 x 1080 picture "230;130;460;0" converts to 960, 540, 1920 and 0. The last is then
    // raised to 1, because 0 is not passed on as a coordinate.
    int p[4];
    parse_line_position(width, height, cgi_json_text(position), p);
    *x1 = std::max(p[0], 1);
    *y1 = std::max(p[1], 1);
    *x2 = std::max(p[2], 1);
    *y2 = std::max(p[3], 1);
    return true;
}

// Does not use vca_ask_channel because the key here is "chnid", not "channel". A body that does
// not parse gets the JSON error too, where vca_ask_channel stays silent.
int on_get_ipc_vca_line2(char *arg)
{
    JsonPtr body;
    int32_t channel;
    if (!page_body_int_or_reply(arg, body, video_channel_member("chnid"), &channel,
                                PAGE_JSON_ERROR))
        return -1;
    page_exchange(on_video_ipc_callback, REQ_GET_VCA_LINE2, &channel, sizeof channel, PAGE_JSON_ERROR);
    return 0;
}

// The body's picture size serves the conversion only. Any "chnid" goes to
// the camera, whose reply decides.
int on_set_ipc_vca_line2(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_TEXT_ERROR))
        return -1;
    // Cleared because the whole struct is sent as bytes: segments that are not read below, and the
    // picture size, must go out as 0.
    vca_line2_req req;
    memset(&req, 0, sizeof req);
    if (!record_take(body.get(), vca_line2_set_fields, req, RECORD_CLEAR_ABSENT)) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    // A width of 0 converts every x to 0, which take_points then raises to 1; a height of 0 does
    // the same to every y.
    const int width = cgi_json_member_int(body.get(), "width");
    const int height = cgi_json_member_int(body.get(), "height");
    json_object *lines = cgi_json_member(body.get(), "line");
    // Runs over the record's lines whatever the length of the "line" array, so extra elements are
    // ignored.
    for (size_t i = 0; i < VCA_LINES; ++i) {
        json_object *element = cgi_json_element(lines, i);
        vca_line2 &line = req.line[i];
        // Returning here leaves the stored actions as they were, since the dialog is not handled
        // until all lines are read.
        if (!take_points(element, width, height, &line.x1, &line.y1, &line.x2, &line.y2)) {
            page_answer_write(PAGE_TEXT_ERROR);
            return -1;
        }
        line.direction = cgi_json_member_int(element, "direction");
        line.enable = cgi_json_member_int(element, "enable");
        line.objtype = cgi_json_member_int(element, "objtype");
        json_object *segments = cgi_json_member(element, "line");
        // Segments count only for lineType 2. For other types, or without an inner "line" array,
        // the segments keep their zeros while the line's own points and flags are still sent.
        if (req.lineType != vca_line_type_segments || !segments)
            continue;
        for (size_t s = 0; s < VCA_LINE2_SEGMENTS; ++s) {
            json_object *seg_element = cgi_json_element(segments, s);
            vca_line2_segment &seg = line.segment[s];
            // Segments use the same canvas conversion and lower bound of 1 as the line itself, so
            // both are in the same pixel units.
            if (!take_points(seg_element, width, height, &seg.x1, &seg.y1, &seg.x2, &seg.y2)) {
                page_answer_write(PAGE_TEXT_ERROR);
                return -1;
            }
            seg.direction = cgi_json_member_int(seg_element, "direction");
        }
    }
    // The lines are read before the dialog is stored.
    if (save_smart_event_dialog_data(line2_event_line_crossing, cgi_json_member(body.get(), "dialog"),
                                     get_channel_mask(req.copyChn)) < 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    page_exchange(on_video_ipc_callback, REQ_SET_VCA_LINE2, &req, sizeof req, PAGE_TEXT_ERROR);
    return 0;
}

// The get takes the channel from "channel", while the set below reads "chnid".
int on_get_ipc_vca_settings2(char *arg)
{
    return vca_ask_channel(arg, REQ_GET_VCA_SETTINGS2);
}

// A bad body gets no reply, a silent camera the JSON error.
int on_set_ipc_vca_settings2(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    vca_settings2_req req;
    memset(&req, 0, sizeof req);
    req.chnid = cgi_json_member_int(body.get(), "chnid");
    if (!record_take(body.get(), vca_settings2_fields, req, RECORD_CLEAR_ABSENT) ||
        on_cgi_get_string_from_json(body.get(), "copyChn", req.copyChn, sizeof req.copyChn) == CGI_TEXT_REFUSED)
        return -1;
    // "position" is an array of boxes here, not a text as in the line pages, and its numbers are
    // stored without any canvas conversion.
    json_object *boxes = cgi_json_member(body.get(), "position");
    for (size_t e = 0; e < VCA_SETTINGS2_BOXES; ++e) {
        json_object *box = cgi_json_element(boxes, e);
        // Spreads one JSON box over the eight arrays: "minWidth" of box 2 goes to req.minWidth[2].
        // The parentheses are needed because indexing binds tighter than the member pointer.
        for (const box_array &b : vca_settings2_boxes)
            (req.*b.member)[e] = cgi_json_member_int(box, b.key);
    }
    page_exchange(on_video_ipc_callback, REQ_SET_VCA_SETTINGS2, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// Positions as converted, not clamped; segments, lineType, lineScene and
// copyChn are not reported.
void on_get_ipc_vca_line2_cb(int count, const void *payload)
{
    page_print_record<vca_line2_req>(count, payload, [](const vca_line2_req &r) {
        // Only the outer object needs an owner. Adding a line to the array, and the array to this
        // object, hands over their references, so neither may be released separately.
        JsonPtr o(json_object_new_object());
        record_print(o.get(), vca_line2_get_fields, r);
        json_object *lines = json_object_new_array();
        for (const vca_line2 &line : r.line) {
            json_object *l = json_object_new_object();
            cgi_json_add_int(l, "enable", line.enable);
            cgi_json_add_int(l, "objtype", line.objtype);
            cgi_json_add_int(l, "direction", line.direction);
            cgi_json_add_text(l, "position",
                              vca_canvas_position(r.width, r.height, line.x1, line.y1, line.x2, line.y2,
                                                  INT_MIN));
            json_object_array_add(lines, l);
        }
        json_object_object_add(o.get(), "line", lines);
        reply_json(o.get());
    });
}

// The page's name for the shared printer of a set's result.
void on_set_ipc_vca_line2_cb(int count, const void *payload)
{
    on_vca_set_result_cb(count, payload);
}

// The boxes as stored, each entry repeating the picture's size.
void on_get_ipc_vca_settings2_cb(int count, const void *payload)
{
    page_print_record<vca_settings2_req>(count, payload, [](const vca_settings2_req &r) {
        JsonPtr o(json_object_new_object());
        record_print(o.get(), vca_settings2_fields, r);
        json_object *boxes = json_object_new_array();
        for (size_t e = 0; e < VCA_SETTINGS2_BOXES; ++e) {
            json_object *box = json_object_new_object();
            // The reverse of the loop in the set: entry e of each array is gathered into box e,
            // under the same keys.
            for (const box_array &b : vca_settings2_boxes)
                cgi_json_add_int(box, b.key, (r.*b.member)[e]);
            cgi_json_add_int(box, "width", r.width);
            cgi_json_add_int(box, "height", r.height);
            json_object_array_add(boxes, box);
        }
        json_object_object_add(o.get(), "position", boxes);
        reply_json(o.get());
    });
}

// The page's name for the shared printer of a set's result.
void on_set_ipc_vca_settings2_cb(int count, const void *payload)
{
    on_vca_set_result_cb(count, payload);
}
