// Maintenance settings: retention, automatic restart, address filter, UPnP,
// the one-shot flags, the PoE cameras' password and the camera address batch.
#include "system.h"

#include "base/text_field.h"
#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_copy.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "request/cgi_reply.h"

#include <arpa/inet.h>
#include <cstring>

// Reads and changes the recorder's maintenance settings, with the database at KXDB_PATH as the
// meeting point between these handlers and the core daemon. The field tables pair JSON keys with
// record members, so reading and writing a page share one mapping. Setters for retention, restart
// and the address filter store first, then notify the daemon, then answer OK; a failure returns -1
// before the notice. UPnP runs the other way round: the daemon stores the record it is sent, and
// the handler waits for it to appear in the database. The camera address batch writes its rows
// directly and sends no notice.
static constexpr record_field<disk_maintain_info> retention_fields[] = {
    RECORD_INT(disk_maintain_info, "logRetention", logRetention),
    RECORD_INT(disk_maintain_info, "photoRetention", photoRetention),
};

// Used for both printing and setting. A member of autoreboot_conf that is not listed here is
// neither shown nor changed by the page.
static constexpr record_field<autoreboot_conf> autoreboot_fields[] = {
    RECORD_INT(autoreboot_conf, "enable", enable),
    RECORD_INT(autoreboot_conf, "wday", wday),
    RECORD_INT(autoreboot_conf, "hour", hour),
    RECORD_INT(autoreboot_conf, "minutes", minutes),
    RECORD_INT(autoreboot_conf, "seconds", seconds),
};

// The UPnP page shows the mapping states too; the request sets the rest.
static constexpr record_field<upnp> upnp_get_fields[] = {
    RECORD_INT(upnp, "enable", enable),
    RECORD_INT(upnp, "type", type),
    RECORD_INT(upnp, "external_http_port", external_http_port),
    RECORD_INT(upnp, "http_status", http_status),
    RECORD_INT(upnp, "external_rtsp_port", external_rtsp_port),
    RECORD_INT(upnp, "rtsp_status", rtsp_status),
};

// With the two states left out, on_set_upnp_info sends them back to the daemon just as it read
// them. A field added here also belongs in the comparison of upnp_stored.
static constexpr record_field<upnp> upnp_set_fields[] = {
    RECORD_INT(upnp, "enable", enable),
    RECORD_INT(upnp, "type", type),
    RECORD_INT(upnp, "external_http_port", external_http_port),
    RECORD_INT(upnp, "external_rtsp_port", external_rtsp_port),
};

int on_get_auto_maintenance(char *)
{
    disk_maintain_info info;
    memset(&info, 0, sizeof info);
    if (!page_stored_or_reply(read_disk_maintain_info(KXDB_PATH, &info), PAGE_NO_ANSWER))
        return -1;
    page_reply_record(retention_fields, info);
    return 0;
}

// A fixed list, not a range: 6 and 8 are accepted, 7 and 14 are not.
static bool is_retention(int v)
{
    for (int allowed : {-1, 0, 1, 2, 4, 6, 8, 10, 12})
        if (v == allowed)
            return true;
    return false;
}

// Both values must be present and in the list; one bad value refuses the pair, so nothing is
// stored by halves.
int check_auto_maintenance(json_object *obj)
{
    int log = 0, photo = 0;
    if (on_cgi_get_int_from_json(obj, "logRetention", &log) != 0 ||
        on_cgi_get_int_from_json(obj, "photoRetention", &photo) != 0)
        return -1;
    return is_retention(log) && is_retention(photo) ? 0 : -1;
}

// The body is parsed before the check, which needs an object to look into. Unlike
// on_set_auto_reboot, this starts from a zeroed record and not the stored one, so a member of
// disk_maintain_info without an entry in retention_fields is written as 0.
int on_set_auto_maintenance(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_auto_maintenance(obj.get()) != 0)
        return -1;
    disk_maintain_info info;
    memset(&info, 0, sizeof info);
    if (!record_take(obj.get(), retention_fields, info, RECORD_CLEAR_ABSENT) ||
        write_disk_maintain_info(KXDB_PATH, &info) != 0)
        return -1;
    // Sent after the write and without a payload: the notice says only that something changed, and
    // the new values are in the database.
    page_notify(on_system_ipc_callback, REQ_AUTO_MAINTENANCE_CHANGED, nullptr, 0);
    reply_ok();
    return 0;
}

int on_get_auto_reboot(char *)
{
    autoreboot_conf conf;
    memset(&conf, 0, sizeof conf);
    if (!page_stored_or_reply(read_autoreboot_conf(KXDB_PATH, &conf), PAGE_NO_ANSWER))
        return -1;
    page_reply_record(autoreboot_fields, conf);
    return 0;
}

