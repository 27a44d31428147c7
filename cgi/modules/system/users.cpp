// The user accounts: list, add, change, delete, and the branding package's
// default accounts.
#include "access/access.h"
#include "access/session_store.h"
#include "base/text_field.h"
#include "base/web_utils.h"
#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"
#include "request/cgi_reply.h"
#include "system/system.h"
#include "system/user_fields.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Names clash when they agree in this many leading characters.
#define USER_NAME_CLASH_LEN 31

// The account list's keys before the rights; the stored hash never leaves
// the recorder.
static constexpr record_field<user> user_list_fields[] = {
    RECORD_INT(user, "enable", enable),
    RECORD_TEXT(user, "name", name),
    RECORD_SECRET(user, "password", password),
    RECORD_INT(user, "type", type),
    RECORD_INT(user, "permission", permission),
};

// What an account that is no administrator may not change of its own record.
static constexpr record_field<user> user_own_fields[] = {
    RECORD_INT(user, "enable", enable),
    RECORD_TEXT(user, "name", name),
    RECORD_INT(user, "type", type),
    RECORD_INT(user, "permission", permission),
    RECORD_INT(user, "remotePermission", remotePermission),
};

static constexpr record_field<user_oem> user_oem_fields[] = {
    RECORD_INT(user_oem, "id", id),
    RECORD_INT(user_oem, "enable", enable),
    RECORD_TEXT(user_oem, "name", name),
    RECORD_SECRET(user_oem, "password", password),
    RECORD_INT(user_oem, "type", type),
    RECORD_INT(user_oem, "permission", permission),
    RECORD_INT(user_oem, "remotePermission", remotePermission),
};

// The rows of every id into `rows`; slots without a row read as free. False
// when the accounts cannot be read: no list of none.
static bool read_all_users(std::vector<user> &rows)
{
    rows.assign(USER_MAX_COUNT, user());
    int count = USER_MAX_COUNT;
    if (read_users(KXDB_PATH, rows.data(), &count) != 0)
        return false;
    rows.resize(static_cast<size_t>(count));
    return true;
}

// 1 when an account other than `except` has a name that agrees with `name`
// in its first USER_NAME_CLASH_LEN characters, 0 when none has, -1 when the
// accounts cannot be read.
static int user_name_clash(const char *name, int except)
{
    std::vector<user> rows;
    if (!read_all_users(rows))
        return -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].enable != 0 && static_cast<int>(i) != except &&
            strncmp(field_text(rows[i].name).c_str(), name, USER_NAME_CLASH_LEN) == 0)
            return 1;
    }
    return 0;
}

// Bit i of each mask: character i (i < 32) of its channel string is '1'.
static void set_channel_masks(user &u)
{
    const char *strings[4] = {u.localliveview, u.localplayback, u.remoteliveview, u.remoteplayback};
    for (size_t m = 0; m < 4; ++m) {
        const char *s = strings[m];
        uint32_t mask = 0;
        for (size_t i = 0; i < 32 && i < USER_CHANNELS_LEN && s[i] != '\0'; ++i)
            if (s[i] == '1')
                mask |= uint32_t(1) << i;
        u.channel_masks[m] = mask;
    }
}

// Copies each right and channel string that the request carries; false when
// a text is refused.
static bool take_rights(json_object *req, user &u)
{
    return record_take(req, user_local_fields, u, RECORD_KEEP_ABSENT) &&
           record_take(req, user_remote_fields, u, RECORD_KEEP_ABSENT);
}

static void send_users_changed(const int32_t *id)
{
    page_notify(on_system_ipc_callback, REQ_USERS_CHANGED, id, id ? sizeof *id : 0);
}

// The account members as the account pages read them: whole numbers.
static constexpr page_int_rule user_id = page_member_index("id", PAGE_INT_WHOLE, USER_MAX_COUNT);
static constexpr page_int_rule user_type = {"type", PAGE_INT_WHOLE, 0, 3};
static constexpr page_int_rule user_permission = {"permission", PAGE_INT_WHOLE, -1, INT_MAX};
static constexpr page_int_rule user_remote_permission = {"remotePermission", PAGE_INT_WHOLE, -1,
                                                         INT_MAX};

// A password member as the account pages take it: 32 hexadecimal digits.
static bool md5_password(json_object *req)
{
    char password[33];
    return page_string_in(req, "password", PAGE_STRING_SET, PAGE_REFUSE_LONG, password) &&
           is_md5_text(password);
}

// A name and a password hash that an account can be logged in with.
static bool usable_credentials(json_object *req)
{
    return page_string_in(req, "name", PAGE_STRING_SET) && md5_password(req);
}

static int check_add_user_info(json_object *req)
{
    if (!page_int_in(req, user_type) || !page_int_in(req, user_permission) ||
        !page_int_in(req, user_remote_permission))
        return -1;
    return usable_credentials(req) ? 0 : -1;
}

