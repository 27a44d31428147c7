// Adding, editing and removing camera slots, and changing a slot's login or
// its transport.
#include "base/text_field.h"
#include "base/web_utils.h"
#include "camera/camera.h"
#include "camera_records.h"
#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "request/cgi_reply.h"

#include <cstdio>
#include <cstring>
#include <string>

// The removal page serves channels 0 to 15 only.
#define DELETE_IPC_CHANNELS 16

// The slot's keys of an add or edit, in the order they are taken.
static constexpr record_field<camera> slot_fields[] = {
    RECORD_INT(camera, "minorid", minorid),
    RECORD_INT(camera, "enable", enable),
    RECORD_TEXT(camera, "ipAddr", ipAddr),
    RECORD_INT(camera, "managePort", managePort),
    RECORD_INT(camera, "camProtocol", camProtocol),
};
// An empty or absent password keeps the stored one.
static constexpr record_field<camera> slot_login_fields[] = {
    RECORD_TEXT(camera, "userName", userName),
    RECORD_SECRET(camera, "password", password),
};
static constexpr record_field<camera> slot_transport_fields[] = {
    RECORD_INT(camera, "transmitProtocol", transmitProtocol),
    RECORD_INT(camera, "enableSubStream", enableSubStream),
    RECORD_INT(camera, "syncTime", syncTime),
};
// Stored from a request only for RTSP cameras; the two full addresses
// follow on their own.
static constexpr record_field<camera> slot_rtsp_fields[] = {
    RECORD_INT(camera, "mainRtspPort", mainRtspPort),
    RECORD_TEXT(camera, "mainSourcePath", mainSourcePath),
    RECORD_INT(camera, "subRtspPort", subRtspPort),
    RECORD_TEXT(camera, "subSourcePath", subSourcePath),
};
static constexpr record_field<camera> slot_poe_fields[] = {
    RECORD_INT(camera, "poechannel", poechannel),
    RECORD_INT(camera, "physicalport", physicalport),
};
static constexpr record_field<camera> slot_tail_fields[] = {
    RECORD_TEXT(camera, "ddns", ddns),
    RECORD_INT(camera, "httpsPort", httpsPort),
};
static constexpr record_field<camera> transport_fields[] = {
    RECORD_INT(camera, "transmitProtocol", transmitProtocol),
    RECORD_INT(camera, "syncTime", syncTime),
    RECORD_INT(camera, "httpsPort", httpsPort),
};

// The slot's channel of a request: "id" within the 64 slots.
static constexpr page_int_rule slot_id = page_member_index("id", PAGE_INT_PRESENT, CAMERA_SLOTS);

int check_digital_channel(json_object *req)
{
    if (!page_int_in(req, slot_id) || !cgi_json_member(req, "name") ||
        !page_int_in(req, {"enable", PAGE_INT_PRESENT, 0, 1}))
        return -1;
    int protocol;
    if (!page_int_in(req, camera_protocol("camProtocol"), &protocol))
        return -1;
    if (protocol != CAMERA_PROTOCOL_NO_ADDRESS &&
        (!camera_text_set(req, "ipAddr") || !page_int_in(req, camera_manage_port)))
        return -1;
    return page_int_in(req, {"transmitProtocol", PAGE_INT_PRESENT, 0, 3}) ? 0 : -1;
}

int check_ipc_user_info(json_object *req)
{
    return page_int_in(req, slot_id) && camera_text_set(req, "userName") &&
                   camera_text_set(req, "password")
               ? 0
               : -1;
}

static const char *log_protocol_name(int protocol)
{
    return protocol == CAMERA_PROTOCOL_ONVIF ? "ONVIF" : protocol == CAMERA_PROTOCOL_RTSP ? "RTSP" : "KXSF";
}

static const char *log_transport_name(int transport)
{
    return transport == 0 ? "UDP" : transport == 3 ? "RTSP Over HTTPS" : "TCP";
}

