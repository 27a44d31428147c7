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
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <climits>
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
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    int enable = 0;
    if (!page_int_in(obj.get(), {"sshEnable", PAGE_INT_OR_ZERO, 0, 1}, &enable))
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
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) ||
        set_param_int(param, cgi_json_member_int(obj.get(), key)) != 0)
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
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    int mode = 0;
    if (!page_int_in(obj.get(), {"recordMode", PAGE_INT_OR_ZERO, 0, RECORD_MODE_MAX}, &mode))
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
    char address[128] = "";
    if (!page_int_in(obj, page_member_index("id", PAGE_INT_PRESENT, CAMERA_SLOTS)) ||
        !page_int_in(obj, {"enable", PAGE_INT_PRESENT, 0, 1}) ||
        on_cgi_get_string_from_json(obj, "ipAddr", address, sizeof address) != 0 || address[0] == '\0' ||
        !page_int_in(obj, {"managePort", PAGE_INT_PRESENT, 0, INT_MAX}))
        return -1;
    return 0;
}

int on_set_camera_quick(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_ipc_parms(obj.get()) != 0)
        return -1;
    camera cam;
    memset(&cam, 0, sizeof cam);
    const int32_t id = cgi_json_member_int(obj.get(), "id");
    // The rest of the slot belongs to the camera pages: it is kept, and a
    // slot that cannot be read is not replaced by a cleared one.
    if (read_camera(KXDB_PATH, &cam, id) != 0)
        return -1;
    cam.id = id;
    if (!record_take(obj.get(), camera_quick_fields, cam, RECORD_CLEAR_ABSENT))
        return -1;
    cam.camProtocol = 0;
    if (write_camera(KXDB_PATH, &cam) != 0)
        return -1;
    page_notify(on_aging_callback, cam.enable == 1 ? REQ_CAMERA_ADDED : REQ_CAMERA_REMOVED, &cam.id,
                sizeof cam.id);
    reply_ok();
    return 0;
}