int on_get_user_list(char *)
{
    // The page has no error answer: accounts that cannot be read answer nothing.
    std::vector<user> rows;
    if (!read_all_users(rows))
        return 0;
    JsonPtr list(json_object_new_array());
    for (size_t i = 0; i < rows.size(); ++i) {
        const user &u = rows[i];
        if (u.enable == 0)
            continue;
        json_object *o = json_object_new_object();
        cgi_json_add_int(o, "id", static_cast<int>(i));
        record_print(o, user_list_fields, u);
        record_print(o, user_local_fields, u);
        cgi_json_add_int(o, "remotePermission", u.remotePermission);
        record_print(o, user_remote_fields, u);
        json_object_array_add(list.get(), o);
    }
    reply_json(list.get());
    return 0;
}

int on_add_new_user(char *arg)
{
    if (!arg || arg[0] == '\0')
        return 0;
    // Accounts that cannot be counted get the answer of an add not stored.
    const int accounts = read_user_count(KXDB_PATH);
    if (accounts < 0 || accounts >= USER_MAX_COUNT) {
        reply_text("FAILED_FULL");
        return 0;
    }
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER) || check_add_user_info(req.get()) != 0)
        return 0;

    user u;
    memset(&u, 0, sizeof u);
    // Both are there: check_add_user_info found them.
    if (!page_string_or_reply(req.get(), "name", PAGE_STRING_SET, PAGE_CUT_LONG, u.name, PAGE_NO_ANSWER) ||
        !page_string_or_reply(req.get(), "password", PAGE_STRING_SET, PAGE_CUT_LONG, u.password,
                              PAGE_NO_ANSWER))
        return 0;
    const int clash = user_name_clash(u.name, -1);
    if (clash != 0) {
        reply_text(clash > 0 ? "SAMEUSER" : "FAILED_FULL");
        return 0;
    }
    u.enable = 1;
    page_int_in(req.get(), user_type, &u.type);
    page_int_in(req.get(), user_permission, &u.permission);
    page_int_in(req.get(), user_remote_permission, &u.remotePermission);
    if (!take_rights(req.get(), u))
        return 0;
    copy_field(u.short_text, "0");
    set_channel_masks(u);

    // Taken by another request since the count above, or not stored.
    if (add_user(KXDB_PATH, &u) != 0 || !page_store()) {
        reply_text("FAILED_FULL");
        return 0;
    }
    send_users_changed(nullptr);
    page_log(on_system_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_USER_ADD, 0);
    char reply[32];
    snprintf(reply, sizeof reply, "%s%d", "id=", u.id);
    reply_text(reply);
    return 0;
}

// A change that an account which is no administrator may make: its own
// record, found by `id`, with only the password changed; every other key the
// body carries holds the stored value.
static bool own_password_change(json_object *req, int id, const user &stored, bool in_use)
{
    const user *me = cgi_session_account();
    if (!me || !in_use || me->id != id)
        return false;
    user asked = stored;
    if (!record_take(req, user_own_fields, asked, RECORD_KEEP_ABSENT) || !take_rights(req, asked))
        return false;
    return record_same(user_own_fields, asked, stored) &&
           record_same(user_local_fields, asked, stored) &&
           record_same(user_remote_fields, asked, stored);
}

// What /6072 may store, as /6071 checks it: a type of 0 to 3, a password of
// 32 hexadecimal digits (empty: unchanged), a name that is a non-empty text.
static bool valid_user_change(json_object *req)
{
    if (cgi_json_member(req, "type") && !page_int_in(req, user_type))
        return false;
    if (cgi_json_member(req, "password") &&
        !(page_string_in(req, "password", PAGE_STRING_SET) ? md5_password(req)
                                                            : page_string_in(req, "password", PAGE_STRING_ONLY)))
        return false;
    return !cgi_json_member(req, "name") || page_string_in(req, "name", PAGE_STRING_SET);
}

// 1 when `id` holds the one enabled administrator left (without it nobody
// could administer the recorder), 0 when not, -1 when the accounts cannot be
// read.
static int last_administrator(int id)
{
    std::vector<user> rows;
    if (!read_all_users(rows))
        return -1;
    int admins = 0;
    bool is_admin = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].enable == 0 || rows[i].type != 0)
            continue;
        ++admins;
        is_admin = is_admin || static_cast<int>(i) == id;
    }
    return is_admin && admins == 1 ? 1 : 0;
}

// True when the request's "name" is `stored`, the account's name, as it is
// (a name of more than USER_NAME_CLASH_LEN characters that /6071 stored
// too): no change, which is neither cut nor a new name.
static bool name_unchanged(json_object *req, const std::string &stored)
{
    char name[USER_NAME_LEN];
    return page_string_in(req, "name", PAGE_STRING_SET, PAGE_REFUSE_LONG, name) && stored == name;
}