// An operation-log entry of slot `c` as written; `detail` adds the slot's
// address, port, protocol and transport. A changed slot logs under
// OP_LOG_PARAM_STREAM, the parameter of every camera setting.
static void send_camera_log(int sub_type, int parameter, const camera &c, bool detail)
{
    if (!detail) {
        page_log(on_camera_ipc_callback, sub_type, parameter, c.id + 1);
        return;
    }
    camera_log_detail d;
    memset(&d, 0, sizeof d);
    d.parameter = parameter;
    copy_field(d.ip, field_text(c.ipAddr).c_str());
    d.port = c.managePort;
    d.channel = c.id + 1;
    copy_field(d.protocol, log_protocol_name(c.camProtocol));
    copy_field(d.transport, log_transport_name(c.transmitProtocol));
    d.syncTime = static_cast<uint8_t>(c.syncTime & 0xff);
    page_log_detail(on_camera_ipc_callback, sub_type, parameter, c.id + 1, CAMERA_LOG_DETAIL_TYPE, &d,
                    sizeof d);
}

static void notify_camera(int code, int32_t id)
{
    page_notify(on_camera_ipc_callback, code, &id, sizeof id);
}

static void notify_other_poe(int32_t id, int32_t flag)
{
    const int32_t payload[2] = {id, flag};
    page_notify(on_camera_ipc_callback, REQ_CAMERA_OTHER_POE, payload, sizeof payload);
}

// A full stream address of the request. The slot page shows the stored one
// without its password; receiving exactly that form back keeps the stored
// address, login included.
static bool take_rtsp_url(json_object *req, const char *key, char (&field)[256])
{
    char text[sizeof field] = "";
    if (on_cgi_get_string_from_json(req, key, text, sizeof text) == CGI_TEXT_REFUSED)
        return false;
    if (text != url_without_password(field_text(field)))
        copy_field(field, text);
    return true;
}

// The slot's keys of a set body into `c`; false when a text is refused.
static bool take_slot(json_object *body, camera &c, int type, bool add)
{
    if (!record_take(body, slot_fields, c, RECORD_CLEAR_ABSENT) ||
        // An edit of "type" 1 leaves the login alone.
        (type == 0 && !record_take(body, slot_login_fields, c, RECORD_CLEAR_ABSENT)) ||
        !record_take(body, slot_transport_fields, c, RECORD_CLEAR_ABSENT))
        return false;
    if (c.camProtocol == CAMERA_PROTOCOL_RTSP &&
        (!record_take(body, slot_rtsp_fields, c, RECORD_CLEAR_ABSENT) ||
         !take_rtsp_url(body, "mainrtspurl", c.mainrtspurl) || !take_rtsp_url(body, "subrtspurl", c.subrtspurl)))
        return false;
    if (add) {
        if (!page_string_in(body, "mac_addr", PAGE_STRING_ANY, PAGE_CUT_LONG, c.mac_addr))
            return false;
        if (strcmp(c.mac_addr, "(null)") == 0)
            c.mac_addr[0] = '\0';
        if (!record_take(body, slot_poe_fields, c, RECORD_CLEAR_ABSENT))
            return false;
    }
    return record_take(body, slot_tail_fields, c, RECORD_CLEAR_ABSENT);
}

// Add (/2004) and edit (/2003) of a slot.
static int set_ipc_slot(char *arg, bool add)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER) || check_digital_channel(req.get()) != 0)
        return -1;
    json_object *body = req.get();
    int id = 0;
    on_cgi_get_int_from_json(body, "id", &id);
    const int type = add ? 0 : cgi_json_member_int(body, "type");

    camera c;
    memset(&c, 0, sizeof c);
    osd o;
    memset(&o, 0, sizeof o);
    if (read_camera(KXDB_PATH, &c, id) != 0 || read_osd(KXDB_PATH, &o, id) != 0)
        return -1;
    c.id = id;
    o.id = id;
    if (!page_string_in(body, "name", PAGE_STRING_ANY, PAGE_CUT_LONG, o.name) || !take_slot(body, c, type, add) ||
        write_osd(KXDB_PATH, &o) != 0 || write_camera(KXDB_PATH, &c) != 0)
        return -1;

    if (add) {
        notify_camera(REQ_CAMERA_ADDED, id);
        notify_other_poe(id, cgi_json_member_int(body, "otherPoe") == 1 ? 1 : 0);
        send_camera_log(OP_LOG_CAMERA_ADD, OP_LOG_PARAM_CAMERA_ADD, c, true);
    } else {
        notify_camera(REQ_CAMERA_CHANGED, id);
        send_camera_log(OP_LOG_SETTINGS, OP_LOG_PARAM_STREAM, c, true);
    }
    reply_ok();
    return 0;
}

