// Small information pages of the camera screens: the known protocols and
// their models, IPv6 and PoE facts, the days of a month with recordings, a
// camera's model type, the models of all channels, the channels in motion,
// the chip code, and a command text for the local display program.
#include "access/access.h"
#include "base/text_field.h"
#include "camera/camera.h"
#include "camera_info_records.h"
#include "json_owner.h"
#include "kxdb.h"
#include "kxnet.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "req_codes.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

// The stored protocol that must not show the model list.
#define PROTOCOL_WITHOUT_MODEL_LIST 2

// The models of a protocol; null when they cannot be read.
static json_object *protocol_models_json(int protocol)
{
    // The rows are allocated by the read and handed over through list, so they have to be released
    // with ipc_destroy once the JSON has been built from them.
    ipc_model *list = nullptr;
    int count = 0;
    if (read_ipc_models_by_protocol(KXDB_PATH, &list, protocol, &count) != 0)
        return nullptr;
    json_object *models = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        json_object *m = json_object_new_object();
        cgi_json_add_int(m, "id", list[i].id);
        json_object_object_add(m, "name", json_field(list[i].name));
        cgi_json_add_int(m, "alarm_type", list[i].alarm_type);
        cgi_json_add_int(m, "default_model", list[i].default_model);
        json_object_array_add(models, m);
    }
    ipc_destroy(list);
    return models;
}

// Lists each protocol with its models nested inside, which takes one further database read per
// protocol. If any of these reads fails, the page returns -1 and prints no partial list. Although
// it is a get, it can also write to the database, see the display_model step below.
int on_get_ipc_protocols(char *)
{
    ipc_protocol *list = nullptr;
    int count = 0;
    if (!page_stored_or_reply(read_ipc_protocols(KXDB_PATH, &list, &count), PAGE_NO_ANSWER))
        return -1;
    JsonPtr reply(json_object_new_object());
    json_object *protocols = json_object_new_array();
    // Attached before it is filled, so the reply owns the array and an early return frees
    // everything through JsonPtr.
    json_object_object_add(reply.get(), "protocols", protocols);
    for (int i = 0; i < count; ++i) {
        ipc_protocol &p = list[i];
        // p refers to the row itself, so the correction shows in this reply as well as in the
        // database. The test for 1 keeps the write from being repeated: once 0 is stored, later
        // calls skip it.
        if (p.id == PROTOCOL_WITHOUT_MODEL_LIST && p.display_model == 1) {
            p.display_model = 0;
            write_ipc_protocol(KXDB_PATH, &p);
        }
        json_object *o = json_object_new_object();
        cgi_json_add_int(o, "id", p.id);
        json_object_object_add(o, "name", json_field(p.name));
        cgi_json_add_int(o, "protocolFunction", p.protocolFunction);
        cgi_json_add_int(o, "enable", p.enable);
        cgi_json_add_int(o, "display_model", p.display_model);
        json_object_array_add(protocols, o);
        json_object *models = protocol_models_json(p.id);
        if (!models) {
            // The rows are held by a plain pointer, so this exit has to release them by hand, as
            // the normal one does. The half-built JSON is freed by reply, which already owns o.
            release_ipc_protocol(&list);
            return -1;
        }
        json_object_object_add(o, "models", models);
    }
    release_ipc_protocol(&list);
    reply_json(reply.get());
    return 0;
}

static void reply_number(int value)
{
    // The longest int, -2147483648, needs 11 characters and a NUL, so 16 bytes hold every value.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    reply_text(text);
}

int on_get_have_ipv6(char *)
{
    reply_number(net_is_haveipv6() ? 1 : 0);
    return 0;
}

// The PoE camera password never leaves the recorder.
int on_get_poe_password(char *)
{
    reply_text("");
    return 0;
}

int on_get_max_poe_num(char *)
{
    int max = 0;
    if (!page_param_or_reply("max_poe_num", 0, &max, PAGE_NO_ANSWER))
        return -1;
    reply_number(max);
    return 0;
}

