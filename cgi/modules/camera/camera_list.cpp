// The camera list the daemon reports, one stored slot, and the camera names.
#include "base/text_field.h"
#include "base/web_utils.h"
#include "camera/camera.h"
#include "camera_records.h"
#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "request/cgi_reply.h"

#include <cstring>
#include <string>
#include <vector>

// The slot page serves channels 0 to 15 only.
#define IPC_INFO_CHANNELS 16

// The members of a listed camera after its id, "enable" and "name".
static constexpr record_field<camera_list_reply> ipc_list_fields[] = {
    RECORD_TEXT(camera_list_reply, "ipAddr", ipAddr),
    RECORD_INT(camera_list_reply, "managePort", managePort),
    RECORD_INT(camera_list_reply, "camProtocol", camProtocol),
    RECORD_TEXT(camera_list_reply, "vendor", vendor),
    RECORD_TEXT(camera_list_reply, "sn", sn),
    RECORD_TEXT(camera_list_reply, "snReal", snReal),
    RECORD_TEXT(camera_list_reply, "mac", mac),
    RECORD_TEXT(camera_list_reply, "model", model),
    RECORD_TEXT(camera_list_reply, "fwVersion", fwVersion),
    RECORD_INT(camera_list_reply, "state", state),
    RECORD_INT(camera_list_reply, "mainRtspPort", mainRtspPort),
    RECORD_INT(camera_list_reply, "physicalport", physicalport),
    RECORD_INT(camera_list_reply, "poechannel", poechannel),
    RECORD_INT(camera_list_reply, "alarmin", alarmin),
    RECORD_INT(camera_list_reply, "alarmout", alarmout),
    RECORD_INT(camera_list_reply, "whiteLed", whiteLed),
    RECORD_INT(camera_list_reply, "ledAlarm", ledAlarm),
    RECORD_INT(camera_list_reply, "ledManual", ledManual),
    RECORD_INT(camera_list_reply, "minorid", minorid),
    RECORD_INT(camera_list_reply, "subState", subState),
    RECORD_INT(camera_list_reply, "connectState", connectState),
    RECORD_TEXT(camera_list_reply, "ddns", ddns),
    RECORD_TEXT(camera_list_reply, "chipinfo", chipinfo),
};

// The slot page in reply order, around the members it computes: "name"
// after the id, "protocol" after the port, the two stream addresses after
// "syncTime".
static constexpr record_field<camera> ipc_info_head_fields[] = {
    RECORD_INT(camera, "id", id),
};
static constexpr record_field<camera> ipc_info_address_fields[] = {
    RECORD_TEXT(camera, "ipAddr", ipAddr),
    RECORD_INT(camera, "managePort", managePort),
};
static constexpr record_field<camera> ipc_info_stream_fields[] = {
    RECORD_INT(camera, "model", camProtocol),
    RECORD_TEXT(camera, "userName", userName),
    RECORD_SECRET(camera, "password", password),
    RECORD_INT(camera, "transmitProtocol", transmitProtocol),
    RECORD_INT(camera, "mainRtspPort", mainRtspPort),
    RECORD_TEXT(camera, "mainSourcePath", mainSourcePath),
    RECORD_INT(camera, "subRtspEnable", enableSubStream),
    RECORD_INT(camera, "subRtspPort", subRtspPort),
    RECORD_TEXT(camera, "subSourcePath", subSourcePath),
    RECORD_INT(camera, "syncTime", syncTime),
};
static constexpr record_field<camera> ipc_info_tail_fields[] = {
    RECORD_INT(camera, "physicalport", physicalport),
    RECORD_INT(camera, "poechannel", poechannel),
    RECORD_TEXT(camera, "mac_addr", mac_addr),
    RECORD_INT(camera, "minorid", minorid),
    RECORD_TEXT(camera, "ddns", ddns),
    RECORD_INT(camera, "httpsPort", httpsPort),
};

// The number of cameras the recorder takes into *max; false when it cannot
// be read.
static bool camera_list_max(int *max)
{
    return kxdb_param_int("max_cameras", 32, max) == 0;
}

