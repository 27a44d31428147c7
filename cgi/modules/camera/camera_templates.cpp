// A camera's image templates (seven time-of-day settings with an effective
// schedule) or, on newer cameras, its day and night scenes with the
// supplement light: read from the camera and sent to it.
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

// The type tells which part of the request body is filled: body.t for templates, body.s for
// scenes.
#define TEMPLATE_TYPE_TEMPLATES 0
#define TEMPLATE_TYPE_SCENES 1

using T = image_template;

// The 13 keys a set takes, in the record's order.
static constexpr record_field<T> template_set_fields[] = {
    RECORD_INT(T, "enable", enable),
    RECORD_INT(T, "startHour", startHour),
    RECORD_INT(T, "startMinute", startMinute),
    RECORD_INT(T, "endHour", endHour),
    RECORD_INT(T, "endMinute", endMinute),
    RECORD_INT(T, "exposureLevel", exposureLevel),
    RECORD_INT(T, "minShutter", minShutter),
    RECORD_INT(T, "maxShutter", maxShutter),
    RECORD_INT(T, "gainLevel", gainLevel),
    RECORD_INT(T, "irCutLatency", irCutLatency),
    RECORD_INT(T, "irCutState", irCutState),
    RECORD_INT(T, "irLedState", irLedState),
    RECORD_INT(T, "colorMode", colorMode),
};

// The get shows the longest shutter before the shortest.
static constexpr record_field<T> template_get_fields[] = {
    RECORD_INT(T, "enable", enable),
    RECORD_INT(T, "startHour", startHour),
    RECORD_INT(T, "startMinute", startMinute),
    RECORD_INT(T, "endHour", endHour),
    RECORD_INT(T, "endMinute", endMinute),
    RECORD_INT(T, "exposureLevel", exposureLevel),
    RECORD_INT(T, "maxShutter", maxShutter),
    RECORD_INT(T, "minShutter", minShutter),
    RECORD_INT(T, "gainLevel", gainLevel),
    RECORD_INT(T, "irCutLatency", irCutLatency),
    RECORD_INT(T, "irCutState", irCutState),
    RECORD_INT(T, "irLedState", irLedState),
    RECORD_INT(T, "colorMode", colorMode),
};

using S = image_scenes_body;

// These two flags must be taken before the brightness keys, because take_scenes uses them to
// choose between the near-and-far tables and the single ones.
static constexpr record_field<S> supplement_fields[] = {
    RECORD_INT(S, "isSupportSupplementIrNearAndFar", isSupportSupplementIrNearAndFar),
    RECORD_INT(S, "isSupportSupplementWhiteNearAndFar", isSupportSupplementWhiteNearAndFar),
};

// Read from the nested supplementLight object, so its "type" goes to supplementType and does not
// clash with the type at the top of the body.
static constexpr record_field<S> supplement_light_fields[] = {
    RECORD_INT(S, "type", supplementType),
    RECORD_INT(S, "whiteLatency", whiteLatency),
    RECORD_INT(S, "whiteMode", whiteMode),
    RECORD_INT(S, "irMode", irMode),
};

// Far and near values have keys of their own here, and each fills the field of the same name.
static constexpr record_field<S> white_near_far_fields[] = {
    RECORD_INT(S, "smartWhiteFarMaxBrightness", smartWhiteFarMaxBrightness),
    RECORD_INT(S, "smartWhiteNearMaxBrightness", smartWhiteNearMaxBrightness),
    RECORD_INT(S, "whiteFarMaxBrightness", whiteFarMaxBrightness),
    RECORD_INT(S, "whiteNearMaxBrightness", whiteNearMaxBrightness),
    RECORD_INT(S, "whiteFarCustomBrightness", whiteFarCustomBrightness),
    RECORD_INT(S, "whiteNearCustomBrightness", whiteNearCustomBrightness),
};

// A single set of white values is stored in the far fields. The near fields are not touched and
// stay at the zero the caller cleared them to.
static constexpr record_field<S> white_single_fields[] = {
    RECORD_INT(S, "smartWhiteMaxBrightness", smartWhiteFarMaxBrightness),
    RECORD_INT(S, "whiteMaxBrightness", whiteFarMaxBrightness),
    RECORD_INT(S, "whiteCustomBrightness", whiteFarCustomBrightness),
};

