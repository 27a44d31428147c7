// A camera's main and sub-stream encoding: shown with parts of the stored
// slot, and changed on one channel or on a set of channels.
#include "base/text_field.h"
#include "camera/camera.h"
#include "camera_records.h"
#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"

#include <climits>
#include <cstdio>
#include <cstring>

// The stream page shows the first 16 channels only; the setters take all 64.
#define STREAM_GET_CHANNELS 16
// Fills request fields that a setter does not read from its page; the batch setter, for instance,
// puts it in recordtype and the three et fields.
#define STREAM_KEEP (-1)

// Returns 0 when the body may be used and -1 at the first member refused. on_set_ipc_stream relies
// on the id test, since it then uses id as a position in the channel mask without testing it
// again.
int check_ipc_stream_info(json_object *req)
{
    if (!page_int_in(req, page_member_index("id", PAGE_INT_PRESENT, NVR_MAX_CHANNELS)))
        return -1;
    // Zero passes for all four main-stream numbers, and only negative ones fall outside the range.
    for (const char *key : {"mainFramerate", "mainBitrate", "mainResWidth", "mainResHeight"}) {
        if (!page_int_in(req, {key, PAGE_INT_PRESENT, 0, INT_MAX}))
            return -1;
    }
    // The range covers the whole of int, so no number is refused for its size here, while
    // audioEnable below must be 0 or 1.
    if (!page_int_in(req, {"subEnable", PAGE_INT_PRESENT, INT_MIN, INT_MAX}))
        return -1;
    return page_int_in(req, {"audioEnable", PAGE_INT_PRESENT, 0, 1}) ? 0 : -1;
}

// A refused channel has already been answered by page_body_int_or_reply, so the handler returns 0
// instead of reporting a second failure.
int on_get_ipc_stream(char *arg)
{
    JsonPtr req;
    int32_t chnid = 0;
    if (!page_body_int_or_reply(arg, req,
                                page_member_index("chnid", PAGE_INT_PRESENT, STREAM_GET_CHANNELS),
                                &chnid, PAGE_JSON_ERROR))
        return 0;
    // The request is the bare channel number. It is held as int32_t so that the size sent does not
    // depend on the width of int.
    page_exchange(on_camera_ipc_callback, REQ_GET_STREAM_PARAMS, &chnid, sizeof chnid,
                  PAGE_JSON_ERROR);
    return 0;
}

// The block's resolutions up to the first with a zero member, and the index
// of the current size among them (the last one equal, 0 for none).
static json_object *stream_block_json(const stream_block &b)
{
    // The caller takes over the returned object, and print_ipc_stream hangs it into its own reply.
    json_object *obj = json_object_new_object();
    json_object *res = json_object_new_array();
    int current = 0;
    // With 1920x1080, 1280x720 and then 0x0 stored, and 1280x720 in use, two entries are listed
    // and curRes is 1.
    for (int i = 0; i < STREAM_RESOLUTIONS; ++i) {
        const stream_resolution &r = b.res[i];
        // Stopping here, instead of skipping the entry, keeps i equal to the entry's position in
        // the res array, which is what curRes has to mean.
        if (r.width == 0 || r.height == 0)
            break;
        if (r.width == b.width && r.height == b.height)
            current = i;
        // Two numbers of up to 11 characters, the star and the closing null need at most 24 bytes.
        char name[32];
        snprintf(name, sizeof name, "%d*%d", r.width, r.height);
        json_object *entry = json_object_new_object();
        cgi_json_add_int(entry, "width", r.width);
        cgi_json_add_int(entry, "height", r.height);
        cgi_json_add_text(entry, "name", name);
        // The array now owns entry, so it must not be released separately.
        json_object_array_add(res, entry);
    }
    cgi_json_add_int(obj, "curRes", current);
    json_object_object_add(obj, "res", res);
    cgi_json_add_int(obj, "framerateMax", b.framerateMax);
    cgi_json_add_int(obj, "framerateMin", b.framerateMin);
    cgi_json_add_int(obj, "bitrateMax", b.bitrateMax);
    cgi_json_add_int(obj, "bitrateMin", b.bitrateMin);
    cgi_json_add_int(obj, "framerate", b.framerate);
    cgi_json_add_int(obj, "bitrate", b.bitrate);
    cgi_json_add_int(obj, "iframeinterval", b.iframeinterval);
    cgi_json_add_int(obj, "iframeIntervalMin", b.iframeIntervalMin);
    cgi_json_add_int(obj, "iframeIntervalMax", b.iframeIntervalMax);
    cgi_json_add_int(obj, "bitrateCtrl", b.bitrateCtrl);
    return obj;
}

