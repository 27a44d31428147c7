// A camera's image enhancement and image display settings: read from the
// camera and sent back in the flat form of older cameras or as the first
// scene of newer ones. Nothing of them is stored in the recorder.
#include "camera/camera.h"
#include "camera_image_records.h"
#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <cstring>

// Serves the get and set pages for two blocks of camera image settings, using tables that tie each
// JSON key to a record member. A get handler sends a request, and the matching callback prints the
// returned record through print_image_block. A set handler builds a zeroed request from the page's
// JSON, fills either its flat or its scene block according to "type", and sends the whole struct.
// The enhancement set answers ok by itself, while the display set leaves the answer to its
// callback. Get and set use separate tables because their keys differ, so a new setting usually
// has to be added to both.
#define IMAGE_FORMAT_FLAT 0
#define IMAGE_FORMAT_SCENE 1

using E = image_enhancement;

// The get shows "exposeregion" within bytes 56-123 of the block.
static constexpr record_field<E> enhancement_get_fields[] = {
    RECORD_INT(E, "smartir", smartir),
    RECORD_INT(E, "whiteblance", whiteblance),
    RECORD_INT(E, "focusmode", focusmode),
    RECORD_INT(E, "antiblurry", antiblurry),
    RECORD_INT(E, "wdrenable", wdrenable),
    RECORD_INT(E, "wdrlevel", wdrlevel),
    RECORD_INT(E, "wdrstarthour", wdrstarthour),
    RECORD_INT(E, "wdrstartminute", wdrstartminute),
    RECORD_INT(E, "wdrstophour", wdrstophour),
    RECORD_INT(E, "wdrstopminute", wdrstopminute),
    RECORD_INT(E, "regiontype", regiontype),
    RECORD_INT(E, "hlcmode", hlcmode),
    RECORD_INT(E, "exclude", exclude),
    RECORD_INT(E, "exposemode", exposemode),
    record_row<E>("exposeregion", RECORD_TEXT, offsetof(E, exposeregion),
                  offsetof(E, imageschemode) - offsetof(E, exposeregion)),
    RECORD_INT(E, "imageschemode", imageschemode),
    RECORD_INT(E, "hlcday", hlcday),
    RECORD_INT(E, "hlcnight", hlcnight),
    RECORD_INT(E, "redgain", redgain),
    RECORD_INT(E, "bluegain", bluegain),
    RECORD_INT(E, "defogmode", defogmode),
    RECORD_INT(E, "defoglevel", defoglevel),
    RECORD_INT(E, "dismode", dismode),
    RECORD_INT(E, "exposetime", exposetime),
    RECORD_INT(E, "exposegain", exposegain),
    RECORD_INT(E, "wdraflevel", aflevel),
    RECORD_INT(E, "exposurectrl", exposurectrl),
    RECORD_INT(E, "hlclevel", hlclevel),
    RECORD_INT(E, "enblur", enblur),
    RECORD_INT(E, "deblur", deblur),
    RECORD_TEXT(E, "sdkversion", sdkversion),
    RECORD_INT(E, "lensType", lensType),
    RECORD_INT(E, "reduceVideoStuttering", reduceVideoStuttering),
};