// Reads the stored record, lays the request's five fields over it and writes it back, so the other
// members survive the change.
int on_set_auto_reboot(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    autoreboot_conf conf;
    memset(&conf, 0, sizeof conf);
    // The rest of the record is the daemon's: a record that cannot be read
    // is not replaced, and nothing is announced.
    if (read_autoreboot_conf(KXDB_PATH, &conf) != 0)
        return -1;
    if (!record_take(obj.get(), autoreboot_fields, conf, RECORD_CLEAR_ABSENT) ||
        write_autoreboot_conf(KXDB_PATH, &conf) != 0)
        return -1;
    page_notify(on_system_ipc_callback, REQ_AUTO_REBOOT_CHANGED, nullptr, 0);
    reply_ok();
    return 0;
}

// The page is put together from two single parameters and the table of addresses. All three are
// read before any JSON is built, so a failed read never yields half a page.
int on_get_access_filter(char *)
{
    access_filter rows[ACCESS_FILTER_ROWS];
    memset(rows, 0, sizeof rows);
    int count = 0, enable = 0, type = 0;
    if (read_access_filter(KXDB_PATH, rows, &count) != 0 ||
        !page_param_or_reply("access_filter_enable", 0, &enable, PAGE_NO_ANSWER) ||
        !page_param_or_reply("access_filter_type", 1, &type, PAGE_NO_ANSWER))
        return -1;
    JsonPtr o(json_object_new_object());
    cgi_json_add_int(o.get(), "filterEnable", enable);
    cgi_json_add_int(o.get(), "filterType", type);
    json_object *list = json_object_new_array();
    for (int i = 0; i < count; ++i) {
        json_object *row = json_object_new_object();
        cgi_json_add_int(row, "address_type", rows[i].address_type);
        json_object_object_add(row, "address", json_field(rows[i].address));
        json_object_array_add(list, row);
    }
    // The rows already belong to the list; from here the list belongs to the object, and freeing
    // that frees them all.
    json_object_object_add(o.get(), "filterList", list);
    reply_json(o.get());
    return 0;
}

// Replaces the whole address list; rows are not merged with the stored ones. Every entry is
// converted before the first write, so an address that cannot be taken leaves the stored filter as
// it was.
int on_set_access_filter(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    json_object *list = cgi_json_member(obj.get(), "filterList");
    access_filter rows[ACCESS_FILTER_ROWS];
    memset(rows, 0, sizeof rows);
    int count = 0;
    // Entries beyond ACCESS_FILTER_ROWS are dropped without an error, which keeps `count` inside
    // the array.
    for (size_t i = 0; i < cgi_json_length(list) && count < ACCESS_FILTER_ROWS; ++i) {
        json_object *entry = cgi_json_element(list, i);
        rows[count].address_type = cgi_json_member_int(entry, "address_type");
        if (!page_string_in(entry, "address", PAGE_STRING_ANY, PAGE_CUT_LONG, rows[count].address))
            return -1;
        ++count;
    }
    // Written in this order, stopping at the first failure. The notice comes after all three, so
    // the daemon is not told of a change while its rows are still being written.
    if (set_param_int("access_filter_enable", cgi_json_member_int(obj.get(), "filterEnable")) != 0 ||
        set_param_int("access_filter_type", cgi_json_member_int(obj.get(), "filterType")) != 0 ||
        write_access_filter(KXDB_PATH, rows, count) != 0)
        return -1;
    page_notify(on_system_ipc_callback, REQ_ACCESS_FILTER_CHANGED, nullptr, 0);
    reply_ok();
    return 0;
}

// Joins two records: the external ports and states from upnp, and the recorder's own HTTP and RTSP
// ports from port.
int on_get_upnp_info(char *)
{
    upnp u;
    memset(&u, 0, sizeof u);
    port p;
    memset(&p, 0, sizeof p);
    if (!page_stored_or_reply(read_upnp(KXDB_PATH, &u), PAGE_NO_ANSWER) ||
        !page_stored_or_reply(read_port(KXDB_PATH, &p), PAGE_NO_ANSWER))
        return -1;
    JsonPtr o(json_object_new_object());
    record_print(o.get(), upnp_get_fields, u);
    cgi_json_add_int(o.get(), "http_port", p.httpPort);
    cgi_json_add_int(o.get(), "rtsp_port", p.rtspPort);
    reply_json(o.get());
    return 0;
}

