// The detection settings of the smart events that share the event form
// (region entrance and exit, advanced motion, tamper, loitering, human
// detection) and of object left / removed: read from and set on the camera
// through the core daemon; a set stores its action dialog first.
#include "vca.h"
#include "video.h"

#include "json_owner.h"
#include "kxbase.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <cstring>

namespace {

// Smart-event indexes of the dialogs these pages store.
const int kEventRegionEntrance = 0;
const int kEventRegionExit = 1;
const int kEventAdvancedMotion = 2;
const int kEventTamper = 3;
const int kEventLoitering = 5;
const int kEventHuman = 6;
const int kEventLeftRemove = 8;

// The keys every set takes besides its page's own.
constexpr record_field<vca_event_req> kEventSetFields[] = {
    RECORD_INT(vca_event_req, "chnid", chnid),
    RECORD_TEXT(vca_event_req, "copyChn", copyChn),
};

// Each page's keys, in the order of its get reply; the set takes the same.
constexpr record_field<vca_event_req> kRegionFields[] = {
    RECORD_TEXT(vca_event_req, "region", region),
    RECORD_INT(vca_event_req, "enable", enable),
    RECORD_INT(vca_event_req, "sensitivity", sensitivity),
    RECORD_INT(vca_event_req, "objtype", objtype),
    RECORD_TEXT(vca_event_req, "polygonX", polygonX),
    RECORD_TEXT(vca_event_req, "polygonY", polygonY),
};

constexpr record_field<vca_event_req> kMotionFields[] = {
    RECORD_TEXT(vca_event_req, "region", region),
    RECORD_INT(vca_event_req, "enable", enable),
    RECORD_INT(vca_event_req, "sensitivity", sensitivity),
    RECORD_INT(vca_event_req, "ignore_time", ignore_time),
    RECORD_INT(vca_event_req, "objtype", objtype),
    RECORD_TEXT(vca_event_req, "polygonX", polygonX),
    RECORD_TEXT(vca_event_req, "polygonY", polygonY),
};

constexpr record_field<vca_event_req> kTamperFields[] = {
    RECORD_INT(vca_event_req, "enable", enable),
    RECORD_INT(vca_event_req, "sensitivity", sensitivity),
};

constexpr record_field<vca_event_req> kLoiteringFields[] = {
    RECORD_TEXT(vca_event_req, "region", region),
    RECORD_INT(vca_event_req, "enable", enable),
    RECORD_INT(vca_event_req, "time", time),
    RECORD_INT(vca_event_req, "size", size),
    RECORD_INT(vca_event_req, "objtype", objtype),
    RECORD_TEXT(vca_event_req, "polygonX", polygonX),
    RECORD_TEXT(vca_event_req, "polygonY", polygonY),
};

constexpr record_field<vca_event_req> kHumanFields[] = {
    RECORD_INT(vca_event_req, "enable", enable),
    RECORD_INT(vca_event_req, "tracks", tracks),
};

constexpr record_field<vca_leftremove_req> kLeftRemoveSetFields[] = {
    RECORD_INT(vca_leftremove_req, "chnid", chnid),
    RECORD_TEXT(vca_leftremove_req, "copyChn", copyChn),
};

constexpr record_field<vca_leftremove_req> kLeftRemoveFields[] = {
    RECORD_TEXT(vca_leftremove_req, "region", region),
    RECORD_INT(vca_leftremove_req, "left_enable", left_enable),
    RECORD_INT(vca_leftremove_req, "remove_enable", remove_enable),
    RECORD_INT(vca_leftremove_req, "min_time", min_time),
    RECORD_INT(vca_leftremove_req, "sensitivity", sensitivity),
    RECORD_TEXT(vca_leftremove_req, "polygonX", polygonX),
    RECORD_TEXT(vca_leftremove_req, "polygonY", polygonY),
};

// One set page of the event form.
struct event_page {
    const record_field<vca_event_req> *rows;
    size_t count;
    bool blocks;   // the page carries region blocks
};

template <size_t N>
constexpr event_page page_of(const record_field<vca_event_req> (&rows)[N], bool blocks)
{
    return {rows, N, blocks};
}

// The blocks of "regionInfo" into a record of either form: `flags` takes
// an element's own keys into its block.
template <typename Req, typename Flags>
void set_region_blocks(json_object *body, Req *req, Flags flags)
{
    req->regionType = cgi_json_member_int(body, "regionType");
    req->regionScene = cgi_json_member_int(body, "regionScene");
    json_object *info = cgi_json_member(body, "regionInfo");
    if (req->regionType == 0 || !info)
        return;
    for (size_t b = 0; b < VCA_REGION_BLOCKS; ++b) {
        json_object *element = cgi_json_element(info, b);
        auto &block = req->block[b];
        flags(element, block);
        json_object *region = cgi_json_member(element, "region");
        if (!region)
            continue;
        for (size_t p = 0; p < VCA_BLOCK_POLYGONS; ++p) {
            json_object *polygon = cgi_json_element(region, p);
            on_cgi_get_string_from_json(polygon, "polygonX", block.polygon[p].polygonX,
                                        sizeof block.polygon[p].polygonX);
            on_cgi_get_string_from_json(polygon, "polygonY", block.polygon[p].polygonY,
                                        sizeof block.polygon[p].polygonY);
            // One polygon per block for type 1 (and for none, which has no blocks).
            if (static_cast<uint32_t>(req->regionType) < 2)
                break;
        }
    }
}

// A get of the event form: "channel" 0-63 of a JSON body, as an int.
int get_vca_event(char *arg, int code)
{
    JsonPtr body;
    int32_t channel;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) ||
        !page_int_or_reply(body.get(), video_channel_member("channel"), &channel, PAGE_JSON_ERROR))
        return -1;
    page_exchange(on_video_ipc_callback, code, &channel, sizeof channel, PAGE_JSON_ERROR);
    return 0;
}

