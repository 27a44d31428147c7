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

// Smart-event indexes of the dialogs these pages store.
static const int vca_event_region_entrance = 0;
static const int vca_event_region_exit = 1;
static const int vca_event_advanced_motion = 2;
static const int vca_event_tamper = 3;
// Index 4 is left out of this list because line crossing stores its dialog from its own pages.
static const int vca_event_loitering = 5;
static const int vca_event_human = 6;
static const int vca_event_left_remove = 8;

// The keys every set takes besides its page's own.
static constexpr record_field<vca_event_req> vca_event_set_fields[] = {
    RECORD_INT(vca_event_req, "chnid", chnid),
    RECORD_TEXT(vca_event_req, "copyChn", copyChn),
};

// Each page's keys, in the order of its get reply; the set takes the same.
static constexpr record_field<vca_event_req> vca_region_fields[] = {
    RECORD_TEXT(vca_event_req, "region", region),
    RECORD_INT(vca_event_req, "enable", enable),
    RECORD_INT(vca_event_req, "sensitivity", sensitivity),
    RECORD_INT(vca_event_req, "objtype", objtype),
    RECORD_TEXT(vca_event_req, "polygonX", polygonX),
    RECORD_TEXT(vca_event_req, "polygonY", polygonY),
};

// This is the one table of the event form that carries ignore_time. In a set of the other pages
// the field goes to the camera as the 0 left by the memset.
static constexpr record_field<vca_event_req> vca_motion_fields[] = {
    RECORD_TEXT(vca_event_req, "region", region),
    RECORD_INT(vca_event_req, "enable", enable),
    RECORD_INT(vca_event_req, "sensitivity", sensitivity),
    RECORD_INT(vca_event_req, "ignore_time", ignore_time),
    RECORD_INT(vca_event_req, "objtype", objtype),
    RECORD_TEXT(vca_event_req, "polygonX", polygonX),
    RECORD_TEXT(vca_event_req, "polygonY", polygonY),
};

// Without rows for region, objtype or the polygons, a tamper set sends those fields as zeros. Its
// page also passes no region blocks.
static constexpr record_field<vca_event_req> vca_tamper_fields[] = {
    RECORD_INT(vca_event_req, "enable", enable),
    RECORD_INT(vca_event_req, "sensitivity", sensitivity),
};

// `time` here is the record's own field. The `time` inside a region block is a different one,
// filled by cgi_set_vca_common_info from the elements of "regionInfo".
static constexpr record_field<vca_event_req> vca_loitering_fields[] = {
    RECORD_TEXT(vca_event_req, "region", region),
    RECORD_INT(vca_event_req, "enable", enable),
    RECORD_INT(vca_event_req, "time", time),
    RECORD_INT(vca_event_req, "size", size),
    RECORD_INT(vca_event_req, "objtype", objtype),
    RECORD_TEXT(vca_event_req, "polygonX", polygonX),
    RECORD_TEXT(vca_event_req, "polygonY", polygonY),
};

static constexpr record_field<vca_event_req> vca_human_fields[] = {
    RECORD_INT(vca_event_req, "enable", enable),
    RECORD_INT(vca_event_req, "tracks", tracks),
};

// A row is tied to its record type, so vca_event_set_fields cannot serve this record even though
// the keys are the same.
static constexpr record_field<vca_leftremove_req> vca_leftremove_set_fields[] = {
    RECORD_INT(vca_leftremove_req, "chnid", chnid),
    RECORD_TEXT(vca_leftremove_req, "copyChn", copyChn),
};

// left_enable and remove_enable belong to the whole record and are separate from leftEnable and
// removeEnable, which each region block has for itself.
static constexpr record_field<vca_leftremove_req> vca_leftremove_fields[] = {
    RECORD_TEXT(vca_leftremove_req, "region", region),
    RECORD_INT(vca_leftremove_req, "left_enable", left_enable),
    RECORD_INT(vca_leftremove_req, "remove_enable", remove_enable),
    RECORD_INT(vca_leftremove_req, "min_time", min_time),
    RECORD_INT(vca_leftremove_req, "sensitivity", sensitivity),
    RECORD_TEXT(vca_leftremove_req, "polygonX", polygonX),
    RECORD_TEXT(vca_leftremove_req, "polygonY", polygonY),
};