// The infrared counterpart, with custom and maximum values for far and near.
static constexpr record_field<S> ir_near_far_fields[] = {
    RECORD_INT(S, "irFarCustomBrightness", irFarCustomBrightness),
    RECORD_INT(S, "irNearCustomBrightness", irNearCustomBrightness),
    RECORD_INT(S, "irFarMaxBrightness", irFarMaxBrightness),
    RECORD_INT(S, "irNearMaxBrightness", irNearMaxBrightness),
};

// As with the single white values, the one key goes to the far field; the other three infrared
// fields stay zero.
static constexpr record_field<S> ir_single_fields[] = {
    RECORD_INT(S, "irCustomBrightness", irFarCustomBrightness),
};

int on_get_ipc_image_templates(char *arg)
{
    return camera_get_by_member(arg, REQ_GET_IMAGE_TEMPLATES, camera_block_id, PAGE_JSON_ERROR);
}

// The reply is read as the same record type that the two setters send, so a change to its layout
// affects both directions.
void on_get_ipc_image_templates_cb(int count, const void *payload)
{
    page_print_record<image_templates_req>(count, payload, [](const image_templates_req &r) {
        JsonPtr reply(json_object_new_object());
        json_object *list = json_object_new_array();
        // All slots are listed, whether marked valid or not. The id is the slot's position, and it
        // is the same number on_set_ipc_image_template expects back.
        for (int k = 0; k < IMAGE_TEMPLATES; ++k) {
            json_object *t = json_object_new_object();
            cgi_json_add_int(t, "id", k);
            record_print(t, template_get_fields, r.body.t.templates[k]);
            json_object_array_add(list, t);
        }
        json_object_object_add(reply.get(), "image", list);
        reply_json(reply.get());
    });
}

// Shared by the single and the whole-set setter. The slot is marked valid even when taking the
// fields fails, which does no harm because both callers then drop the request with -1.
static bool take_template(json_object *src, image_template &t)
{
    t.valid = 1;
    return record_take(src, template_set_fields, t, RECORD_CLEAR_ABSENT);
}

// Sends one slot of one channel. With id 3, only templates[3] is marked valid; the other slots go
// out cleared with valid 0, and hasSche stays 0.
int on_set_ipc_image_template(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    json_object *r = req.get();
    int channel = 0, slot = 0;
    // Only seven slots exist: another one would land in the schedule.
    if (!page_int_or_reply(r, page_member_index("channel", PAGE_INT_PRESENT, NVR_MAX_CHANNELS),
                           &channel, PAGE_JSON_ERROR) ||
        !page_int_or_reply(r, page_member_index("id", PAGE_INT_PRESENT, IMAGE_TEMPLATES), &slot,
                           PAGE_JSON_ERROR))
        return 0;
    image_templates_req p;
    // The record is sent whole, so whatever is not filled in below must be zero and not leftover
    // stack contents.
    memset(&p, 0, sizeof p);
    p.channel = channel;
    p.type = TEMPLATE_TYPE_TEMPLATES;
    if (!take_template(r, p.body.t.templates[slot]))
        return -1;
    // The page gets its ok whatever page_notify returns, so the ok says that the request was
    // accepted, not that the camera has applied it.
    page_notify(on_camera_ipc_callback, REQ_SET_IMAGE_TEMPLATES, &p, sizeof p);
    reply_ok();
    return 0;
}

// False when a text is refused.
static bool take_templates(json_object *r, image_templates_body &b)
{
    // Templates are matched to slots by their position in the list, and an "id" inside an element
    // is not read.
    json_object *image = cgi_json_member(r, "image");
    const size_t n = cgi_json_length(image);
    // Elements past the last slot are ignored. A shorter list leaves the later slots with valid 0
    // from the caller's clearing.
    for (size_t k = 0; k < n && k < IMAGE_TEMPLATES; ++k)
        if (!take_template(cgi_json_element(image, k), b.templates[k]))
            return false;
    b.hasSche = cgi_json_member_int(r, "hasSche");
    json_object *effective = cgi_json_member(r, "effective");
    const size_t m = cgi_json_length(effective);
    // The bound protects the fixed effective array; entries beyond it are dropped without an
    // error.
    for (size_t j = 0; j < m && j < IMAGE_EFFECTIVE_ENTRIES; ++j) {
        json_object *e = cgi_json_element(effective, j);
        image_effective_entry &entry = b.effective[j];
        // Only CGI_TEXT_REFUSED stops the request. Any other result, whatever it says about the
        // text, lets the entry through.
        if (on_cgi_get_string_from_json(e, "startTime", entry.startTime, sizeof entry.startTime) ==
                CGI_TEXT_REFUSED ||
            on_cgi_get_string_from_json(e, "endTime", entry.endTime, sizeof entry.endTime) == CGI_TEXT_REFUSED)
            return false;
        entry.templateId = cgi_json_member_int(e, "templateId");
    }
    return true;
}