// Tests only that the three members are there. What they contain is left to on_search_record_days.
int check_record_days_info(json_object *req)
{
    for (const char *key : {"time", "chnid", "streamType"})
        if (!cgi_json_member(req, key))
            return -1;
    return 0;
}

// Asks for the recording days of one channel in one month. The reply comes through one of the two
// callbacks below, depending on whether the days arrive as numbers or as characters.
int on_search_record_days(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER) || check_record_days_info(req.get()) != 0)
        return -1;
    json_object *r = req.get();
    int chnid = -1;
    // The range check must come first: chnid is used for the playback right here and later as an
    // index into the channel mask.
    if (!page_int_in(r, page_member_index("chnid", PAGE_INT_PRESENT, NVR_MAX_CHANNELS), &chnid) ||
        !cgi_channel_allowed(WEB_RIGHT_PLAYBACK, chnid))
        return -1;
    char time_text[32];
    if (on_cgi_get_string_from_json(r, "time", time_text, sizeof time_text) != 0)
        return -1;
    // Fields that do not parse stay zero: year 1900, month 1 at worst.
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    // Only year and month go into the request; the day and time are parsed but not used. tm counts
    // years from 1900 and months from 0, so "2024-03-15 00:00:00" gives 124 and 2, which become
    // 2024 and 3 below.
    strptime(time_text, "%Y-%m-%d %H:%M:%S", &tm);
    record_days_req p;
    memset(&p, 0, sizeof p);
    // Any number other than 1 becomes 0, so the request carries no other stream type.
    p.streamType = cgi_json_member_int(r, "streamType") == 1 ? 1 : 0;
    p.year = tm.tm_year + 1900;
    p.month = tm.tm_mon + 1;
    // The mask is text, so it is filled with the character '0', not with zero bytes. Channel 3
    // then gives "0001" followed by zeros.
    memset(p.channel_mask_text, '0', NVR_MAX_CHANNELS);
    p.channel_mask_text[chnid] = '1';
    page_exchange(on_camera_ipc_callback, REQ_GET_RECORD_DAYS, &p, sizeof p, PAGE_JSON_ERROR);
    return 0;
}

// Shared by both reply layouts; has_recording tells what counts as a recording in each. Callers
// must name Day explicitly, because a lambda converts to the function pointer only when the type
// need not be deduced from it.
template <typename Day>
static void print_days(const Day (&day)[RECORD_DAYS], bool (*has_recording)(Day))
{
    JsonPtr days(json_object_new_array());
    // Prints RECORD_DAYS entries whatever the length of the month, so the position in the array
    // alone identifies the day.
    for (int d = 0; d < RECORD_DAYS; ++d)
        json_object_array_add(days.get(), json_object_new_int(has_recording(day[d]) ? 1 : 0));
    reply_json(days.get());
}

void on_search_record_days_cb(int count, const void *payload)
{
    page_print_record<record_days_reply>(count, payload, [](const record_days_reply &r) {
        print_days<int32_t>(r.day, [](int32_t v) { return v != 0; });
    });
}

void on_search_record_days_str_cb(int count, const void *payload)
{
    // Here each day is a character, so the comparison is with '0'. Testing against the number 0,
    // as for the numeric reply, would report every '0' as a recording.
    page_print_record<record_days_str_reply>(count, payload, [](const record_days_str_reply &r) {
        print_days<char>(r.day, [](char c) { return c != '0'; });
    });
}

int on_web_get_ipc_model_type(char *arg)
{
    return camera_get_by_member(arg, REQ_GET_IPC_MODEL_TYPE, camera_any_id, PAGE_TEXT_ERROR);
}

void on_web_get_ipc_model_type_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t type) {
        JsonPtr reply(json_object_new_object());
        cgi_json_add_int(reply.get(), "type", type);
        reply_json(reply.get());
    });
}

