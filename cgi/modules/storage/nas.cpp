// Network disks: NFS and SMB/CIFS shares added, changed and deleted as disk
// rows and announced to the daemon, and the share search of a server.
#include "storage.h"

#include "base/text_field.h"
#include "json_owner.h"
#include "kxbase.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"
#include "storage_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

static const char *nas_kind(int type)
{
    return type == DISK_TYPE_NFS ? "NFS" : "SMB/CIFS";
}

static void log_nas(int sub_type, int kind, const disk &row, const char *kind_text)
{
    disk_log_detail detail;
    memset(&detail, 0, sizeof detail);
    copy_field(detail.kind, kind_text);
    copy_field(detail.address, field_text(row.address).c_str());
    copy_field(detail.directory, field_text(row.directory).c_str());
    page_log_detail(on_storage_ipc_callback, sub_type, OP_LOG_PARAM_NONE, row.port, kind, &detail,
                    sizeof detail);
}

// A user name or password: the whole request value decoded, then cut to
// the field, so that an escape is never split and the stored text is the
// one the user typed. False for a refused text (cgi_json_text_refused).
template <size_t N>
static bool copy_decoded(char (&dst)[N], json_object *value)
{
    if (cgi_json_text_refused(value))
        return false;
    std::string text = cgi_json_text(value);
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    get_url_decode(buf.data());
    copy_field(dst, buf.data());
    return true;
}

// The port of a share: an integer naming a disk port, else none (-1).
static int nas_port(json_object *value)
{
    int port = 0;
    return cgi_json_int_value(value, &port) && port >= 1 && port <= DISK_PORTS ? port : -1;
}

// The network-disk row of one share into `row`: enabled, property 1, the
// texts cut to their fields; an empty password keeps the port's stored one.
// 0, -1 when that stored row cannot be read, or CGI_TEXT_REFUSED when a
// text is refused.
static int nas_row(int port, int type, json_object *vendor, json_object *address,
                   json_object *directory, json_object *user, json_object *password, disk &row)
{
    memset(&row, 0, sizeof row);
    row.port = port;
    row.enable = 1;
    row.type = type;
    row.property = 1;
    if (!page_string_of(vendor, PAGE_STRING_ANY, PAGE_CUT_LONG, row.vendor) ||
        !page_string_of(address, PAGE_STRING_ANY, PAGE_CUT_LONG, row.address) ||
        !page_string_of(directory, PAGE_STRING_ANY, PAGE_CUT_LONG, row.directory) ||
        !copy_decoded(row.userName, user) || !copy_decoded(row.password, password))
        return CGI_TEXT_REFUSED;
    if (row.password[0] != '\0')
        return 0;
    disk stored;
    const int read = read_disk(KXDB_PATH, &stored, port);
    if (read == 0)
        memcpy(row.password, stored.password, sizeof row.password);
    return read == 0 || read == KXDB_NO_ROW ? 0 : -1;
}

int on_add_disk_nas(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    json_object *o = obj.get();
    int type = DISK_TYPE_NFS;
    on_cgi_get_int_from_json(o, "type", &type);
    const int num = cgi_json_member_int(o, "num");
    json_object *ports = cgi_json_member(o, "port");
    nas_port_list list;
    memset(&list, 0, sizeof list);
    std::vector<disk> rows;
    // Entries past the port list have no port: a "num" beyond it reads no
    // further, however large.
    const size_t given = std::min(cgi_json_length(ports), static_cast<size_t>(std::max(num, 0)));
    for (size_t at = 0; at < given && list.count < NAS_PORT_LIST_PORTS; ++at) {
        const int port = nas_port(cgi_json_element(ports, at));
        if (port < 0)
            continue;
        rows.emplace_back();
        const int taken = nas_row(port, type, cgi_json_element(cgi_json_member(o, "vendor"), at),
                                  cgi_json_element(cgi_json_member(o, "address"), at),
                                  cgi_json_element(cgi_json_member(o, "directory"), at),
                                  cgi_json_element(cgi_json_member(o, "userName"), at),
                                  cgi_json_element(cgi_json_member(o, "password"), at), rows.back());
        if (taken != 0) {
            if (taken != CGI_TEXT_REFUSED)
                page_answer_write(PAGE_TEXT_ERROR);
            return -1;
        }
        list.port[list.count++] = port;
    }
    // Every stored password read before the first row is written.
    for (const disk &row : rows)
        if (write_disk(KXDB_PATH, &row) != 0) {
            page_answer_write(PAGE_TEXT_ERROR);
            return -1;
        }
    if (page_exchange(on_storage_ipc_callback, REQ_ADD_NAS, &list, sizeof list, PAGE_TEXT_ERROR) == 0)
        return 0;
    for (const disk &row : rows)
        log_nas(OP_LOG_NAS_ADD, DISK_LOG_DETAIL_KIND, row, nas_kind(type));
    return 0;
}