// A set of the event form: the record from the body, the dialog stored as
// smart event `event`, then the record sent with `code`.
int set_vca_event(char *arg, const event_page &page, int event, int code)
{
    JsonPtr body(get_request_tokener_json_object(arg));
    if (!body) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    vca_event_req req;
    memset(&req, 0, sizeof req);
    record_take(body.get(), kEventSetFields, req, RECORD_CLEAR_ABSENT);
    record_take_rows(body.get(), page.rows, page.count, &req, RECORD_CLEAR_ABSENT);
    if (page.blocks)
        cgi_set_vca_common_info(body.get(), &req);
    save_smart_event_dialog_data(event, cgi_json_member(body.get(), "dialog"),
                                 get_channel_mask(req.copyChn));
    page_exchange(on_video_ipc_callback, code, &req, sizeof req, PAGE_TEXT_ERROR);
    return 0;
}

template <size_t N>
void print_vca_event(int count, const void *payload, const record_field<vca_event_req> (&rows)[N])
{
    page_print_record<vca_event_req>(count, payload, [&rows](const vca_event_req &r) {
        page_reply_record(rows, r);
    });
}

// "type" 0 is region entrance, any other value region exit.
bool is_region_exit(char *arg)
{
    JsonPtr body(get_request_tokener_json_object(arg));
    return cgi_json_member_int(body.get(), "type") != 0;
}

} // namespace

void cgi_set_vca_common_info(json_object *body, vca_event_req *req)
{
    set_region_blocks(body, req, [](json_object *element, vca_region_block &block) {
        block.enable = cgi_json_member_int(element, "enable");
        block.objType = cgi_json_member_int(element, "objType");
        block.time = cgi_json_member_int(element, "time");
    });
}

void cgi_set_left_remove_info(json_object *body, vca_leftremove_req *req)
{
    set_region_blocks(body, req, [](json_object *element, vca_leftremove_block &block) {
        block.leftEnable = cgi_json_member_int(element, "leftEnable");
        block.removeEnable = cgi_json_member_int(element, "removeEnable");
    });
}