// Differs from the get table in more than the text bounds. It takes "modelType", which the get
// does not print, and leaves out "dismode", "exposurectrl" and "sdkversion", which the get does
// print. The member aflevel is read here as "aflevel" but printed as "wdraflevel", so the two keys
// are not interchangeable.
static constexpr record_field<E> enhancement_set_fields[] = {
    RECORD_INT(E, "smartir", smartir),
    RECORD_INT(E, "whiteblance", whiteblance),
    RECORD_INT(E, "focusmode", focusmode),
    RECORD_INT(E, "antiblurry", antiblurry),
    RECORD_INT(E, "wdrenable", wdrenable),
    RECORD_INT(E, "wdrlevel", wdrlevel),
    RECORD_INT(E, "wdrstarthour", wdrstarthour),
    RECORD_INT(E, "wdrstartminute", wdrstartminute),
    RECORD_INT(E, "wdrstophour", wdrstophour),
    RECORD_INT(E, "wdrstopminute", wdrstopminute),
    RECORD_INT(E, "regiontype", regiontype),
    RECORD_INT(E, "hlcmode", hlcmode),
    RECORD_INT(E, "exclude", exclude),
    RECORD_INT(E, "exposemode", exposemode),
    RECORD_TEXT(E, "exposeregion", exposeregion),
    RECORD_INT(E, "modelType", modelType),
    RECORD_INT(E, "imageschemode", imageschemode),
    RECORD_INT(E, "hlcday", hlcday),
    RECORD_INT(E, "hlcnight", hlcnight),
    RECORD_INT(E, "redgain", redgain),
    RECORD_INT(E, "bluegain", bluegain),
    RECORD_INT(E, "defogmode", defogmode),
    RECORD_INT(E, "defoglevel", defoglevel),
    RECORD_INT(E, "exposetime", exposetime),
    RECORD_INT(E, "exposegain", exposegain),
    RECORD_INT(E, "aflevel", aflevel),
    RECORD_INT(E, "hlclevel", hlclevel),
    RECORD_INT(E, "enblur", enblur),
    RECORD_INT(E, "deblur", deblur),
    RECORD_INT(E, "lensType", lensType),
    RECORD_INT(E, "reduceVideoStuttering", reduceVideoStuttering),
};

using ES = image_enhancement_scene;

// Keys of one element of the "scenes" array, used when the request's type is not the flat one.
// They are spelled differently from the flat keys, for example "wdrStartHour" against
// "wdrstarthour", so a flat body cannot be read with this table. The get has no scene counterpart
// here: its reply is printed from the flat table.
static constexpr record_field<ES> enhancement_scene_fields[] = {
    RECORD_INT(ES, "irBalanceMode", irBalanceMode),
    RECORD_INT(ES, "reduceMotionBlur", reduceMotionBlur),
    RECORD_INT(ES, "deblur", deblur),
    RECORD_INT(ES, "defogMode", defogMode),
    RECORD_INT(ES, "antiFogIntensity", antiFogIntensity),
    RECORD_INT(ES, "whitebalanceMode", whitebalanceMode),
    RECORD_INT(ES, "whitebalanceRedGain", whitebalanceRedGain),
    RECORD_INT(ES, "whitebalanceBlueGain", whitebalanceBlueGain),
    RECORD_INT(ES, "exposureMode", exposureMode),
    RECORD_INT(ES, "exposureTime", exposureTime),
    RECORD_INT(ES, "exposureGain", exposureGain),
    RECORD_INT(ES, "blcRegion", blcRegion),
    RECORD_INT(ES, "blcRegionRange", blcRegionRange),
    RECORD_TEXT(ES, "blcRegionArea", blcRegionArea),
    RECORD_INT(ES, "wdrMode", wdrMode),
    RECORD_INT(ES, "wdrStartHour", wdrStartHour),
    RECORD_INT(ES, "wdrStartMin", wdrStartMin),
    RECORD_INT(ES, "wdrEndHour", wdrEndHour),
    RECORD_INT(ES, "wdrEndMin", wdrEndMin),
    RECORD_INT(ES, "wdrLevel", wdrLevel),
    RECORD_INT(ES, "hlcMode", hlcMode),
    RECORD_INT(ES, "hlcLevel", hlcLevel),
};

using D = image_display;

