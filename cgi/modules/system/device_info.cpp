// Device information (/1009, /1020), device id and host name (/1012) and
// the general settings of the local outputs (/6080, /6081).
#include "system.h"

#include "base/text_field.h"
#include "json_owner.h"
#include "kxbase.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "request/cgi_reply.h"

#include <cstdlib>
#include <cstring>

// Serves the device information page and the general settings of the local outputs. Device
// information comes from the daemon: print_system_info merges its record with stored parameters
// and the uptime text. General settings are read from the display and network records and the
// parameters alone. Both setters run their check function first, store the values, and only then
// notify the daemon, sharing store_host_name and announce_device_id_and_host_name. A setter that
// fails returns -1 before its OK is written.
#define APPLY_SECTION_SIZE 32

// Leaves a terminated text in the buffer in every case except a null buffer or a size below 1,
// which are refused untouched. On -1 the buffer is empty, or holds the uncut output when no place
// to cut was found.
int get_uptime_text(char *buffer, int size)
{
    if (!buffer || size < 1)
        return -1;
    buffer[0] = '\0';
    FILE *p = kx_vpopen("uptime", "r");
    if (!p)
        return -1;
    // Reads at most size - 1 bytes, so the terminator fits even when the output is longer than the
    // buffer.
    size_t got = fread(buffer, 1, static_cast<size_t>(size - 1), p);
    buffer[got] = '\0';
    kx_vpclose(p);
    // " 10:15:01 up 3 days,  2:04,  2 users,  load average: ..." ends before
    // the user count; a text without "users" ends before "load".
    long cut;
    // Five characters, ",  2 ", stand before "users" in the example, so the cut falls on the comma
    // and leaves " 10:15:01 up 3 days,  2:04".
    if (const char *users = strstr(buffer, "users"))
        cut = (users - buffer) - 5;
    else if (const char *l = strchr(buffer, 'l'))
        cut = (l - buffer) - 2;
    else
        return -1;
    // A match close to the start would give a negative index; it becomes 0 and an empty text.
    buffer[cut < 0 ? 0 : cut] = '\0';
    return 0;
}