// 1 once the stored mapping holds the fields of `sent` that the page sets,
// 0 while not, -1 when it cannot be read.
static int upnp_stored(const upnp &sent)
{
    upnp u;
    memset(&u, 0, sizeof u);
    if (read_upnp(KXDB_PATH, &u) != 0)
        return -1;
    // Compares the same four fields as upnp_set_fields. One missing here would let the wait end
    // before that field is stored.
    return u.enable == sent.enable && u.type == sent.type && u.external_http_port == sent.external_http_port &&
           u.external_rtsp_port == sent.external_rtsp_port;
}

// The stored record is read, changed by the request and sent whole. Two such requests at once
// could each send a copy lacking the other's change, hence the lock around reading, sending and
// waiting.
int on_set_upnp_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    // The daemon stores the whole record it is sent: another request reads
    // it only once this one's change is stored.
    page_copy_lock lock("upnp");
    // Without the lock nothing is read or sent. Once held, it lasts until the function returns, so
    // it covers the wait below as well.
    if (!lock.held())
        return -1;
    upnp u;
    memset(&u, 0, sizeof u);
    // The daemon stores what it gets: a record that cannot be read is not
    // sent in place of the stored one.
    if (read_upnp(KXDB_PATH, &u) != 0 || !record_take(obj.get(), upnp_set_fields, u, RECORD_KEEP_ABSENT))
        return -1;
    page_notify(on_system_ipc_callback, REQ_SET_UPNP, &u, sizeof u);
    page_wait_stored(REQ_SET_UPNP, [&u] { return upnp_stored(u); });
    reply_ok();
    return 0;
}

// Answers OK only after the 0 is stored; on failure the flag keeps its value and the function
// returns -1.
int on_clear_fs_dbup_flag(char *)
{
    if (set_param_int("kxfs_dbup", 0) != 0)
        return -1;
    reply_ok();
    return 0;
}

int on_clear_permission_update(char *)
{
    if (set_param_int("permission_update", 0) != 0)
        return -1;
    reply_ok();
    return 0;
}

// The return value says nothing about the outcome: the daemon's result is printed by
// on_modify_poe_camera_pwd_cb.
int on_modify_poe_camera_pwd(char *)
{
    page_exchange(on_system_ipc_callback, REQ_CHANGE_POE_PASSWORD, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

// Passes the daemon's result on as decimal text, zero and negative values alike. The longest,
// "-2147483648", takes 12 bytes with its terminator.
void on_modify_poe_camera_pwd_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        char text[16];
        snprintf(text, sizeof text, "%d", result);
        reply_text(text);
    });
}

// No reply is awaited, so the OK does not report what the daemon made of the notice.
int on_poe_camera_notify(char *)
{
    page_notify(on_system_ipc_callback, REQ_POE_NOTICE, nullptr, 0);
    reply_ok();
    return 0;
}

int on_set_camera_ip_batch(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    // Starts empty so that a request without startip fails in inet_pton, which accepts nothing but
    // a complete dotted address.
    char start[32] = "";
    struct in_addr addr;
    if (on_cgi_get_string_from_json(obj.get(), "startip", start, sizeof start) == CGI_TEXT_REFUSED ||
        inet_pton(AF_INET, start, &addr) != 1)
        return -1;
    // s_addr is in network byte order, so octet[0] is the first number of the address on any
    // processor.
    const unsigned char *octet = reinterpret_cast<const unsigned char *>(&addr.s_addr);
    const int addresses = cgi_json_member_int(obj.get(), "chnNum");
    const int per_address = cgi_json_member_int(obj.get(), "chnFre");
    int slots = 32;
    if (kxdb_param_int("max_cameras", 32, &slots) != 0)
        return -1;
    // The parameter may lower the number of slots but not raise it above CAMERA_SLOTS.
    if (slots > CAMERA_SLOTS)
        slots = CAMERA_SLOTS;
    int slot = 0;
    // Ends at whichever runs out first, addresses or slots. A chnFre of 0 or less would never
    // advance `slot`, so the loop is skipped altogether.
    for (int k = 0; per_address > 0 && k < addresses && slot < slots; ++k) {
        char text[16];
        // The last octet counts on within its network, wrapping at 256.
        snprintf(text, sizeof text, "%u.%u.%u.%u", octet[0], octet[1], octet[2],
                 static_cast<unsigned>((octet[3] + k % 256) % 256));
        for (int j = 0; j < per_address && slot < slots; ++j)
            // A slot without its row stops the batch: "OK" means every
            // address is stored.
            if (write_camera_ip(KXDB_PATH, slot++, text) != 0)
                return -1;
    }
    reply_ok();
    return 0;
}