// Joins three sources: encoding values from the reply, the name from the osd table, and connection
// details from the camera slot and its model row. A nonzero stateCode is printed alone, before the
// database is touched.
static int print_ipc_stream(const stream_params_reply &r)
{
    JsonPtr reply(json_object_new_object());
    json_object *o = reply.get();
    cgi_json_add_int(o, "stateCode", r.stateCode);
    if (r.stateCode != 0) {
        reply_json(o);
        return CGI_REPLY_DONE;
    }
    // A channel or model number beyond its table has nothing stored.
    osd name;
    camera slot;
    ipc_model model;
    // All three records must start at zero because each read below can be skipped, and the members
    // are printed from them either way.
    memset(&name, 0, sizeof name);
    memset(&slot, 0, sizeof slot);
    memset(&model, 0, sizeof model);
    // Both tables are read with the same id, so it has to fit the smaller of the two.
    const bool channel = r.id >= 0 && r.id < OSD_CHANNELS && r.id < CAMERA_SLOTS;
    // A nonzero result from either read gives up the whole page, and after a failed osd read the
    // camera slot is not read.
    if (channel && (kxdb_cleared_if_absent(read_osd(KXDB_PATH, &name, r.id)) != 0 ||
                    kxdb_cleared_if_absent(read_camera(KXDB_PATH, &slot, r.id)) != 0))
        return page_print_failed();
    // The model row is found through the slot, so this must follow the slot's read. A slot left at
    // zero has camProtocol 0 and therefore looks up row 0.
    if (slot.camProtocol >= 0 && slot.camProtocol < IPC_MODEL_ROWS &&
        kxdb_cleared_if_absent(read_ipc_model(KXDB_PATH, &model, slot.camProtocol)) != 0)
        return page_print_failed();
    cgi_json_add_int(o, "id", r.id);
    json_object_object_add(o, "name", json_field(name.name));
    cgi_json_add_int(o, "subEnable", r.subEnable);
    cgi_json_add_int(o, "audioEnable", r.audioEnable);
    cgi_json_add_int(o, "videoTypeEnable", r.videoTypeEnable);
    cgi_json_add_int(o, "mainVideoType", r.main.videoType);
    cgi_json_add_int(o, "subVideoType", r.sub.videoType);
    cgi_json_add_int(o, "ipc_type", r.ipc_type);
    // This value and transmitProtocol are shown as stored in the slot, not as part of the reply,
    // although the batch setter sends both.
    cgi_json_add_int(o, "syncTime", slot.syncTime);
    // Taken from the model row; the slot's camProtocol only serves to find that row.
    cgi_json_add_int(o, "protocol", model.protocol);
    cgi_json_add_int(o, "managePort", slot.managePort);
    cgi_json_add_int(o, "physicalport", slot.physicalport);
    cgi_json_add_int(o, "poechannel", slot.poechannel);
    json_object_object_add(o, "mac_addr", json_field(slot.mac_addr));
    cgi_json_add_int(o, "transmitProtocol", slot.transmitProtocol);
    json_object_object_add(o, "ddns", json_field(slot.ddns));
    cgi_json_add_int(o, "httpsPort", slot.httpsPort);
    cgi_json_add_int(o, "mainStream", r.mainStream);
    cgi_json_add_int(o, "subStream", r.subStream);
    cgi_json_add_int(o, "SupportSmartStream", r.SupportSmartStream);
    cgi_json_add_int(o, "SmartStream", r.SmartStream);
    cgi_json_add_int(o, "SmartStreamLevel", r.SmartStreamLevel);
    cgi_json_add_int(o, "SubSupportSmartStream", r.SubSupportSmartStream);
    cgi_json_add_int(o, "SubSmartStream", r.SubSmartStream);
    cgi_json_add_int(o, "SubSmartStreamLevel", r.SubSmartStreamLevel);
    json_object_object_add(o, "main", stream_block_json(r.main));
    json_object_object_add(o, "sub", stream_block_json(r.sub));
    cgi_json_add_int(o, "mainGop", r.mainGop);
    cgi_json_add_int(o, "subGop", r.subGop);
    cgi_json_add_int(o, "thirdGop", r.thirdGop);
    reply_json(o);
    return CGI_REPLY_DONE;
}

// The type named here decides how the payload is read, so it has to stay the record that answers
// REQ_GET_STREAM_PARAMS.
void on_get_ipc_stream_cb(int count, const void *payload)
{
    page_print_record<stream_params_reply>(count, payload, print_ipc_stream);
}

// The fields both setters read under the same keys.
static void take_common_stream_fields(json_object *req, stream_params_req &p)
{
    p.subEnable = cgi_json_member_int(req, "subEnable");
    p.mainVideoType = cgi_json_member_int(req, "mainVideoType");
    p.mainWidth = cgi_json_member_int(req, "mainResWidth");
    p.mainHeight = cgi_json_member_int(req, "mainResHeight");
    p.mainFramerate = cgi_json_member_int(req, "mainFramerate");
    p.mainBitrate = cgi_json_member_int(req, "mainBitrate");
    // The main stream's key has no prefix, unlike subIframeInterval for the sub-stream.
    p.mainIframeInterval = cgi_json_member_int(req, "IframeInterval");
    p.SmartStream = cgi_json_member_int(req, "SmartStream");
    p.SmartStreamLevel = cgi_json_member_int(req, "SmartStreamLevel");
    p.subVideoType = cgi_json_member_int(req, "subVideoType");
    p.subWidth = cgi_json_member_int(req, "subResWidth");
    p.subHeight = cgi_json_member_int(req, "subResHeight");
    p.subFramerate = cgi_json_member_int(req, "subFramerate");
    p.subBitrate = cgi_json_member_int(req, "subBitrate");
    p.subIframeInterval = cgi_json_member_int(req, "subIframeInterval");
    p.SubSmartStream = cgi_json_member_int(req, "SubSmartStream");
    p.SubSmartStreamLevel = cgi_json_member_int(req, "SubSmartStreamLevel");
    // The reserved fields do not share one filler: reserved0 and all of reserved3 get -1, while
    // reserved1 and reserved2 get 0.
    p.reserved0 = STREAM_KEEP;
    p.reserved1 = 0;
    p.reserved2 = 0;
    // The loop variable has to be a reference, or only copies would be set.
    for (int32_t &r : p.reserved3)
        r = STREAM_KEEP;
}