int on_get_system_info(char *)
{
    page_exchange(on_system_ipc_callback, REQ_GET_SYSTEM_INFO, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

// The device-information keys that come straight from the daemon's record.
static constexpr record_field<sys_info_reply> sys_info_fields[] = {
    RECORD_TEXT(sys_info_reply, "deviceName", model),
    RECORD_INT(sys_info_reply, "deviceId", deviceId),
    RECORD_TEXT(sys_info_reply, "product", model),
    RECORD_TEXT(sys_info_reply, "hwver", hwver),
    RECORD_TEXT(sys_info_reply, "software", software),
    RECORD_INT(sys_info_reply, "oemversion", oemversion),
    RECORD_TEXT(sys_info_reply, "sn", sn),
    RECORD_TEXT(sys_info_reply, "prefix", prefix),
};

// A table of its own because the plugin versions are printed between these keys and
// sys_info_fields.
static constexpr record_field<sys_info_reply> sys_info_network_fields[] = {
    RECORD_TEXT(sys_info_reply, "macAddress", macAddress),
    RECORD_INT(sys_info_reply, "kxddns", kxddns),
};

// Printed into the nested "resource" object, not beside the other keys.
static constexpr record_field<sys_info_reply> sys_info_resource_fields[] = {
    RECORD_INT(sys_info_reply, "displayNum", displayNum),
    RECORD_INT(sys_info_reply, "maxAudioOut", maxAudioOut),
    RECORD_INT(sys_info_reply, "maxNetworkLan", maxNetworkLan),
    RECORD_INT(sys_info_reply, "maxSensor", maxSensor),
    RECORD_INT(sys_info_reply, "maxAlarm", maxAlarm),
    RECORD_INT(sys_info_reply, "maxCameras", maxCameras),
    RECORD_INT(sys_info_reply, "masRs485", masRs485),
};

static int print_system_info(const sys_info_reply &r)
{
    page_params params;
    char uptime[64];
    // The result can be ignored, because the buffer is terminated whether or not the call
    // succeeds.
    get_uptime_text(uptime, sizeof uptime);

    JsonPtr info(json_object_new_object());
    json_object *o = info.get();
    cgi_json_add_text(o, "hostName", "");
    record_print(o, sys_info_fields, r);
    // The last argument is the text used when the parameter is not stored.
    cgi_json_add_text(o, "pluginVersion", params.text("plugin_version", 32, "1.0"));
    cgi_json_add_text(o, "mpluginVersion", params.text("mplugin_version", 32, "1.0"));
    record_print(o, sys_info_network_fields, r);
    cgi_json_add_text(o, "uptime", uptime);
    cgi_json_add_text(o, "sncode", field_text(r.sn));
    json_object *res = json_object_new_object();
    record_print(res, sys_info_resource_fields, r);
    json_object_object_add(o, "resource", res);
    cgi_json_add_int(o, "kxfsDbup", params.integer("kxfs_dbup", 0));
    cgi_json_add_int(o, "transProtocol", params.integer("transport_protocol", 0));
    cgi_json_add_int(o, "streamInfo", params.integer("stream_information", 0));
    cgi_json_add_int(o, "oemonlineupdate", params.integer("oemupdateonline", 0));
    cgi_json_add_text(o, "company", params.text("company", 64, "Vantrelle"));
    cgi_json_add_int(o, "isSupportTalk", r.isSupportTalk);
    // One test covers the parameter reads above. It has to come after the last of them and before
    // reply_json, so that a failed read replaces the page instead of leaving a wrong value in it.
    if (params.failed())
        return page_print_failed();
    reply_json(o);
    return CGI_REPLY_DONE;
}

void on_get_system_info_cb(int count, const void *payload)
{
    page_print_record<sys_info_reply>(count, payload, print_system_info);
}

// Accepts labels of 1 to 63 letters, digits or hyphens, separated by dots: "nvr-1.local" passes,
// while ".a", "a..b" and "a." fail on an empty label.
bool is_valid_host_name(const char *name)
{
    if (!name || !*name)
        return false;
    size_t label = 0;
    // The loop has no end condition; it leaves through the branch for the terminator, which must
    // stay ahead of the character test.
    for (const char *p = name;; ++p) {
        char c = *p;
        // A dot and the end of the text both close a label, so the last label gets the same length
        // test as the others.
        if (c == '.' || c == '\0') {
            if (label == 0 || label > 63)
                return false;
            if (c == '\0')
                return true;
            label = 0;
            continue;
        }
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
        ++label;
    }
}

// The member's text; "" (no valid host name) when it is absent or refused.
static std::string host_name_of(json_object *obj, const char *key)
{
    // Sized like the record's field, so a name accepted here also fits when store_host_name copies
    // it.
    char name[sizeof(network::hostName)] = "";
    return on_cgi_get_string_from_json(obj, key, name, sizeof name) == 0 ? name : "";
}

int check_system_info(json_object *obj)
{
    if (!cgi_json_member(obj, "hostName") || !is_valid_host_name(host_name_of(obj, "hostName").c_str()))
        return -1;
    return page_int_in(obj, {"deviceId", PAGE_INT_PRESENT, 1, 255}) ? 0 : -1;
}

// Stores the host name in the network record `n` as read; 0, or -1 when it
// could not be written.
static int store_host_name(network &n, const std::string &name)
{
    // Only this field changes and the whole record is written back, so n must come from a
    // successful read_network; a merely zeroed record would wipe the other network settings.
    copy_field(n.hostName, name.c_str());
    return write_network(KXDB_PATH, &n);
}

static void announce_device_id_and_host_name(int device_id)
{
    int32_t id = device_id;
    page_notify(on_system_ipc_callback, REQ_DEVICE_ID_CHANGED, &id, sizeof id);
    char section[APPLY_SECTION_SIZE];
    // All 32 bytes are sent, so those after the text must be defined.
    memset(section, 0, sizeof section);
    snprintf(section, sizeof section, "%s", "hostname");
    page_notify(on_system_ipc_callback, REQ_APPLY_SERVICE, section, sizeof section);
}

int on_set_system_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_system_info(obj.get()) != 0)
        return -1;
    int id = 0;
    // The result is not tested because check_system_info has already required a deviceId of 1 to
    // 255.
    on_cgi_get_int_from_json(obj.get(), "deviceId", &id);
    // Nothing is stored or announced unless the host name's record is.
    network n;
    memset(&n, 0, sizeof n);
    // The order of the two calls matters: the write is reached only when the read succeeded.
    if (read_network(KXDB_PATH, &n) != 0 || store_host_name(n, host_name_of(obj.get(), "hostName")) != 0)
        return -1;
    if (set_param_int("deviceid", id) != 0)
        return -1;
    announce_device_id_and_host_name(id);
    reply_ok();
    return 0;
}

