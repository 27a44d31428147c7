// Maintenance settings: retention, automatic restart, address filter, UPnP,
// the one-shot flags, the PoE cameras' password and the camera address batch.
#include "system.h"

#include "cgi_ipc.h"
#include "cgi_reply.h"
#include "json_owner.h"
#include "kxdb.h"
#include "req_codes.h"
#include "text_field.h"
#include "web_utils.h"

#include <arpa/inet.h>
#include <cstring>

static void reply_json(json_object *o)
{
    cgi_writeback_webserver(CGI_KIND_JSON, json_object_to_json_string(o));
}

static void reply_ok()
{
    cgi_writeback_webserver(CGI_KIND_TEXT, "OK");
}

int on_get_auto_maintenance(char *)
{
    disk_maintain_info info;
    memset(&info, 0, sizeof info);
    read_disk_maintain_info(KXDB_PATH, &info);
    JsonPtr o(json_object_new_object());
    system_add_int(o.get(), "logRetention", info.logRetention);
    system_add_int(o.get(), "photoRetention", info.photoRetention);
    reply_json(o.get());
    return 0;
}

static bool is_retention(int v)
{
    for (int allowed : {-1, 0, 1, 2, 4, 6, 8, 10, 12})
        if (v == allowed)
            return true;
    return false;
}

int check_auto_maintenance(json_object *obj)
{
    int log = 0, photo = 0;
    if (on_cgi_get_int_from_json(obj, "logRetention", &log) != 0 ||
        on_cgi_get_int_from_json(obj, "photoRetention", &photo) != 0)
        return -1;
    return is_retention(log) && is_retention(photo) ? 0 : -1;
}

int on_set_auto_maintenance(char *arg)
{
    JsonPtr obj(get_request_tokener_json_object(arg));
    if (!obj || check_auto_maintenance(obj.get()) != 0)
        return -1;
    disk_maintain_info info;
    memset(&info, 0, sizeof info);
    info.logRetention = system_body_int(obj.get(), "logRetention");
    info.photoRetention = system_body_int(obj.get(), "photoRetention");
    write_disk_maintain_info(KXDB_PATH, &info);
    system_notify(REQ_AUTO_MAINTENANCE_CHANGED, nullptr, 0);
    reply_ok();
    return 0;
}

int on_get_auto_reboot(char *)
{
    autoreboot_conf conf;
    memset(&conf, 0, sizeof conf);
    read_autoreboot_conf(KXDB_PATH, &conf);
    JsonPtr o(json_object_new_object());
    system_add_int(o.get(), "enable", conf.enable);
    system_add_int(o.get(), "wday", conf.wday);
    system_add_int(o.get(), "hour", conf.hour);
    system_add_int(o.get(), "minutes", conf.minutes);
    system_add_int(o.get(), "seconds", conf.seconds);
    reply_json(o.get());
    return 0;
}

int on_set_auto_reboot(char *arg)
{
    JsonPtr obj(get_request_tokener_json_object(arg));
    if (!obj)
        return -1;
    autoreboot_conf conf;
    memset(&conf, 0, sizeof conf);
    // The rest of the record is the daemon's: a record that cannot be read
    // is not replaced.
    if (read_autoreboot_conf(KXDB_PATH, &conf) == 0) {
        conf.enable = system_body_int(obj.get(), "enable");
        conf.wday = system_body_int(obj.get(), "wday");
        conf.hour = system_body_int(obj.get(), "hour");
        conf.minutes = system_body_int(obj.get(), "minutes");
        conf.seconds = system_body_int(obj.get(), "seconds");
        write_autoreboot_conf(KXDB_PATH, &conf);
    }
    system_notify(REQ_AUTO_REBOOT_CHANGED, nullptr, 0);
    reply_ok();
    return 0;
}

int on_get_access_filter(char *)
{
    access_filter rows[ACCESS_FILTER_ROWS];
    memset(rows, 0, sizeof rows);
    int count = 0;
    read_access_filter(KXDB_PATH, rows, &count);
    JsonPtr o(json_object_new_object());
    system_add_int(o.get(), "filterEnable", get_param_int("access_filter_enable", 0));
    system_add_int(o.get(), "filterType", get_param_int("access_filter_type", 1));
    json_object *list = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        json_object *row = json_object_new_object();
        system_add_int(row, "address_type", rows[i].address_type);
        json_object_object_add(row, "address", json_field(rows[i].address));
        json_object_array_add(list, row);
    }
    json_object_object_add(o.get(), "filterList", list);
    reply_json(o.get());
    return 0;
}