// Holds several members that the set table does not take back, such as the sensor, product and
// version texts and the three Smartir values. The member whiteLedLevel is printed as
// "smartwhitestrength" but read as "whiteLedLevel" on the way in, so renaming either key changes
// only one direction.
static constexpr record_field<D> display_get_fields[] = {
    RECORD_INT(D, "colorkiller", colorkiller),
    RECORD_INT(D, "modestarthour", modestarthour),
    RECORD_INT(D, "modestartminute", modestartminute),
    RECORD_INT(D, "modestophour", modestophour),
    RECORD_INT(D, "modestopminute", modestopminute),
    RECORD_INT(D, "exposurectrl", exposurectrl),
    RECORD_INT(D, "lighttype", lighttype),
    RECORD_INT(D, "mirctrl", mirctrl),
    RECORD_INT(D, "localdisplay", localdisplay),
    RECORD_INT(D, "ircutaddaytonight", ircutaddaytonight),
    RECORD_INT(D, "ircutadnighttoday", ircutadnighttoday),
    RECORD_INT(D, "corridormode", corridormode),
    RECORD_INT(D, "imagerotation", imagerotation),
    RECORD_INT(D, "smartIRType", smartIRType),
    RECORD_INT(D, "nearIRLevel", nearIRLevel),
    RECORD_INT(D, "farIRLevel", farIRLevel),
    RECORD_INT(D, "midIRLevel", midIRLevel),
    RECORD_INT(D, "lencorrect", lencorrect),
    RECORD_INT(D, "smartIrMath", smartIrMath),
    RECORD_INT(D, "smartIrLimit", smartIrLimit),
    RECORD_TEXT(D, "chipninterface", chipninterface),
    RECORD_INT(D, "nearSmartirValue", nearSmartirValue),
    RECORD_INT(D, "farSmartirValue", farSmartirValue),
    RECORD_INT(D, "midSmartirValue", midSmartirValue),
    RECORD_INT(D, "lenCorrectType", lenCorrectType),
    RECORD_INT(D, "fovadjust", fovadjust),
    RECORD_TEXT(D, "sensortype", sensortype),
    RECORD_TEXT(D, "productmodel", productmodel),
    RECORD_TEXT(D, "softversion", softversion),
    RECORD_INT(D, "smokeddomecover", smokeddomecover),
    RECORD_INT(D, "smartwhitestrength", whiteLedLevel),
    RECORD_INT(D, "dnRefocus", dnRefocus),
    RECORD_TEXT(D, "sdkversion", sdkversion),
    RECORD_INT(D, "structuretype", structuretype),
    RECORD_INT(D, "keepCorrectAspectRatio", keepCorrectAspectRatio),
    RECORD_INT(D, "dayNightSens", dayNightSens),
    RECORD_INT(D, "nightDaySens", nightDaySens),
    RECORD_INT(D, "zoomLimit", zoomLimit),
};

// Adds "saveCorridor" and the keys that start with "whiteled" in lower case, none of which the get
// prints. A page therefore has to supply these values itself instead of echoing them from the get
// reply.
static constexpr record_field<D> display_set_fields[] = {
    RECORD_INT(D, "colorkiller", colorkiller),
    RECORD_INT(D, "modestarthour", modestarthour),
    RECORD_INT(D, "modestartminute", modestartminute),
    RECORD_INT(D, "modestophour", modestophour),
    RECORD_INT(D, "modestopminute", modestopminute),
    RECORD_INT(D, "exposurectrl", exposurectrl),
    RECORD_INT(D, "lighttype", lighttype),
    RECORD_INT(D, "mirctrl", mirctrl),
    RECORD_INT(D, "localdisplay", localdisplay),
    RECORD_INT(D, "ircutaddaytonight", ircutaddaytonight),
    RECORD_INT(D, "ircutadnighttoday", ircutadnighttoday),
    RECORD_INT(D, "corridormode", corridormode),
    RECORD_INT(D, "imagerotation", imagerotation),
    RECORD_INT(D, "saveCorridor", saveCorridor),
    RECORD_INT(D, "smartIRType", smartIRType),
    RECORD_INT(D, "nearIRLevel", nearIRLevel),
    RECORD_INT(D, "farIRLevel", farIRLevel),
    RECORD_INT(D, "midIRLevel", midIRLevel),
    RECORD_INT(D, "lencorrect", lencorrect),
    RECORD_INT(D, "fovadjust", fovadjust),
    RECORD_INT(D, "smokeddomecover", smokeddomecover),
    RECORD_INT(D, "whiteLedLevel", whiteLedLevel),
    RECORD_INT(D, "dnRefocus", dnRefocus),
    RECORD_INT(D, "keepCorrectAspectRatio", keepCorrectAspectRatio),
    RECORD_INT(D, "dayNightSens", dayNightSens),
    RECORD_INT(D, "nightDaySens", nightDaySens),
    RECORD_INT(D, "zoomLimit", zoomLimit),
    RECORD_INT(D, "whiteledLightCtrl", whiteledLightCtrl),
    RECORD_INT(D, "whiteledSensitivity", whiteledSensitivity),
    RECORD_INT(D, "whiteledDelay", whiteledDelay),
    RECORD_INT(D, "whiteledStart", whiteledStart),
    RECORD_INT(D, "whiteledStop", whiteledStop),
    RECORD_INT(D, "whiteledBrightnessCtrl", whiteledBrightnessCtrl),
    RECORD_INT(D, "whiteledBrightness", whiteledBrightness),
};

