// Login and logout: the sessions of the browser interface.
#include "access/session_store.h"
#include "base/text_field.h"
#include "base/web_utils.h"
#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "request/cgi_reply.h"
#include "sysroot.h"
#include "system/system.h"
#include "system/user_fields.h"

#include <cstring>

int config_ssl_params()
{
    int rc = 0;
    // The parent first: mkdir makes one level.
    for (const char *dir : {"/mnt/nand/ssl", "/mnt/nand/ssl/tmp"}) {
        if (IsDirExisted(dir) == 0)
            continue;
        if (web_system({"mkdir", sysroot_path(dir)}) != 0)
            rc = -1;
    }
    return rc;
}

bool is_md5_text(const char *text)
{
    if (!text)
        return false;
    size_t n = 0;
    for (; text[n]; ++n) {
        char c = text[n];
        bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex || n >= 32)
            return false;
    }
    return n == 32;
}

static unsigned char ascii_lower(unsigned char c)
{
    return static_cast<unsigned char>(c + ((c >= 'A' && c <= 'Z') ? 32 : 0));
}

// The sent hash against the stored one, letters without regard to case; the
// time taken does not depend on where they differ.
static bool same_md5(const char (&stored)[USER_PASSWORD_LEN], const char (&sent)[33])
{
    unsigned diff = strnlen(sent, sizeof sent) == 32 ? 0 : 1;
    for (size_t i = 0; i < 32; ++i)
        diff |= static_cast<unsigned>(ascii_lower(static_cast<unsigned char>(stored[i])) ^
                                      ascii_lower(static_cast<unsigned char>(sent[i])));
    return diff == 0;
}

// The login's result: the account's type, -1 (no such account, disabled,
// wrong or unusable credentials) or -2 (an account that may not log in here).
static int login_type(const char *name, const char (&md5)[33], const user &account)
{
    if (name[0] == '\0' || account.id == -1 || account.enable != 1)
        return -1;
    if (account.type == 3)
        return -2;
    char stored[USER_PASSWORD_LEN];
    copy_field(stored, field_text(account.password).c_str());
    if (!is_md5_text(stored) || !same_md5(stored, md5))
        return -1;
    return account.type;
}

namespace {
// What a login answers of the recorder beside the account.
struct login_device {
    int failover_mode = 0;
    int same_channel = 0;   // "same_channel_exist" is 2
    std::string hardware, software, model;
};
} // namespace

// False when the database cannot be read.
static bool read_login_device(login_device &d)
{
    page_params params;
    d.failover_mode = params.integer("failover_mode", 0);
    d.same_channel = params.integer("same_channel_exist", 0) == 2 ? 1 : 0;
    d.hardware = params.text("hardware_version", 32, "V1.1");
    d.software = params.text("software_version", 256, "7x.7.0.9");
    d.model = params.text("model", 256, "");
    return !params.failed();
}

static void add_account(json_object *o, const user &account, const login_device &device,
                        const char *session_id)
{
    json_object_object_add(o, "userName", json_field(account.name));
    cgi_json_add_int(o, "permission", account.permission);
    record_print(o, user_local_fields, account);
    // The browser reads the login's key under this spelling.
    cgi_json_add_int(o, "remotePermisson", account.remotePermission);
    record_print(o, user_remote_fields, account);
    json_object_object_add(o, "sessionId", json_object_new_string(session_id));
    cgi_json_add_int(o, "failoverMode", device.failover_mode);
    cgi_json_add_int(o, "sameChannel", device.same_channel);
    cgi_json_add_text(o, "hardwareVersion", device.hardware);
    cgi_json_add_text(o, "softwareVersion", device.software);
    cgi_json_add_text(o, "model", device.model);
}

static void send_login_log(const char *name)
{
    op_log_record log;
    cgi_init_log_info(&log);
    log.subType = OP_LOG_LOGIN;
    log.parameter = OP_LOG_PARAM_GENERAL;
    // The browser has no "userName" cookie before its first login.
    copy_field(log.user, name);
    cgi_send_log_info(on_system_ipc_callback, &log);
}

int on_user_login(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return 0;
    char name[256] = "";
    char md5[33] = "";
    if (on_cgi_get_string_from_json(req.get(), "userName", name, sizeof name) == CGI_TEXT_REFUSED ||
        on_cgi_get_string_from_json(req.get(), "md5", md5, sizeof md5) == CGI_TEXT_REFUSED)
        return 0;
    config_ssl_params();

    user account;
    memset(&account, 0, sizeof account);
    account.id = -1;
    login_device device;
    // An account or a setting that cannot be read is no refused password.
    if (read_user_by_name(KXDB_PATH, &account, name) < 0 || !read_login_device(device)) {
        page_answer_write(PAGE_TEXT_ERROR);
        return 0;
    }
    int type = login_type(name, md5, account);

    char session_id[SESSION_ID_LEN + 1] = "";
    if (type >= 0) {
        // A session that could not be recorded would turn every next request
        // away: the login fails visibly instead.
        if (get_session_id(session_id) != 0 ||
            session_store_add(session_id, account) != 0) {
            CGI_LOG("no session could be recorded");
            page_answer_write(PAGE_TEXT_ERROR);
            return 0;
        }
    }

    JsonPtr reply(json_object_new_object());
    cgi_json_add_int(reply.get(), "type", type);
    if (type >= 0) {
        add_account(reply.get(), account, device, session_id);
        send_login_log(name);
    }
    reply_text(json_object_to_json_string(reply.get()));
    return 0;
}

int on_user_logout(char *)
{
    // The entry names the user of the session, before the session goes.
    op_log_record log;
    cgi_init_log_info(&log);
    log.subType = OP_LOG_LOGOUT;
    log.parameter = OP_LOG_PARAM_GENERAL;
    char id[64];
    if (get_request_session_id(id, sizeof id))
        session_store_remove(id);
    cgi_send_log_info(on_system_ipc_callback, &log);
    reply_ok();
    return 0;
}