// Must run before any channel is marked or any field taken, since it wipes the whole record. The
// mask is text, so its unmarked channels hold the character '0' and not a zero byte, which is why
// the second fill follows the first.
static void clear_stream_request(stream_params_req &p)
{
    memset(&p, 0, sizeof p);
    memset(p.channels, '0', NVR_MAX_CHANNELS);
}

// A bad body or a refused member returns -1 before anything is sent.
int on_set_ipc_stream(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER) || check_ipc_stream_info(req.get()) != 0)
        return -1;
    json_object *r = req.get();
    const int id = cgi_json_member_int(r, "id");
    stream_params_req p;
    clear_stream_request(p);
    // The id counts from 0: id 2 gives a mask starting "0010". The log entry below counts channels
    // from 1 and so gets id + 1.
    p.channels[id] = '1';
    take_common_stream_fields(r, p);
    // This page does not read these two members, while the batch page does.
    p.transmitProtocol = STREAM_KEEP;
    p.syncTime = STREAM_KEEP;
    p.videoTypeEnable = cgi_json_member_int(r, "videoTypeEnable");
    p.fisheyeType = cgi_json_member_int(r, "fisheyeType");
    // The two bitrate control keys are spelled differently on the two pages, so each setter reads
    // them itself instead of leaving them to take_common_stream_fields.
    p.mainBitrateControl = cgi_json_member_int(r, "bitrateControl");
    p.recordtype = cgi_json_member_int(r, "recordtype");
    p.etframerate = cgi_json_member_int(r, "etframerate");
    p.etIframeinterval = cgi_json_member_int(r, "etIframeinterval");
    p.etbitrate = cgi_json_member_int(r, "etbitrate");
    p.subBitrateControl = cgi_json_member_int(r, "SubBitrateControl");
    // Logged only when the camera answered: a time-out changed nothing.
    if (page_exchange(on_camera_ipc_callback, REQ_SET_STREAM_PARAMS, &p, sizeof p,
                      PAGE_TEXT_ERROR) != 0)
        page_log(on_camera_ipc_callback, OP_LOG_STREAM, OP_LOG_PARAM_STREAM, id + 1);
    return 0;
}

int on_set_ipc_stream_batch(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    json_object *r = req.get();
    // A list of flags by position, not of channel numbers: [1,0,1] marks channels 0 and 2.
    json_object *chans = cgi_json_member(r, "chans");
    if (!chans || !json_object_is_type(chans, json_type_array))
        return -1;
    stream_params_req p;
    clear_stream_request(p);
    const size_t n = cgi_json_length(chans);
    // The second bound keeps i inside the mask, so flags beyond the last channel are ignored. A
    // shorter list leaves the remaining channels unmarked.
    for (size_t i = 0; i < n && i < NVR_MAX_CHANNELS; ++i) {
        json_object *flag = cgi_json_element(chans, i);
        // json-c converts here, so true counts as 1 and a missing or null flag leaves the channel
        // out.
        if (flag && json_object_get_int(flag) != 0)
            p.channels[i] = '1';
    }
    take_common_stream_fields(r, p);
    p.transmitProtocol = cgi_json_member_int(r, "transmitProtocol");
    p.syncTime = cgi_json_member_int(r, "syncTime");
    // Fixed for a batch, where the single-channel setter takes both of these from the page.
    p.videoTypeEnable = 1;
    p.fisheyeType = 0;
    p.mainBitrateControl = cgi_json_member_int(r, "mainBitrateControl");
    p.recordtype = STREAM_KEEP;
    p.etframerate = STREAM_KEEP;
    p.etIframeinterval = STREAM_KEEP;
    p.etbitrate = STREAM_KEEP;
    p.subBitrateControl = cgi_json_member_int(r, "subBitrateControl");
    page_exchange(on_camera_ipc_callback, REQ_SET_STREAM_PARAMS, &p, sizeof p, PAGE_JSON_ERROR);
    return 0;
}

void on_set_ipc_stream_cb(int count, const void *payload)
{
    // The reply is a single 64-bit channel mask, handed on as text and not as a number.
    page_print_record<uint64_t>(count, payload, [](uint64_t done) {
        camera_reply_text_member("res", camera_mask_text(done, NVR_MAX_CHANNELS));
    });
}