namespace {
// One set page of the event form.
struct event_page {
    // Points at one of the static tables above, so it stays valid for as long as the page value is
    // used. The length travels beside it because the tables differ in size.
    const record_field<vca_event_req> *rows;
    size_t count;
    bool blocks;   // the page carries region blocks
};
} // namespace

// Taking the table by reference lets the compiler deduce its length, so the count cannot drift
// when a row is added: vca_tamper_fields gives 2, vca_region_fields 6.
template <size_t N>
static constexpr event_page page_of(const record_field<vca_event_req> (&rows)[N], bool blocks)
{
    return {rows, N, blocks};
}

// The blocks of "regionInfo" into a record of either form: `flags` takes
// an element's own keys into its block. False when a text is refused.
template <typename Req, typename Flags>
static bool set_region_blocks(json_object *body, Req *req, Flags flags)
{
    // Type and scene are stored before the early return, so they reach the camera even when no
    // block is read.
    req->regionType = cgi_json_member_int(body, "regionType");
    req->regionScene = cgi_json_member_int(body, "regionScene");
    json_object *info = cgi_json_member(body, "regionInfo");
    // This is success, not an error: the blocks keep the zeros from the caller's memset.
    if (req->regionType == 0 || !info)
        return true;
    // The bound is the size of the record's array, not the length of "regionInfo", so surplus
    // elements are ignored and cannot write past req->block.
    for (size_t b = 0; b < VCA_REGION_BLOCKS; ++b) {
        json_object *element = cgi_json_element(info, b);
        auto &block = req->block[b];
        // The element's own keys are taken before "region" is looked at. A block without polygons
        // therefore still gets its flags.
        flags(element, block);
        json_object *region = cgi_json_member(element, "region");
        if (!region)
            continue;
        // The number of rounds depends on regionType. Type 1 leaves after polygon 0, type 2 reads
        // VCA_BLOCK_POLYGONS of them. The unsigned cast below makes a negative type count as
        // large: -1 becomes 4294967295 and also reads them all.
        for (size_t p = 0; p < VCA_BLOCK_POLYGONS; ++p) {
            json_object *polygon = cgi_json_element(region, p);
            // A refusal here leaves the earlier blocks filled, so the record is half done. Callers
            // must drop it on false, and both set pages return before they store or send anything.
            if (on_cgi_get_string_from_json(polygon, "polygonX", block.polygon[p].polygonX,
                                            sizeof block.polygon[p].polygonX) == CGI_TEXT_REFUSED ||
                on_cgi_get_string_from_json(polygon, "polygonY", block.polygon[p].polygonY,
                                            sizeof block.polygon[p].polygonY) == CGI_TEXT_REFUSED)
                return false;
            // One polygon per block for type 1 (and for none, which has no blocks).
            if (static_cast<uint32_t>(req->regionType) < 2)
                break;
        }
    }
    return true;
}

// Shared by the get pages here, by line crossing and by the second-form settings, so a change of
// key or range reaches them all. The channel is looked up only once the body has parsed. The
// return value 0 says that the request was made, not that the camera answered well.
int vca_ask_channel(const char *arg, int code)
{
    JsonPtr body;
    int32_t channel;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) ||
        !page_int_or_reply(body.get(), video_channel_member("channel"), &channel, PAGE_JSON_ERROR))
        return -1;
    // The payload is the bare 32-bit channel, not a record. The outcome of the exchange is not
    // examined here, since it writes the page's reply itself.
    page_exchange(on_video_ipc_callback, code, &channel, sizeof channel, PAGE_JSON_ERROR);
    return 0;
}

