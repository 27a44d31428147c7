// Privacy masks: the stored areas of each channel, and the masks a camera
// keeps, read and changed through the core daemon.
#include "video.h"

#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "req_codes.h"
#include "video_records.h"

#include <cstring>
#include <string>
#include <vector>

// The page draws the camera's areas on a canvas of this size.
static const int mask_canvas_width = 460;
// A stored area brings its own canvas size, while camera_area_json gives each camera area this
// fixed one.
static const int mask_canvas_height = 260;

// The keys a stored and a camera area share, in the order both print them:
// the area, drawn on a canvas of `width` x `height`, and its colour.
template <typename Area>
static json_object *area_json(const Area &a, int width, int height)
{
    // The caller owns the returned object and must add it to an array or object that will free it.
    // The size is a parameter because the two kinds of area get it from different places.
    json_object *o = json_object_new_object();
    cgi_json_add_int(o, "area_id", a.area_id);
    cgi_json_add_int(o, "enable", a.enable);
    cgi_json_add_int(o, "start_x", a.start_x);
    cgi_json_add_int(o, "start_y", a.start_y);
    cgi_json_add_int(o, "area_width", a.area_width);
    cgi_json_add_int(o, "area_height", a.area_height);
    cgi_json_add_int(o, "width", width);
    cgi_json_add_int(o, "height", height);
    cgi_json_add_int(o, "fill_color", a.fill_color);
    return o;
}

static json_object *stored_areas_json(const privacy_mask &rec)
{
    json_object *areas = json_object_new_array();
    // Each slot of the record is printed, enabled or not, so a channel's list has the same length
    // whatever is in use.
    for (const privacy_mask_area &a : rec.area)
        json_object_array_add(areas, area_json(a, a.width, a.height));
    return areas;
}

// False when the name is refused.
static bool take_camera_area(json_object *src, ipc_privacy_mask_area &a)
{
    // The numbers are taken as the body gives them; only the name can make the area fail.
    a.area_id = cgi_json_member_int(src, "area_id");
    a.enable = cgi_json_member_int(src, "enable");
    a.start_x = cgi_json_member_int(src, "start_x");
    a.start_y = cgi_json_member_int(src, "start_y");
    a.area_width = cgi_json_member_int(src, "area_width");
    a.area_height = cgi_json_member_int(src, "area_height");
    a.fill_color = cgi_json_member_int(src, "fill_color");
    a.ratio = cgi_json_member_int(src, "ratio");
    return on_cgi_get_string_from_json(src, "name", a.name, sizeof a.name) != CGI_TEXT_REFUSED;
}

// A text field of a camera reply, which need not be terminated.
static std::string mask_field_text(const char *field, size_t size)
{
    // strnlen stops at the field's size. In a field of 8 bytes, "abc" and a zero byte give 3
    // characters, and 8 characters without a zero byte give all 8.
    return std::string(field, strnlen(field, size));
}

static json_object *camera_area_json(const ipc_privacy_mask_area &a)
{
    json_object *o = area_json(a, mask_canvas_width, mask_canvas_height);
    // The four numbers printed by area_json go out a second time under these keys: start_x 100
    // with area_width 50 gives "left" 100 and "right" 50.
    cgi_json_add_int(o, "left", a.start_x);
    cgi_json_add_int(o, "top", a.start_y);
    cgi_json_add_int(o, "right", a.area_width);
    cgi_json_add_int(o, "bottom", a.area_height);
    cgi_json_add_int(o, "ratio", a.ratio);
    cgi_json_add_text(o, "name", mask_field_text(a.name, sizeof a.name));
    return o;
}

static json_object *camera_mask_json(const ipc_privacy_mask_reply &r)
{
    json_object *o = json_object_new_object();
    cgi_json_add_int(o, "id", r.id);
    cgi_json_add_int(o, "num", r.num);
    cgi_json_add_int(o, "maxPtzZoomRatio", r.maxPtzZoomRatio);
    cgi_json_add_int(o, "areaEnable", r.areaEnable);
    cgi_json_add_int(o, "enable", r.enable);
    cgi_json_add_text(o, "sdkversion", mask_field_text(r.sdkversion, sizeof r.sdkversion));
    cgi_json_add_int(o, "cgiSdkFlag", r.cgiSdkFlag);
    cgi_json_add_text(o, "colorList", mask_field_text(r.colorList, sizeof r.colorList));
    cgi_json_add_int(o, "mosaicSupport", r.mosaicSupport);
    cgi_json_add_int(o, "mosaicNum", r.mosaicNum);
    cgi_json_add_int(o, "colorSupport", r.colorSupport);
    cgi_json_add_int(o, "maxMaskSum", r.maxMaskSum);
    json_object *areas = json_object_new_array();
    // The length comes from the camera's own maxMaskSum, not from "num". The second test keeps the
    // loop inside the array when the camera reports more than the record holds; zero or a negative
    // number gives an empty list.
    for (int k = 0; k < r.maxMaskSum && k < IPC_PRIVACY_MASK_AREAS; ++k)
        json_object_array_add(areas, camera_area_json(r.area[k]));
    json_object_object_add(o, "area", areas);
    return o;
}

// Only the presence of the keys is tested; the contents of "area" are read later, one element at a
// time, by take_camera_area.
int check_privacy_mask_info(json_object *body)
{
    return video_has_keys(body, {"cnt", "area", "chnid"}) ? 0 : -1;
}