int on_set_user_info(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return 0;
    // Without an "id" the page changes account 0.
    int id = 0;
    if (cgi_json_member(req.get(), "id") && !page_int_in(req.get(), user_id, &id))
        return 0;
    if (!valid_user_change(req.get()))
        return 0;

    // A slot is free when it has no row or its record is disabled; a failed
    // read is no free slot.
    user u;
    memset(&u, 0, sizeof u);
    const int got = read_user(KXDB_PATH, &u, id);
    if (got != 0 && got != KXDB_NO_ROW)
        return 0;
    bool in_use = got == 0 && u.enable != 0;
    int new_type = u.type;
    if (in_use && u.type == 0 && page_int_in(req.get(), user_type, &new_type) && new_type != 0) {
        const int last = last_administrator(id);
        if (last > 0)
            CGI_LOG("refused: the last administrator keeps its type");
        if (last != 0)
            return 0;
    }
    if (!cgi_session_is_admin() && !own_password_change(req.get(), id, u, in_use)) {
        CGI_LOG("refused: an account may change only its own password");
        return 0;
    }
    // A free slot comes back into use only as an account one can log in to.
    if (!in_use && !usable_credentials(req.get()))
        return 0;
    const std::string old_name = in_use ? field_text(u.name) : std::string();
    const int old_type = u.type;
    u.id = id;
    u.enable = 1;

    char name[USER_NAME_CLASH_LEN + 1];
    if (!name_unchanged(req.get(), old_name) &&
        page_string_in(req.get(), "name", PAGE_STRING_SET, PAGE_CUT_LONG, name)) {
        const int clash = user_name_clash(name, id);
        if (clash > 0)
            reply_text("SAMEUSER");
        if (clash != 0)
            return 0;
        copy_field(u.name, name);
    }
    bool password_changed = false;
    char password[33] = "";
    if (page_string_in(req.get(), "password", PAGE_STRING_ONLY, PAGE_CUT_LONG, password) && password[0] != '\0') {
        password_changed = strcasecmp(field_text(u.password).c_str(), password) != 0;
        copy_field(u.password, password);
    }
    page_int_in(req.get(), user_type, &u.type);
    if (!take_rights(req.get(), u))
        return 0;
    set_channel_masks(u);

    // Ended sessions cannot come back: they end once the change is stored.
    if (write_user(KXDB_PATH, &u) != 0 || !page_store())
        return 0;
    // A change after which the login refuses the account as it was (a new
    // password, a new name, type 3) ends its sessions; the session check
    // would refuse them too, and they stay ended when the change is undone.
    const bool refused = password_changed || old_name != field_text(u.name) || (u.type == 3 && old_type != 3);
    if (in_use && refused)
        session_store_remove_user(old_name.c_str());
    int32_t changed = id;
    send_users_changed(&changed);
    reply_ok();
    return 0;
}

int on_del_user_info(char *arg)
{
    JsonPtr req;
    int id = 0;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER) || !page_int_in(req.get(), user_id, &id) ||
        !page_int_in(req.get(), user_type))
        return 0;

    const int last = last_administrator(id);
    if (last > 0)
        CGI_LOG("refused: the last administrator cannot be deleted");
    if (last != 0)
        return 0;
    user old;
    memset(&old, 0, sizeof old);
    const int got = read_user(KXDB_PATH, &old, id);
    if (got != 0 && got != KXDB_NO_ROW)
        return 0;
    bool in_use = got == 0 && old.enable != 0;
    // The entry names the session's user, before an account deleting
    // itself loses its session.
    op_log_record log;
    cgi_init_log_info(&log);
    log.subType = OP_LOG_SETTINGS;
    log.parameter = OP_LOG_PARAM_USER_DELETE;
    user freed;
    memset(&freed, 0, sizeof freed);
    freed.id = id;
    if (write_user(KXDB_PATH, &freed) != 0 || !page_store())
        return 0;
    if (in_use)
        session_store_remove_user(field_text(old.name).c_str());

    int32_t changed = id;
    send_users_changed(&changed);
    cgi_send_log_info(on_system_ipc_callback, &log);
    reply_ok();
    return 0;
}

int on_cgi_set_user_info(char *)
{
    send_users_changed(nullptr);
    reply_ok();
    return 0;
}

int on_get_oem_user_list(char *)
{
    // The branding database exists only with a branding package: without it
    // there is no list to answer.
    if (IsFileExisted(KXDB_OEM_PATH) != 0)
        return 0;
    std::vector<user_oem> rows(USER_OEM_MAX_COUNT);
    memset(rows.data(), 0, rows.size() * sizeof(user_oem));
    int count = USER_OEM_MAX_COUNT;
    // A database that cannot be read answers nothing as well, no list of none.
    if (read_users_oem(KXDB_OEM_PATH, rows.data(), &count) != 0)
        return 0;
    JsonPtr list(json_object_new_array());
    for (int i = 0; i < count; ++i) {
        const user_oem &u = rows[static_cast<size_t>(i)];
        if (u.enable == 0)
            continue;
        json_object *o = json_object_new_object();
        record_print(o, user_oem_fields, u);
        json_object_array_add(list.get(), o);
    }
    reply_json(list.get());
    return 0;
}