// A set of the event form: the record from the body, the dialog stored as
// smart event `event`, then the record sent with `code`.
static int set_vca_event(char *arg, const event_page &page, int event, int code)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_TEXT_ERROR))
        return -1;
    // The record goes out as raw bytes, so it is cleared first: fields that no row of this page
    // names must not carry stack contents to the camera.
    vca_event_req req;
    memset(&req, 0, sizeof req);
    // Everything that can be refused is read before the dialog is stored, so a bad text leaves the
    // stored actions untouched. The common keys come first, then the page's own rows, and the
    // region blocks only for pages that have them.
    if (!record_take(body.get(), vca_event_set_fields, req, RECORD_CLEAR_ABSENT) ||
        !record_take_rows(body.get(), page.rows, page.count, &req, RECORD_CLEAR_ABSENT, nullptr) ||
        (page.blocks && !cgi_set_vca_common_info(body.get(), &req))) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    // Needs copyChn from the step above to build the copy mask. Only a negative result stops the
    // page; 0, as for a body without "dialog", is no failure and the record is still sent.
    if (save_smart_event_dialog_data(event, cgi_json_member(body.get(), "dialog"),
                                     get_channel_mask(req.copyChn)) < 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    page_exchange(on_video_ipc_callback, code, &req, sizeof req, PAGE_TEXT_ERROR);
    return 0;
}

// Prints with the same rows the page's set takes. The keys in vca_event_set_fields and the region
// blocks are in none of these tables, so the reply does not carry them.
template <size_t N>
static void print_vca_event(int count, const void *payload, const record_field<vca_event_req> (&rows)[N])
{
    page_print_record<vca_event_req>(count, payload, [&rows](const vca_event_req &r) {
        page_reply_record(rows, r);
    });
}

// "type" 0 is region entrance, any other value region exit; a body that
// does not parse is entrance (the page answers for it).
static bool is_region_exit(char *arg)
{
    // The body is parsed here just to read "type", and the page then parses it again from `arg`.
    // Answering here as well would give a broken body two replies.
    JsonPtr body;
    return page_body_or_reply(arg, body, PAGE_NO_ANSWER) && cgi_json_member_int(body.get(), "type") != 0;
}

// set_region_blocks does the walk and the polygons; the lambda supplies just the keys that differ
// between the two block types.
bool cgi_set_vca_common_info(json_object *body, vca_event_req *req)
{
    return set_region_blocks(body, req, [](json_object *element, vca_region_block &block) {
        block.enable = cgi_json_member_int(element, "enable");
        block.objType = cgi_json_member_int(element, "objType");
        block.time = cgi_json_member_int(element, "time");
    });
}

// The same walk as for the event form, with two switches per block in place of enable, objType and
// time.
bool cgi_set_left_remove_info(json_object *body, vca_leftremove_req *req)
{
    return set_region_blocks(body, req, [](json_object *element, vca_leftremove_block &block) {
        block.leftEnable = cgi_json_member_int(element, "leftEnable");
        block.removeEnable = cgi_json_member_int(element, "removeEnable");
    });
}

// One page serves two events. They differ in the request code alone, and their replies have the
// same layout.
int on_get_vca_region(char *arg)
{
    return vca_ask_channel(arg, is_region_exit(arg) ? REQ_GET_VCA_REGION_EXIT : REQ_GET_VCA_REGION_ENTRANCE);
}

// The dialog is stored under the event the request addresses.
int on_set_vca_region(char *arg)
{
    // Decided once, so the event index and the request code cannot disagree: "type" 1 gives index
    // 1 with the exit request, "type" 0 gives index 0 with the entrance request.
    const bool exit = is_region_exit(arg);
    return set_vca_event(arg, page_of(vca_region_fields, true),
                         exit ? vca_event_region_exit : vca_event_region_entrance,
                         exit ? REQ_SET_VCA_REGION_EXIT : REQ_SET_VCA_REGION_ENTRANCE);
}