// The two scenes of the first "scenes" element, which must be a non-empty
// list; false otherwise, or when a text is refused.
static bool take_scenes(json_object *r, image_scenes_body &b)
{
    json_object *scenes = image_first_scene(r);
    // All three tests come before the first element is read, so a refused body leaves the scenes
    // unmarked.
    if (!scenes || !json_object_is_type(scenes, json_type_array) || cgi_json_length(scenes) == 0)
        return false;
    // Each scene property has an array of its own, and index s ties them together: list element s
    // fills entry s of all of them.
    for (size_t s = 0; s < IMAGE_SCENES; ++s) {
        json_object *scene = cgi_json_element(scenes, s);
        b.valid[s] = 1;
        b.minShutter[s] = cgi_json_member_int(scene, "minShutter");
        b.maxShutter[s] = cgi_json_member_int(scene, "maxShutter");
        b.limitGain[s] = cgi_json_member_int(scene, "limitGain");
        b.irCutInterval[s] = cgi_json_member_int(scene, "irCutInterval");
        b.irCutStatus[s] = cgi_json_member_int(scene, "irCutStatus");
        b.irLedStatus[s] = cgi_json_member_int(scene, "irLedStatus");
        b.colorMode[s] = cgi_json_member_int(scene, "colorMode");
    }
    b.isSupportSupplement = cgi_json_member_int(r, "isSupportSupplement");
    // Any value but 1 ends the reading successfully: the scenes alone make a complete request, and
    // the supplement fields stay zero.
    if (b.isSupportSupplement != 1)
        return true;
    // Both tables write into the same record as the scenes, one from the top of the body and the
    // other from the nested object.
    if (!record_take(r, supplement_fields, b, RECORD_CLEAR_ABSENT) ||
        !record_take(cgi_json_member(r, "supplementLight"), supplement_light_fields, b, RECORD_CLEAR_ABSENT))
        return false;
    if (!(b.isSupportSupplementIrNearAndFar == 1 ? record_take(r, white_near_far_fields, b, RECORD_CLEAR_ABSENT)
                                                  : record_take(r, white_single_fields, b, RECORD_CLEAR_ABSENT)))
        return false;
    return b.isSupportSupplementWhiteNearAndFar == 1 ? record_take(r, ir_near_far_fields, b, RECORD_CLEAR_ABSENT)
                                                     : record_take(r, ir_single_fields, b, RECORD_CLEAR_ABSENT);
}

// Builds the body once and sends it to each listed channel. A refusal while reading returns -1
// before the first send, so no channel is changed by a body that is refused halfway.
int on_set_ipc_image_templates(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    json_object *r = req.get();
    image_templates_req p;
    memset(&p, 0, sizeof p);
    p.type = cgi_json_member_int(r, "type");
    // The type has to be stored before this test, as it picks the reader, and only one of the two
    // can run.
    if ((p.type == TEMPLATE_TYPE_TEMPLATES && !take_templates(r, p.body.t)) ||
        (p.type == TEMPLATE_TYPE_SCENES && !take_scenes(r, p.body.s)))
        return -1;
    json_object *chnid = cgi_json_member(r, "chnid");
    const int cnt = cgi_json_member_int(r, "cnt");
    const size_t n = cgi_json_length(chnid);
    // Both the list length and cnt limit the loop: chnid [0,1,2] with cnt 2 reaches channels 0 and
    // 1. The cast keeps the comparison signed, so a negative cnt sends nothing instead of turning
    // into a huge unsigned limit.
    for (size_t i = 0; i < n && static_cast<long long>(i) < cnt; ++i) {
        int channel = -1;
        // A skipped element still uses up its place in cnt: chnid [-1,3] with cnt 1 sends nothing.
        if (!cgi_json_int_value(cgi_json_element(chnid, i), &channel) || channel < 0 ||
            channel >= NVR_MAX_CHANNELS)
            continue;
        // Only the channel changes between sends.
        p.channel = channel;
        page_notify(on_camera_ipc_callback, REQ_SET_IMAGE_TEMPLATES, &p, sizeof p);
    }
    // Written once after the loop, even when no listed channel was usable.
    reply_ok();
    return 0;
}