int on_add_ipc(char *arg)
{
    return set_ipc_slot(arg, true);
}

int on_set_ipc_info(char *arg)
{
    return set_ipc_slot(arg, false);
}

int on_delete_ipc(char *arg)
{
    JsonPtr body;
    int channel = -1;
    if (!page_body_int_or_reply(arg, body,
                                page_member_index("chnid", PAGE_INT_PRESENT, DELETE_IPC_CHANNELS),
                                &channel, PAGE_JSON_ERROR))
        return -1;
    privacy_mask mask;
    memset(&mask, 0, sizeof mask);
    camera c;
    memset(&c, 0, sizeof c);
    osd o;
    memset(&o, 0, sizeof o);
    // Every record is read before any is written: a missing one changes nothing.
    if (read_privacy_mask(KXDB_PATH, &mask, channel) != 0 || read_camera(KXDB_PATH, &c, channel) != 0 ||
        read_osd(KXDB_PATH, &o, channel) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }

    // The areas lose their place and their switch; ids, colours and the
    // rest stay.
    if (mask.id == channel) {
        for (privacy_mask_area &a : mask.area) {
            a.enable = 0;
            a.start_x = 0;
            a.start_y = 0;
            a.area_width = 0;
            a.area_height = 0;
        }
    }
    mask.id = channel;

    const int32_t record_stream = c.record_stream;
    memset(&c, 0, sizeof c);
    c.id = channel;
    c.slot_state = 1;
    c.enable = 0;
    c.record_stream = record_stream;

    o.id = channel;
    char name[sizeof o.name];
    snprintf(name, sizeof name, "CAM%d", channel + 1);
    copy_field(o.name, name);

    if (write_privacy_mask(KXDB_PATH, &mask) != 0 || write_camera(KXDB_PATH, &c) != 0 ||
        write_osd(KXDB_PATH, &o) != 0 || !page_store()) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    notify_camera(REQ_CAMERA_REMOVED, channel);
    notify_other_poe(channel, 0);
    send_camera_log(OP_LOG_CAMERA_REMOVE, OP_LOG_PARAM_CAMERA_REMOVE, c, false);
    reply_ok();
    return 0;
}

// Reads the slot of the request's "id", lets `change` alter it, writes it,
// tells the daemon and logs the change with its detail. False (nothing
// changed, nothing sent) for a body without a slot id, a slot that cannot
// be read or written, or a change that refuses the body (`change` false).
template <typename Change>
static bool change_ipc_slot(json_object *req, Change &&change)
{
    int id;
    if (!page_int_in(req, slot_id, &id))
        return false;
    camera c;
    memset(&c, 0, sizeof c);
    if (read_camera(KXDB_PATH, &c, id) != 0)
        return false;
    c.id = id;
    if (!change(c) || write_camera(KXDB_PATH, &c) != 0)
        return false;
    notify_camera(REQ_CAMERA_CHANGED, id);
    send_camera_log(OP_LOG_SETTINGS, OP_LOG_PARAM_STREAM, c, true);
    return true;
}

int on_set_ipc_user(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER) || check_ipc_user_info(req.get()) != 0)
        return -1;
    json_object *body = req.get();
    if (!change_ipc_slot(body, [body](camera &c) {
            return record_take(body, slot_login_fields, c, RECORD_CLEAR_ABSENT);
        }))
        return -1;
    reply_ok();
    return 0;
}

int on_set_ipc_transport(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    json_object *body = req.get();
    if (!change_ipc_slot(body, [body](camera &c) {
            return record_take(body, transport_fields, c, RECORD_CLEAR_ABSENT);
        }))
        return -1;
    reply_ok();
    return 0;
}