int on_get_privacy_masks(char *)
{
    std::vector<privacy_mask> list(PRIVACY_MASK_CHANNELS);
    // Slots without a stored row keep the id -1.
    for (privacy_mask &m : list) {
        // The order matters: memset would turn the -1 back into 0, which is the id of a real
        // channel.
        memset(&m, 0, sizeof m);
        m.id = -1;
    }
    // Goes in as the room in the list and afterwards limits the loop over it.
    int count = PRIVACY_MASK_CHANNELS;
    if (!page_stored_or_reply(read_privacy_masks(KXDB_PATH, list.data(), &count), PAGE_NO_ANSWER))
        return -1;
    JsonPtr out(json_object_new_array());
    // The second test keeps the index inside the list whatever count the read leaves.
    for (int i = 0; i < count && i < PRIVACY_MASK_CHANNELS; ++i) {
        const privacy_mask &m = list[static_cast<size_t>(i)];
        if (m.id < 0)
            continue;
        json_object *o = json_object_new_object();
        cgi_json_add_int(o, "id", m.id);
        json_object_object_add(o, "area", stored_areas_json(m));
        json_object_array_add(out.get(), o);
    }
    reply_json(out.get());
    return 0;
}

int on_set_privacy_mask(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || check_privacy_mask_info(body.get()) != 0)
        return -1;
    json_object *b = body.get();
    // Cleared first, so area slots the body does not fill are sent as zeros.
    privacy_mask_req req;
    memset(&req, 0, sizeof req);
    req.enable = cgi_json_member_int(b, "enable");
    req.cgiSdkFlag = cgi_json_member_int(b, "cgiSdkFlag");
    req.num = cgi_json_member_int(b, "num");
    req.areaMaskEnable = cgi_json_member_int(b, "areaMaskEnable");
    req.mosaicSupport = cgi_json_member_int(b, "mosaicSupport");
    req.mosaicNum = cgi_json_member_int(b, "mosaicNum");
    req.delMask = static_cast<int64_t>(cgi_json_member_int(b, "delMask"));

    // The list holds the areas of both counts together: num 3 and mosaicNum 2 read 5 elements. The
    // sum is made in long long because two large ints could overflow an int. It is then held
    // between 0 and the size of req.area, so -4 and 1 read none.
    long long areas = static_cast<long long>(req.num) + req.mosaicNum;
    if (areas < 0)
        areas = 0;
    if (areas > IPC_PRIVACY_MASK_AREAS)
        areas = IPC_PRIVACY_MASK_AREAS;
    json_object *list = cgi_json_member(b, "area");
    // An element that is missing leaves its slot zero and does not end the loop. A refused name
    // returns before the notification, so the camera never gets half a list.
    for (size_t k = 0; k < static_cast<size_t>(areas); ++k)
        if (json_object *a = cgi_json_element(list, k))
            if (!take_camera_area(a, req.area[k]))
                return -1;

    // The map holds the characters '0' and '1', not the numbers, with one character per channel.
    // Targets 0 and 3 give "1001" followed by '0' up to the end, and no terminator is added.
    memset(req.channels, '0', sizeof req.channels);
    for (int n : video_target_ids(b, "cnt", "chnid", PRIVACY_MASK_CHANNELS))
        req.channels[n] = '1';
    // The page gets its answer right after this; "ok" means that the request was handed on, not
    // that a camera applied it.
    page_notify(on_video_ipc_callback, REQ_SET_PRIVACY_MASK, &req, sizeof req);
    reply_ok();
    return 0;
}

// The records are gathered into one array, so the page gets an array for a single record too.
void on_get_ipc_privacy_mask_cb(int count, const void *payload)
{
    page_print_records<ipc_privacy_mask_reply>(count, payload,
                                               [](const std::vector<ipc_privacy_mask_reply> &records) {
        JsonPtr out(json_object_new_array());
        for (const ipc_privacy_mask_reply &r : records)
            json_object_array_add(out.get(), camera_mask_json(r));
        reply_json(out.get());
    });
}

// Only asks for the masks; turning the records of a reply into JSON is the work of
// on_get_ipc_privacy_mask_cb.
int on_get_privacy_mask_ovf(char *arg)
{
    return video_ask_member(arg, "id", REQ_GET_IPC_PRIVACY_MASK, PAGE_TEXT_ERROR);
}

// The payload is one bare 32-bit number, printed under the key "result".
void on_get_ipc_model_type_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t type) { reply_int("result", type); });
}

int on_get_ipc_model_type(char *arg)
{
    return video_ask_member(arg, "id", REQ_GET_IPC_MODEL_TYPE, PAGE_TEXT_ERROR);
}

// The mask a delete names: "chan_id" 0-63 and "area_id" 0-24 (each 0 when
// absent). 25 area numbers: the camera's list, not the stored record's 24.
static constexpr page_int_rule mask_delete_channel =
    page_member_index("chan_id", PAGE_INT_OR_ZERO, PRIVACY_MASK_CHANNELS);
static constexpr page_int_rule mask_delete_area = {"area_id", PAGE_INT_OR_ZERO, 0, 24};

int on_delete_privacy_mask(char *arg)
{
    JsonPtr body;
    privacy_mask_del_req req = {0, 0};
    // Each helper writes the answer for its own failure, so nothing more is written before the
    // return. The request goes out only when the body, the channel and the area have all passed.
    if (!page_body_or_reply(arg, body, PAGE_JSON_ERROR) ||
        !page_int_or_reply(body.get(), mask_delete_channel, &req.chan_id, PAGE_JSON_ERROR) ||
        !page_int_or_reply(body.get(), mask_delete_area, &req.area_id, PAGE_JSON_ERROR))
        return -1;
    page_notify(on_video_ipc_callback, REQ_DEL_PRIVACY_MASK, &req, sizeof req);
    reply_ok();
    return 0;
}