int on_update_disk_nas(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    json_object *o = obj.get();
    const int port = nas_port(cgi_json_member(o, "port"));
    if (port < 0)
        return -1;
    const int type = cgi_json_member_int(o, "type");
    disk row;
    const int taken = nas_row(port, type, cgi_json_member(o, "vendor"), cgi_json_member(o, "address"),
                              cgi_json_member(o, "directory"), cgi_json_member(o, "userName"),
                              cgi_json_member(o, "password"), row);
    if (taken == CGI_TEXT_REFUSED)
        return -1;
    if (taken != 0 || write_disk(KXDB_PATH, &row) != 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    int32_t payload = port;
    if (page_exchange(on_storage_ipc_callback, REQ_UPDATE_NAS, &payload, sizeof payload,
                      PAGE_TEXT_ERROR) == 0)
        return 0;
    const char *kind = type == DISK_TYPE_NFS ? "NFS" : type == DISK_TYPE_SMB ? "SMB/CIFS" : "";
    log_nas(OP_LOG_NAS_CHANGE, DISK_LOG_DETAIL_CHANGED_KIND, row, kind);
    return 0;
}

// The daemon drops the shares; their rows stay for it to change.
int on_del_disk_nas(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    const int num = cgi_json_member_int(obj.get(), "num");
    json_object *ports = cgi_json_member(obj.get(), "port");
    nas_port_list list;
    memset(&list, 0, sizeof list);
    std::vector<disk> rows;
    for (int i = 0; i < num && i < NAS_PORT_LIST_PORTS; ++i) {
        const int port = nas_port(cgi_json_element(ports, static_cast<size_t>(i)));
        if (port < 0)
            continue;
        list.port[list.count++] = port;
        disk row;
        memset(&row, 0, sizeof row);
        // Shares are dropped only when the log can name them.
        const int read = read_disk(KXDB_PATH, &row, port);
        if (read < 0) {
            page_answer_write(PAGE_TEXT_ERROR);
            return -1;
        }
        if (read == 0 && row.port != 0)
            rows.push_back(row);
    }
    if (page_exchange(on_storage_ipc_callback, REQ_DEL_NAS, &list, sizeof list, PAGE_TEXT_ERROR) == 0)
        return 0;
    for (const disk &row : rows)
        log_nas(OP_LOG_NAS_DELETE, DISK_LOG_DETAIL_KIND, row, nas_kind(row.type));
    return 0;
}

void on_update_disk_nas_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        JsonPtr o(json_object_new_object());
        cgi_json_add_int(o.get(), "status", 0);
        cgi_json_add_int(o.get(), "res", result);
        reply_json(o.get());
    });
}

int on_search_disk_nas(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    nas_search_req req;
    memset(&req, 0, sizeof req);
    req.port = cgi_json_member_int(obj.get(), "port");
    if (!page_string_in(obj.get(), "serverAddr", PAGE_STRING_ANY, PAGE_CUT_LONG, req.serverAddr))
        return -1;
    page_exchange(on_storage_ipc_callback, REQ_SEARCH_NAS, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

void on_search_disk_nas_cb(int count, const void *payload)
{
    page_print_record<nas_search_reply>(count, payload, [](const nas_search_reply &r) {
        const int paths = r.count < 0 ? 0 : r.count > NAS_SEARCH_PATHS ? NAS_SEARCH_PATHS : r.count;
        JsonPtr o(json_object_new_object());
        json_object_object_add(o.get(), "resultString", json_object_new_string(paths > 0 ? "OK" : "NO"));
        json_object *list = json_object_new_array();
        for (int i = 0; i < paths; ++i) {
            json_object *entry = json_object_new_object();
            json_object_object_add(entry, "filePath", json_field(r.filePath[i]));
            json_object_array_add(list, entry);
        }
        json_object_object_add(o.get(), "NAS", list);
        reply_json(o.get());
    });
}