int on_web_get_channels_model(char *)
{
    page_exchange(on_camera_ipc_callback, REQ_GET_CHANNELS_MODEL, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

static void print_channels_model(const channels_model_reply &r)
{
    JsonPtr reply(json_object_new_object());
    json_object *list = json_object_new_array();
    // Walks the whole fixed array, so slots without a camera are listed too.
    for (const channel_model_reply &c : r.channel) {
        json_object *o = json_object_new_object();
        cgi_json_add_int(o, "chnid", c.chnid);
        json_object_object_add(o, "ipaddr", json_field(c.ipaddr));
        json_object_object_add(o, "model", json_field(c.model));
        json_object_object_add(o, "fwversion", json_field(c.fwversion));
        json_object_array_add(list, o);
    }
    json_object_object_add(reply.get(), "IPC", list);
    reply_json(reply.get());
}

void on_web_get_channels_model_cb(int count, const void *payload)
{
    if (count < 1 || !payload) {
        page_reply_short();
        return;
    }
    // The record holds an entry for every channel, and allocating it keeps that size off the
    // stack. Copying the payload also avoids reading it through a pointer that may not be aligned
    // for the struct.
    std::unique_ptr<channels_model_reply> r(new channels_model_reply);
    memcpy(r.get(), payload, sizeof *r);
    page_print_done(print_channels_model, *r);
}

int on_web_get_motion_status(char *)
{
    page_exchange(on_camera_ipc_callback, REQ_GET_MOTION_STATUS, nullptr, 0, PAGE_TEXT_ERROR);
    return 0;
}

void on_web_get_motion_status_cb(int count, const void *payload)
{
    page_print_record<uint64_t>(count, payload, [](uint64_t mask) {
        camera_reply_text_member("Motion", camera_mask_text(mask, NVR_MAX_CHANNELS));
    });
}

int on_web_get_chip_code(char *)
{
    page_exchange(on_camera_ipc_callback, REQ_GET_CHIP_CODE, nullptr, 0, PAGE_TEXT_ERROR);
    return 0;
}

// A text within `size` bytes, up to its first NUL.
static std::string bytes_text(const char *bytes, size_t size)
{
    // strnlen stops at size, so bytes without a NUL are not read past their end.
    return std::string(bytes, strnlen(bytes, size));
}

void camera_reply_text_member(const char *key, const std::string &text)
{
    JsonPtr reply(json_object_new_object());
    cgi_json_add_text(reply.get(), key, text);
    reply_json(reply.get());
}

// Writes bit i of the mask as character i, so the lowest bit comes first, the reverse of written
// binary. Mask 5 with n = 4 gives "1010": channels 0 and 2 are set. n must not exceed 64, as a
// wider shift of a uint64_t is undefined.
std::string camera_mask_text(uint64_t mask, int n)
{
    std::string text(static_cast<size_t>(n), '0');
    for (int i = 0; i < n; ++i)
        if ((mask >> i) & 1u)
            text[static_cast<size_t>(i)] = '1';
    return text;
}

void on_get_get_chip_code_cb(int length, const void *payload)
{
    page_print_bytes(length, payload, 1, [](const char *bytes, size_t size) {
        camera_reply_text_member("chip_code", bytes_text(bytes, size));
    });
}

int on_web_sendto_qt_cmd(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    gui_command_req p;
    memset(&p, 0, sizeof p);
    // Only a refused text ends the page. With other results the request still goes out, and a cmd
    // that was not filled is the empty text left by memset.
    if (on_cgi_get_string_from_json(req.get(), "cmd", p.cmd, sizeof p.cmd) == CGI_TEXT_REFUSED)
        return -1;
    page_exchange(on_camera_ipc_callback, REQ_GUI_COMMAND, &p, sizeof p, PAGE_TEXT_ERROR);
    return 0;
}

void on_get_qt_cmd_result_cb(int length, const void *payload)
{
    // The result text starts behind a fixed prefix. The subtraction is unsigned, so it needs size
    // to be at least GUI_COMMAND_RESULT_OFFSET; a smaller size would wrap to a huge length.
    page_print_bytes(length, payload, GUI_COMMAND_RESULT_OFFSET, [](const char *bytes, size_t size) {
        camera_reply_text_member("result", bytes_text(bytes + GUI_COMMAND_RESULT_OFFSET,
                                               size - GUI_COMMAND_RESULT_OFFSET));
    });
}