int on_get_vca_region(char *arg)
{
    return get_vca_event(arg, is_region_exit(arg) ? REQ_GET_VCA_REGION_EXIT : REQ_GET_VCA_REGION_ENTRANCE);
}

// The dialog is stored under the event the request addresses.
int on_set_vca_region(char *arg)
{
    const bool exit = is_region_exit(arg);
    return set_vca_event(arg, page_of(kRegionFields, true), exit ? kEventRegionExit : kEventRegionEntrance,
                         exit ? REQ_SET_VCA_REGION_EXIT : REQ_SET_VCA_REGION_ENTRANCE);
}

int on_get_vca_motion(char *arg)
{
    return get_vca_event(arg, REQ_GET_VCA_MOTION);
}

int on_set_vca_motion(char *arg)
{
    return set_vca_event(arg, page_of(kMotionFields, true), kEventAdvancedMotion, REQ_SET_VCA_MOTION);
}

int on_get_vca_tamper(char *arg)
{
    return get_vca_event(arg, REQ_GET_VCA_TAMPER);
}

int on_set_vca_tamper(char *arg)
{
    return set_vca_event(arg, page_of(kTamperFields, false), kEventTamper, REQ_SET_VCA_TAMPER);
}

int on_get_vca_loitering(char *arg)
{
    return get_vca_event(arg, REQ_GET_VCA_LOITERING);
}

int on_set_vca_loitering(char *arg)
{
    return set_vca_event(arg, page_of(kLoiteringFields, true), kEventLoitering, REQ_SET_VCA_LOITERING);
}

int on_get_vca_human(char *arg)
{
    return get_vca_event(arg, REQ_GET_VCA_HUMAN);
}

int on_set_vca_human(char *arg)
{
    return set_vca_event(arg, page_of(kHumanFields, false), kEventHuman, REQ_SET_VCA_HUMAN);
}

int on_get_vca_leftremove(char *arg)
{
    return get_vca_event(arg, REQ_GET_VCA_LEFTREMOVE);
}

// A bad body gets no reply here, a silent camera the JSON error.
int on_set_vca_leftremove(char *arg)
{
    JsonPtr body(get_request_tokener_json_object(arg));
    if (!body)
        return -1;
    vca_leftremove_req req;
    memset(&req, 0, sizeof req);
    record_take(body.get(), kLeftRemoveSetFields, req, RECORD_CLEAR_ABSENT);
    record_take(body.get(), kLeftRemoveFields, req, RECORD_CLEAR_ABSENT);
    cgi_set_left_remove_info(body.get(), &req);
    save_smart_event_dialog_data(kEventLeftRemove, cgi_json_member(body.get(), "dialog"),
                                 get_channel_mask(req.copyChn));
    page_exchange(on_video_ipc_callback, REQ_SET_VCA_LEFTREMOVE, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

void on_get_vca_region_cb(int count, const void *payload)
{
    print_vca_event(count, payload, kRegionFields);
}

void on_get_vca_motion_cb(int count, const void *payload)
{
    print_vca_event(count, payload, kMotionFields);
}

void on_get_vca_tamper_cb(int count, const void *payload)
{
    print_vca_event(count, payload, kTamperFields);
}

void on_get_vca_loitering_cb(int count, const void *payload)
{
    print_vca_event(count, payload, kLoiteringFields);
}

void on_get_vca_human_cb(int count, const void *payload)
{
    print_vca_event(count, payload, kHumanFields);
}

void on_get_vca_leftremove_cb(int count, const void *payload)
{
    page_print_record<vca_leftremove_req>(count, payload, [](const vca_leftremove_req &r) {
        page_reply_record(kLeftRemoveFields, r);
    });
}

void on_vca_set_result_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload,
                               [](int32_t result) { reply_text(result == 0 ? "OK" : "FAILED"); });
}