// A parameter stored as text, read as an integer.
static int param_text_int(page_params &params, const char *key, const char *def)
{
    // atoi gives 0 for text that does not start with a number. A failed read shows up only in
    // params.failed(), which the caller must test.
    return atoi(params.text(key, 8, def).c_str());
}

// Combines three sources: the display record, the network record and the parameters. If one of
// them cannot be read, no settings are printed.
int on_get_general_info(char *)
{
    display d;
    memset(&d, 0, sizeof d);
    network n;
    memset(&n, 0, sizeof n);
    // The second record is read only when the first succeeded, so at most one failure is handled.
    if (!page_stored_or_reply(read_display(KXDB_PATH, &d), PAGE_NO_ANSWER) ||
        !page_stored_or_reply(read_network(KXDB_PATH, &n), PAGE_NO_ANSWER))
        return -1;

    page_params params;
    JsonPtr info(json_object_new_object());
    json_object *o = info.get();
    cgi_json_add_int(o, "displayMode", param_text_int(params, "display_mode", "0"));
    cgi_json_add_int(o, "hdmihotplug", param_text_int(params, "hdmihotplug", "1"));
    cgi_json_add_int(o, "mainResolution", d.mainResolution);
    cgi_json_add_int(o, "hdmiAudioOn", d.hdmiAudioOn);
    cgi_json_add_int(o, "homologous", params.integer("homologous", 1));
    cgi_json_add_int(o, "curControl", d.curControl);
    cgi_json_add_int(o, "subEnable", d.subEnable);
    cgi_json_add_int(o, "subResolution", d.subResolution);
    cgi_json_add_int(o, "audioOutputOn", d.audioOutputOn);
    cgi_json_add_int(o, "audioVolume", d.audioVolume);
    cgi_json_add_int(o, "deviceId", param_text_int(params, "deviceid", "255"));
    cgi_json_add_text(o, "hostname", field_text(n.hostName));
    cgi_json_add_int(o, "wizardEnable", param_text_int(params, "wizard_enable", "0"));
    cgi_json_add_int(o, "hideTaskBar", param_text_int(params, "hide_taskbar", "0"));
    cgi_json_add_int(o, "hideToolBar", param_text_int(params, "hide_toolbar", "0"));
    if (params.failed())
        return -1;
    reply_json(o);
    return 0;
}

// Returns 0 or -1 and writes no answer. The two resolutions only have to be present; their values
// are not compared with a range here.
int check_general_info(json_object *obj)
{
    if (!cgi_json_member(obj, "mainResolution") || !cgi_json_member(obj, "subResolution") ||
        !cgi_json_member(obj, "hostname") || !is_valid_host_name(host_name_of(obj, "hostname").c_str()))
        return -1;
    for (const char *flag : {"audioOutputOn", "hdmiAudioOn", "wizardEnable", "displayMode", "subEnable"})
        if (!page_int_in(obj, {flag, PAGE_INT_OR_ZERO, 0, 1}))
            return -1;
    int volume = 0;
    // The volume moves in steps of ten: 50 passes, 55 leaves a remainder of 5 and is refused.
    if (!page_int_in(obj, {"audioVolume", PAGE_INT_OR_ZERO, 0, 100}, &volume) || volume % 10 != 0)
        return -1;
    return page_int_in(obj, {"deviceId", PAGE_INT_OR_ZERO, 0, 256}) ? 0 : -1;
}

namespace {
// Sent to the daemon as raw bytes, so the order and width of the fields are the message format.
struct output_resolution_req {
    int32_t screen;   // 0 main, 1 sub
    int32_t resolution;
};

// Also a raw message; on_set_general_info fills it by position, so reordering the fields would
// swap values without a build error.
struct audio_output_req {
    int32_t hdmiAudioOn;
    int32_t audioOutputOn;
    int32_t audioVolume;
};
} // namespace

