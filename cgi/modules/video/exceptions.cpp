// The recorder's exceptions: the action word of each kind and the HTTP
// notification of each kind.
#include "video.h"

#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <cstring>

static const char except_table[] = "except_http_notification_params";

// The stored password never leaves the recorder; an empty one keeps it.
static constexpr record_field<http_notification_params> exception_http_fields[] = {
    RECORD_URL(http_notification_params, "url", url),
    RECORD_TEXT(http_notification_params, "username", username),
    RECORD_SECRET(http_notification_params, "password", password),
};

// The shortest "exception" list a set takes.
static const size_t min_exception_words = 8;

static json_object *http_params_json(const http_notification_params (&rows)[EXCEPTION_KINDS])
{
    json_object *o = json_object_new_object();
    for (int kind = 0; kind < EXCEPTION_KINDS; ++kind) {
        char name[32];
        if (get_exception_name(kind, name, sizeof name) != 0 || !name[0])
            continue;
        json_object *row = json_object_new_object();
        record_print(row, exception_http_fields, rows[kind]);
        json_object_object_add(o, name, row);
    }
    return o;
}

// Each kind's row from the member of "httpParams" named after it; a kind
// without a member (or without a name) has no notification.
// False when a text is refused.
static bool take_http_params(json_object *params, http_notification_params (&rows)[EXCEPTION_KINDS])
{
    for (int kind = 0; kind < EXCEPTION_KINDS; ++kind) {
        char name[32];
        json_object *member = nullptr;
        if (get_exception_name(kind, name, sizeof name) == 0 && name[0])
            member = cgi_json_member(params, name);
        if (!member) {
            rows[kind].chnId = -1;
            continue;
        }
        rows[kind].chnId = kind;
        if (!record_take(member, exception_http_fields, rows[kind], RECORD_CLEAR_ABSENT))
            return false;
    }
    return true;
}

int on_get_exception(char *)
{
    trigger_alarms words;
    memset(&words, 0, sizeof words);
    http_notification_params rows[EXCEPTION_KINDS];
    if (!page_stored_or_reply(read_trigger_alarms(KXDB_PATH, &words), PAGE_NO_ANSWER) ||
        !page_stored_or_reply(read_http_notification_params_init(KXDB_PATH, except_table, rows, EXCEPTION_KINDS),
                              PAGE_NO_ANSWER))
        return -1;

    JsonPtr o(json_object_new_object());
    json_object_object_add(o.get(), "httpParams", http_params_json(rows));
    json_object *list = json_object_new_array();
    for (int32_t w : words.exception)
        json_object_array_add(list, json_object_new_int(w));
    json_object_object_add(o.get(), "exception", list);
    cgi_json_add_int(o.get(), "recordFailedMailInterval", words.recordFailedMailInterval);
    reply_json(o.get());
    return 0;
}

int on_set_exception(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    json_object *list = cgi_json_member(body.get(), "exception");
    if (cgi_json_length(list) < min_exception_words)
        return -1;
    trigger_alarms words;
    memset(&words, 0, sizeof words);
    for (size_t k = 0; k < TRIGGER_ALARM_KINDS; ++k) {
        int v = 0;
        if (cgi_json_int_value(cgi_json_element(list, k), &v))
            words.exception[k] = v;
    }
    words.recordFailedMailInterval = cgi_json_member_int(body.get(), "recordFailedMailInterval");

    // The stored rows are read before anything is written, so that a
    // failed read changes nothing.
    json_object *params = cgi_json_member(body.get(), "httpParams");
    http_notification_params rows[EXCEPTION_KINDS];
    if (params) {
        if (read_http_notification_params_init(KXDB_PATH, except_table, rows, EXCEPTION_KINDS) != 0 ||
            !take_http_params(params, rows))
            return -1;
    }
    // Both are stored before the daemon hears of either.
    if (write_trigger_alarms(KXDB_PATH, &words) != 0 ||
        (params && write_http_notification_params_batch(KXDB_PATH, rows, except_table, EXCEPTION_KINDS) != 0))
        return -1;
    page_notify(on_video_ipc_callback, REQ_EXCEPTION_CHANGED, nullptr, 0);
    if (params)
        page_notify(on_video_ipc_callback, REQ_HTTP_NOTIFICATION_CHANGED, nullptr, 0);
    JsonPtr o(json_object_new_object());
    cgi_json_add_text(o.get(), "status", "CGI SUCCESS");
    reply_json(o.get());
    return 0;
}
