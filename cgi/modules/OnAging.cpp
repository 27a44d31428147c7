// The settings page of commissioning: five switches, each set in one step
// (SSH, automatic login, the record mode of all channels, the start-up
// wizard, one camera slot). The daemon is only notified, so the reply
// callback handles nothing.
#include "access/dispatchreq.h"
#include "aging/aging.h"
#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <cstring>

static const web_res web_res_aging[] = {
    {"/3300", on_set_ssh_enable, WEB_ADMIN},
    {"/3301", on_set_auto_login, WEB_ADMIN},
    {"/3302", on_set_all_record_mode, WEB_ADMIN},
    {"/3303", on_set_wizard_enable, WEB_ADMIN},
    {"/3304", on_set_camera_quick, WEB_ADMIN},
};

WEB_RES_MODULE(aging, web_res_aging, WEB_RES_ORDER_AGING)

int on_aging_callback(int value, const uint32_t *, const void *)
{
    return value;
}

int on_set_ssh_enable(char *arg)
{
    JsonPtr obj(get_request_tokener_json_object(arg));
    if (!obj)
        return -1;
    const int enable = cgi_json_member_int(obj.get(), "sshEnable");
    if (enable != 0 && enable != 1)
        return -1;
    port p;
    memset(&p, 0, sizeof p);
    if (read_port(KXDB_PATH, &p) != 0)
        return -1;
    p.enableSsh = enable;
    if (write_port(KXDB_PATH, &p) != 0)
        return -1;
    reply_ok();
    char section[32] = "more";
    page_notify(on_aging_callback, REQ_APPLY_SERVICE, section, sizeof section);
    return 0;
}

// Stores the body's integer `key` as the named parameter `param`.
static int set_param_from_json(char *arg, const char *key, const char *param)
{
    JsonPtr obj(get_request_tokener_json_object(arg));
    if (!obj || set_param_int(param, cgi_json_member_int(obj.get(), key)) != 0)
        return -1;
    reply_ok();
    return 0;
}

int on_set_auto_login(char *arg)
{
    return set_param_from_json(arg, "autoLoginEnable", "local_auth_enable");
}

int on_set_wizard_enable(char *arg)
{
    return set_param_from_json(arg, "wizardEnable", "wizard_enable");
}

int on_set_all_record_mode(char *arg)
{
    JsonPtr obj(get_request_tokener_json_object(arg));
    if (!obj)
        return -1;
    const int mode = cgi_json_member_int(obj.get(), "recordMode");
    if (mode < 0 || mode > RECORD_MODE_MAX)
        return -1;
    record rows[RECORD_CHANNELS];
    memset(rows, 0, sizeof rows);
    if (read_rows_each(KXDB_PATH, read_record, rows, RECORD_CHANNELS) != 0)
        return -1;
    for (record &row : rows)
        row.mode = mode;
    if (write_records(KXDB_PATH, rows, RECORD_CHANNELS, ~uint64_t{0}) != 0)
        return -1;
    reply_ok();
    for (int32_t channel = 0; channel < RECORD_CHANNELS; ++channel)
        page_notify(on_aging_callback, REQ_RECORD_MODE_CHANGED, &channel, sizeof channel);
    return 0;
}

// The slot's address and credentials; an empty password keeps the stored one.
static constexpr record_field<camera> camera_quick_fields[] = {
    RECORD_INT(camera, "enable", enable),
    RECORD_TEXT(camera, "ipAddr", ipAddr),
    RECORD_INT(camera, "managePort", managePort),
    RECORD_TEXT(camera, "userName", userName),
    RECORD_SECRET(camera, "password", password),
};

int check_ipc_parms(json_object *obj)
{
    int id = 0, enable = 0, port_number = 0;
    char address[128] = "";
    if (on_cgi_get_int_from_json(obj, "id", &id) != 0 || id < 0 || id >= CAMERA_SLOTS ||
        on_cgi_get_int_from_json(obj, "enable", &enable) != 0 || (enable != 0 && enable != 1) ||
        on_cgi_get_string_from_json(obj, "ipAddr", address, sizeof address) != 0 || address[0] == '\0' ||
        on_cgi_get_int_from_json(obj, "managePort", &port_number) != 0 || port_number < 0)
        return -1;
    return 0;
}

int on_set_camera_quick(char *arg)
{
    JsonPtr obj(get_request_tokener_json_object(arg));
    if (!obj || check_ipc_parms(obj.get()) != 0)
        return -1;
    camera cam;
    memset(&cam, 0, sizeof cam);
    const int32_t id = cgi_json_member_int(obj.get(), "id");
    // The rest of the slot belongs to the camera pages: it is kept, and a
    // slot that cannot be read is not replaced by a cleared one.
    if (read_camera(KXDB_PATH, &cam, id) != 0)
        return -1;
    cam.id = id;
    record_take(obj.get(), camera_quick_fields, cam, RECORD_CLEAR_ABSENT);
    cam.camProtocol = 0;
    if (write_camera(KXDB_PATH, &cam) != 0)
        return -1;
    page_notify(on_aging_callback, cam.enable == 1 ? REQ_CAMERA_ADDED : REQ_CAMERA_REMOVED, &cam.id,
                sizeof cam.id);
    reply_ok();
    return 0;
}