// The steps depend on their order: check, read both records, store the display, the host name and
// the parameters, then announce. A failing write ends the handler there, and what was stored
// before it stays stored.
int on_set_general_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_general_info(obj.get()) != 0)
        return -1;
    json_object *o = obj.get();
    // Every record the page changes is read before any is written: without
    // one nothing is stored or sent.
    display d;
    memset(&d, 0, sizeof d);
    network n;
    memset(&n, 0, sizeof n);
    if (read_display(KXDB_PATH, &d) != 0 || read_network(KXDB_PATH, &n) != 0)
        return -1;
    // The old values are saved now because d is overwritten below, and the later steps need them
    // to tell what changed.
    const int cur_control = d.curControl;
    const int main_before = d.mainResolution;
    const int sub_before = d.subResolution;

    d.mainResolution = cgi_json_member_int(o, "mainResolution");
    d.audioOutputOn = cgi_json_member_int(o, "audioOutputOn");
    d.audioVolume = cgi_json_member_int(o, "audioVolume");
    d.audioStereo = cgi_json_member_int(o, "audioStereo");
    d.hdmiAudioOn = cgi_json_member_int(o, "hdmiAudioOn");
    d.subResolution = cgi_json_member_int(o, "subResolution");
    // Kept apart from d on purpose: d.subEnable must still hold the stored value for the
    // comparison after the write.
    const int sub_enable = cgi_json_member_int(o, "subEnable");
    const int homologous = cgi_json_member_int(o, "homologous");
    const int homologous_changed = cgi_json_member_int(o, "isHomologousChanged");
    if (homologous_changed) {
        // The second output is on exactly when the two are not homologous: 0 gives subEnable 1,
        // and any other value gives 0. quick_screen is stored with the same result.
        d.subEnable = homologous == 0 ? 1 : 0;
        if (set_param_int("homologous", homologous) != 0 || set_param_int("quick_screen", d.subEnable) != 0)
            return -1;
    }
    if (write_display(KXDB_PATH, &d) != 0)
        return -1;
    // Sent only for a real change, with curControl 0, and not when homologous changed, since that
    // path ends in a reboot request. With 0 stored and 1 requested, the message carries 1.
    if (d.subEnable != sub_enable && cur_control == 0 && !homologous_changed) {
        int32_t v = sub_enable;
        page_notify(on_system_ipc_callback, REQ_SET_SUB_OUTPUT, &v, sizeof v);
    }
    if (store_host_name(n, host_name_of(o, "hostname")) != 0)
        return -1;
    const int device_id = cgi_json_member_int(o, "deviceId");
    // The chain stops at the first parameter that cannot be stored, and nothing below is then
    // announced.
    if (set_param_int("deviceid", device_id) != 0 ||
        set_param_int("wizard_enable", cgi_json_member_int(o, "wizardEnable")) != 0 ||
        set_param_int("display_mode", cgi_json_member_int(o, "displayMode")) != 0 ||
        set_param_int("hdmihotplug", cgi_json_member_int(o, "hdmihotplug")) != 0 ||
        set_param_int("stream_information", cgi_json_member_int(o, "streamInfo")) != 0)
        return -1;
    announce_device_id_and_host_name(device_id);
    // A change of either resolution sends both outputs, main first, and the closing notice follows
    // once both are out.
    if (d.mainResolution != main_before || d.subResolution != sub_before) {
        output_resolution_req main_out = {0, d.mainResolution};
        output_resolution_req sub_out = {1, d.subResolution};
        page_notify(on_system_ipc_callback, REQ_SET_OUTPUT_RESOLUTION, &main_out, sizeof main_out);
        page_notify(on_system_ipc_callback, REQ_SET_OUTPUT_RESOLUTION, &sub_out, sizeof sub_out);
        page_notify(on_system_ipc_callback, REQ_RESOLUTION_CHANGED, nullptr, 0);
    }
    // Sent on each successful save, without a comparison with the old audio values.
    audio_output_req audio = {d.hdmiAudioOn, d.audioOutputOn, d.audioVolume};
    page_notify(on_system_ipc_callback, REQ_SET_AUDIO_OUTPUT, &audio, sizeof audio);
    page_log(on_system_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_DISPLAY, 0);
    // The text depends on curControl as it was read; this handler does not change it.
    reply_text(cur_control != 0 ? "SUB" : "OK");
    // Comes after the reply, so the page's answer is written before the reboot is requested.
    if (homologous_changed)
        page_notify(on_system_ipc_callback, REQ_REBOOT, nullptr, 0);
    return 0;
}