using DS = image_display_scene;

// Used with the first element of "scenes" when the display request's type is IMAGE_FORMAT_SCENE.
// The night period is split into hour and minute members, as in the flat form, but under other
// keys.
static constexpr record_field<DS> display_scene_fields[] = {
    RECORD_INT(DS, "powerlineFreq", powerlineFreq),
    RECORD_INT(DS, "dnMode", dnMode),
    RECORD_INT(DS, "d2nSensitivity", d2nSensitivity),
    RECORD_INT(DS, "n2dSensitivity", n2dSensitivity),
    RECORD_INT(DS, "nightStartHour", nightStartHour),
    RECORD_INT(DS, "nightStartMinute", nightStartMinute),
    RECORD_INT(DS, "nightEndHour", nightEndHour),
    RECORD_INT(DS, "nightEndMinute", nightEndMinute),
    RECORD_INT(DS, "smartIrMode", smartIrMode),
    RECORD_INT(DS, "irLedLevel", irLedLevel),
    RECORD_INT(DS, "imageRotation", imageRotation),
};

// Turns the page's channel array into the fixed list of the request. The list [3, 5] gives 3, 5
// and then -1 in every remaining place. The reference to an array of exactly IMAGE_CHANNEL_LIST
// elements lets the compiler reject a buffer of another size.
void image_channel_list(json_object *list, int32_t (&channels)[IMAGE_CHANNEL_LIST])
{
    // Must run before the copy: the caller has zeroed the request, and a place left at 0 would
    // read as channel 0 instead of as unused.
    for (int32_t &c : channels)
        c = -1;
    const size_t n = cgi_json_length(list);
    // Both limits are needed: the first stops at the end of a short list, the second keeps a long
    // one from writing past the array. Elements beyond IMAGE_CHANNEL_LIST are dropped without an
    // error.
    for (size_t i = 0; i < n && i < IMAGE_CHANNEL_LIST; ++i) {
        // Declared inside the loop so that each element starts from 0 and no value carries over
        // from the one before.
        int v = 0;
        cgi_json_int_value(cgi_json_element(list, i), &v);
        channels[i] = v;
    }
}

// Returns a pointer into req, not a new object, so callers must not release it and may use it only
// while req lives. Further scenes in the array are ignored.
json_object *image_first_scene(json_object *req)
{
    return cgi_json_element(cgi_json_member(req, "scenes"), 0);
}

// The get pages' reply: {"id", the block's keys}.
template <typename Reply, typename Block, size_t N>
static void print_image_block(int count, const void *payload,
                              const record_field<Block> (&fields)[N])
{
    // Reply is named by the caller because it appears in no parameter type, while Block and N are
    // deduced from the table. The table must describe the type of r.block, or record_print will
    // not match. The captured table has static storage, so the reference cannot outlive it.
    page_print_record<Reply>(count, payload, [&fields](const Reply &r) {
        JsonPtr reply(json_object_new_object());
        cgi_json_add_int(reply.get(), "id", r.id);
        record_print(reply.get(), fields, r.block);
        reply_json(reply.get());
    });
}

int on_get_ipc_ipcimage_enhancement(char *arg)
{
    return camera_get_by_member(arg, REQ_GET_IMAGE_ENHANCEMENT, camera_any_id, PAGE_TEXT_ERROR);
}