int on_get_ipc_list(char *)
{
    page_exchange(on_camera_ipc_callback, REQ_GET_CAMERA_LIST, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

// The page's name for the list page's handler: /2007 answers as /2001.
int on_get_ipc_list_ex(char *arg)
{
    return on_get_ipc_list(arg);
}

void on_get_ipc_list_cb(int length, const void *payload)
{
    page_print_list<camera_list_reply>(length, payload, [](const std::vector<camera_list_reply> &rows) {
        JsonPtr reply(json_object_new_object());
        json_object *list = json_object_new_array();
        json_object_object_add(reply.get(), "IPC", list);
        for (const camera_list_reply &r : rows) {
            // A slot beyond the names has none stored.
            char name[sizeof(osd::name)] = "";
            if (r.id >= 0 && r.id < OSD_CHANNELS &&
                kxdb_cleared_if_absent(read_osd_name(KXDB_PATH, r.id, name, sizeof name)) != 0)
                return page_print_failed();
            json_object *o = json_object_new_object();
            json_object_array_add(list, o);
            cgi_json_add_int(o, "id", r.id);
            // Every camera the daemon reports is in use, whatever its slot says.
            cgi_json_add_int(o, "enable", 1);
            cgi_json_add_text(o, "name", name);
            record_print(o, ipc_list_fields, r);
        }
        int max = 0;
        if (!camera_list_max(&max))
            return page_print_failed();
        cgi_json_add_int(reply.get(), "maxIPCNums", max);
        reply_json(reply.get());
        return CGI_REPLY_DONE;
    });
}

int on_get_ipc_info(char *arg)
{
    JsonPtr body;
    int channel = -1;
    if (!page_body_int_or_reply(arg, body,
                                page_member_index("chnid", PAGE_INT_PRESENT, IPC_INFO_CHANNELS),
                                &channel, PAGE_JSON_ERROR))
        return -1;
    // Each record starts cleared: a missing row prints zeros and empty texts,
    // as does a model number beyond the models.
    osd o;
    memset(&o, 0, sizeof o);
    camera c;
    memset(&c, 0, sizeof c);
    ipc_model model;
    memset(&model, 0, sizeof model);
    if (!page_stored_or_reply(read_osd(KXDB_PATH, &o, channel), PAGE_JSON_ERROR) ||
        !page_stored_or_reply(read_camera(KXDB_PATH, &c, channel), PAGE_JSON_ERROR) ||
        (c.camProtocol >= 0 && c.camProtocol < IPC_MODEL_ROWS &&
         !page_stored_or_reply(read_ipc_model(KXDB_PATH, &model, c.camProtocol), PAGE_JSON_ERROR)))
        return -1;

    JsonPtr reply(json_object_new_object());
    json_object *obj = reply.get();
    record_print(obj, ipc_info_head_fields, c);
    json_object_object_add(obj, "name", json_field(o.name));
    record_print(obj, ipc_info_address_fields, c);
    cgi_json_add_int(obj, "protocol", model.protocol);
    record_print(obj, ipc_info_stream_fields, c);
    cgi_json_add_text(obj, "mainRtspUrl", url_without_password(field_text(c.mainrtspurl)));
    cgi_json_add_text(obj, "subRtspUrl", url_without_password(field_text(c.subrtspurl)));
    record_print(obj, ipc_info_tail_fields, c);
    reply_json(obj);
    return 0;
}

int on_get_ipc_names(char *)
{
    int count = 0;
    if (!camera_list_max(&count))
        return -1;
    if (count > OSD_CHANNELS)
        count = OSD_CHANNELS;
    JsonPtr reply(json_object_new_object());
    json_object *list = json_object_new_array();
    json_object_object_add(reply.get(), "IPC", list);
    for (int i = 0; i < count; ++i) {
        // Cleared for each channel: one without a row shows no other's name.
        osd o;
        memset(&o, 0, sizeof o);
        if (!page_stored_or_reply(read_osd(KXDB_PATH, &o, i), PAGE_NO_ANSWER))
            return -1;
        json_object *entry = json_object_new_object();
        cgi_json_add_int(entry, "id", i);
        json_object_object_add(entry, "name", json_field(o.name));
        json_object_array_add(list, entry);
    }
    reply_json(reply.get());
    return 0;
}