int on_set_access_filter(char *arg)
{
    JsonPtr obj(get_request_tokener_json_object(arg));
    if (!obj)
        return -1;
    set_param_int("access_filter_enable", system_body_int(obj.get(), "filterEnable"));
    set_param_int("access_filter_type", system_body_int(obj.get(), "filterType"));
    json_object *list = cgi_json_member(obj.get(), "filterList");
    access_filter rows[ACCESS_FILTER_ROWS];
    memset(rows, 0, sizeof rows);
    int count = 0;
    for (size_t i = 0; i < cgi_json_length(list) && count < ACCESS_FILTER_ROWS; ++i) {
        json_object *entry = cgi_json_element(list, i);
        rows[count].address_type = system_body_int(entry, "address_type");
        copy_field(rows[count].address, cgi_json_text(cgi_json_member(entry, "address")));
        ++count;
    }
    write_access_filter(KXDB_PATH, rows, count);
    system_notify(REQ_ACCESS_FILTER_CHANGED, nullptr, 0);
    reply_ok();
    return 0;
}

int on_get_upnp_info(char *)
{
    upnp u;
    memset(&u, 0, sizeof u);
    read_upnp(KXDB_PATH, &u);
    port p;
    memset(&p, 0, sizeof p);
    read_port(KXDB_PATH, &p);
    JsonPtr o(json_object_new_object());
    system_add_int(o.get(), "enable", u.enable);
    system_add_int(o.get(), "type", u.type);
    system_add_int(o.get(), "external_http_port", u.external_http_port);
    system_add_int(o.get(), "http_status", u.http_status);
    system_add_int(o.get(), "external_rtsp_port", u.external_rtsp_port);
    system_add_int(o.get(), "rtsp_status", u.rtsp_status);
    system_add_int(o.get(), "http_port", p.httpPort);
    system_add_int(o.get(), "rtsp_port", p.rtspPort);
    reply_json(o.get());
    return 0;
}

int on_set_upnp_info(char *arg)
{
    JsonPtr obj(get_request_tokener_json_object(arg));
    if (!obj)
        return -1;
    upnp u;
    memset(&u, 0, sizeof u);
    // The daemon stores what it gets: a record that cannot be read is not
    // sent in place of the stored one.
    if (read_upnp(KXDB_PATH, &u) == 0) {
        on_cgi_get_int_from_json(obj.get(), "enable", &u.enable);
        on_cgi_get_int_from_json(obj.get(), "type", &u.type);
        on_cgi_get_int_from_json(obj.get(), "external_http_port", &u.external_http_port);
        on_cgi_get_int_from_json(obj.get(), "external_rtsp_port", &u.external_rtsp_port);
        system_notify(REQ_SET_UPNP, &u, sizeof u);
    }
    reply_ok();
    return 0;
}

int on_clear_fs_dbup_flag(char *)
{
    set_param_int("kxfs_dbup", 0);
    reply_ok();
    return 0;
}

int on_clear_permission_update(char *)
{
    set_param_int("permission_update", 0);
    reply_ok();
    return 0;
}

int on_modify_poe_camera_pwd(char *)
{
    cgi_start_ipc(on_system_ipc_callback, REQ_CHANGE_POE_PASSWORD, 0, nullptr, 0);
    cgi_stop_ipc();
    if (g_callback_done.load() == 0)
        cgi_error_to_webserver(CGI_KIND_JSON);
    return 0;
}

void on_modify_poe_camera_pwd_cb(int length, const void *payload)
{
    if (!payload || length < static_cast<int>(sizeof(int32_t)))
        return;
    int32_t result;
    memcpy(&result, payload, sizeof result);
    char text[16];
    snprintf(text, sizeof text, "%d", result);
    cgi_writeback_webserver(CGI_KIND_TEXT, text);
    g_callback_done.store(1);
}

int on_poe_camera_notify(char *)
{
    system_notify(REQ_POE_NOTICE, nullptr, 0);
    reply_ok();
    return 0;
}

int on_set_camera_ip_batch(char *arg)
{
    JsonPtr obj(get_request_tokener_json_object(arg));
    if (!obj)
        return -1;
    char start[32] = "";
    on_cgi_get_string_from_json(obj.get(), "startip", start, sizeof start);
    struct in_addr addr;
    if (inet_pton(AF_INET, start, &addr) != 1)
        return -1;
    const unsigned char *octet = reinterpret_cast<const unsigned char *>(&addr.s_addr);
    const int addresses = system_body_int(obj.get(), "chnNum");
    const int per_address = system_body_int(obj.get(), "chnFre");
    int slots = get_param_int("max_cameras", 32);
    if (slots > CAMERA_SLOTS)
        slots = CAMERA_SLOTS;
    int slot = 0;
    for (int k = 0; per_address > 0 && k < addresses && slot < slots; ++k) {
        char text[16];
        // The last octet counts on within its network, wrapping at 256.
        snprintf(text, sizeof text, "%u.%u.%u.%u", octet[0], octet[1], octet[2],
                 static_cast<unsigned>((octet[3] + k % 256) % 256));
        for (int j = 0; j < per_address && slot < slots; ++j)
            write_camera_ip(KXDB_PATH, slot++, text);
    }
    reply_ok();
    return 0;
}