int on_get_vca_motion(char *arg)
{
    return vca_ask_channel(arg, REQ_GET_VCA_MOTION);
}

// Takes region blocks, so the body's "regionType" and "regionInfo" count here besides the rows of
// the table.
int on_set_vca_motion(char *arg)
{
    return set_vca_event(arg, page_of(vca_motion_fields, true), vca_event_advanced_motion,
                         REQ_SET_VCA_MOTION);
}

int on_get_vca_tamper(char *arg)
{
    return vca_ask_channel(arg, REQ_GET_VCA_TAMPER);
}

// With blocks false, "regionInfo" in the body is not looked at and regionType goes out as 0.
int on_set_vca_tamper(char *arg)
{
    return set_vca_event(arg, page_of(vca_tamper_fields, false), vca_event_tamper, REQ_SET_VCA_TAMPER);
}

int on_get_vca_loitering(char *arg)
{
    return vca_ask_channel(arg, REQ_GET_VCA_LOITERING);
}

int on_set_vca_loitering(char *arg)
{
    return set_vca_event(arg, page_of(vca_loitering_fields, true), vca_event_loitering,
                         REQ_SET_VCA_LOITERING);
}

int on_get_vca_human(char *arg)
{
    return vca_ask_channel(arg, REQ_GET_VCA_HUMAN);
}

// Like tamper, this page has no region geometry: enable and tracks are its own keys.
int on_set_vca_human(char *arg)
{
    return set_vca_event(arg, page_of(vca_human_fields, false), vca_event_human, REQ_SET_VCA_HUMAN);
}

int on_get_vca_leftremove(char *arg)
{
    return vca_ask_channel(arg, REQ_GET_VCA_LEFTREMOVE);
}

// A bad body gets no reply here, a silent camera the JSON error.
int on_set_vca_leftremove(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    vca_leftremove_req req;
    memset(&req, 0, sizeof req);
    // A refused text in any of the three steps ends the page without a reply, unlike
    // set_vca_event, which answers the text error. Nothing has been stored by then.
    if (!record_take(body.get(), vca_leftremove_set_fields, req, RECORD_CLEAR_ABSENT) ||
        !record_take(body.get(), vca_leftremove_fields, req, RECORD_CLEAR_ABSENT) ||
        !cgi_set_left_remove_info(body.get(), &req))
        return -1;
    // From here on a failure is answered, with the JSON error. A negative result means the actions
    // could not be stored, and the camera is then not contacted.
    if (save_smart_event_dialog_data(vca_event_left_remove, cgi_json_member(body.get(), "dialog"),
                                     get_channel_mask(req.copyChn)) < 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    page_exchange(on_video_ipc_callback, REQ_SET_VCA_LEFTREMOVE, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

// Entrance and exit both print through this table. The reply has no "type", so the web side must
// know which of the two it asked for.
void on_get_vca_region_cb(int count, const void *payload)
{
    print_vca_event(count, payload, vca_region_fields);
}

void on_get_vca_motion_cb(int count, const void *payload)
{
    print_vca_event(count, payload, vca_motion_fields);
}

void on_get_vca_tamper_cb(int count, const void *payload)
{
    print_vca_event(count, payload, vca_tamper_fields);
}

void on_get_vca_loitering_cb(int count, const void *payload)
{
    print_vca_event(count, payload, vca_loitering_fields);
}

void on_get_vca_human_cb(int count, const void *payload)
{
    print_vca_event(count, payload, vca_human_fields);
}

// Calls page_print_record directly because print_vca_event is bound to vca_event_req and this
// reply is a vca_leftremove_req.
void on_get_vca_leftremove_cb(int count, const void *payload)
{
    page_print_record<vca_leftremove_req>(count, payload, [](const vca_leftremove_req &r) {
        page_reply_record(vca_leftremove_fields, r);
    });
}