void on_get_ipc_ipcimage_enhancement_cb(int count, const void *payload)
{
    // The reply type and the table are paired by hand here and in the display callback; a changed
    // record layout has to be followed in both.
    print_image_block<image_enhancement_reply>(count, payload, enhancement_get_fields);
}

// Sends one enhancement block to a list of channels, whereas the display set addresses a single
// id. Parsing is finished before anything is sent, so a refused field or a missing scene returns
// -1 with no request gone out.
int on_set_ipc_ipcimage_enhancement(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    json_object *r = req.get();
    image_enhancement_req p;
    // The struct goes out as raw bytes, so everything is cleared first, including padding and the
    // part of the block that the chosen form does not fill. Without this, stack contents would be
    // sent along.
    memset(&p, 0, sizeof p);
    image_channel_list(cgi_json_member(r, "channel"), p.channel_list);
    p.type = cgi_json_member_int(r, "type");
    // Zero selects the flat form, and any other number is read as the scene form. The display set
    // compares with IMAGE_FORMAT_SCENE explicitly.
    if (p.type == IMAGE_FORMAT_FLAT) {
        // A key missing from the body does not keep the camera's present value, because nothing is
        // read from the camera here. The page has to send the complete block even to change one
        // setting.
        if (!record_take(r, enhancement_set_fields, p.block.flat, RECORD_CLEAR_ABSENT))
            return -1;
    } else {
        json_object *scene = image_first_scene(r);
        // The null test comes first so that record_take is not called without an object, as when
        // "scenes" is absent or empty.
        if (!scene || !record_take(scene, enhancement_scene_fields, p.block.scene, RECORD_CLEAR_ABSENT))
            return -1;
    }
    // This is a notification, with the reply printed straight after it. The ok therefore says that
    // the request was handed on, not that the cameras have applied the settings.
    page_notify(on_camera_ipc_callback, REQ_SET_IMAGE_ENHANCEMENT, &p, sizeof p);
    reply_ok();
    return 0;
}

// The page's name for the shared printer camera_print_ok_or_error.
void on_set_ipc_ipcimage_enhancement_cb(int count, const void *payload)
{
    camera_print_ok_or_error(count, payload);
}

int on_get_ipc_ipcimage_display(char *arg)
{
    return camera_get_by_member(arg, REQ_GET_IMAGE_DISPLAY, camera_any_id, PAGE_TEXT_ERROR);
}

void on_get_ipc_ipcimage_display_cb(int count, const void *payload)
{
    print_image_block<image_display_reply>(count, payload, display_get_fields);
}

// Follows the same steps as the enhancement set up to the sending: read the body, clear the
// request, and fill the block that matches the type. A failed block ends the page with -1 before
// the exchange.
int on_set_ipc_ipcimage_display(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    json_object *r = req.get();
    image_display_req p;
    // Clears padding and unfilled members too, since sizeof p bytes are sent whichever form was
    // used.
    memset(&p, 0, sizeof p);
    p.id = cgi_json_member_int(r, "id");
    p.type = cgi_json_member_int(r, "type");
    if (p.type == IMAGE_FORMAT_FLAT) {
        if (!record_take(r, display_set_fields, p.block.flat, RECORD_CLEAR_ABSENT))
            return -1;
    } else if (p.type == IMAGE_FORMAT_SCENE) {
        // The scene is borrowed from req, which stays alive until this function returns. Values
        // are copied into p by then, so the request does not depend on the JSON.
        json_object *scene = image_first_scene(r);
        if (!scene || !record_take(scene, display_scene_fields, p.block.scene, RECORD_CLEAR_ABSENT))
            return -1;
    }
    // No reply_ok follows, unlike in the enhancement set: the answer is printed by
    // on_set_ipc_ipcimage_display_cb from what comes back, and a reply here would be a second one.
    page_exchange(on_camera_ipc_callback, REQ_SET_IMAGE_DISPLAY, &p, sizeof p, PAGE_TEXT_ERROR);
    return 0;
}

// The page's name for the shared printer camera_print_ok_or_error.
void on_set_ipc_ipcimage_display_cb(int count, const void *payload)
{
    camera_print_ok_or_error(count, payload);
}
