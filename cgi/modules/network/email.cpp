// The SMTP account of the alarm mails, the host name their links name, and
// the test mail.
#include "network/network.h"

#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "page/page_stored.h"
#include "req_codes.h"

#include <climits>
#include <cstdio>
#include <cstring>

// The password never leaves the recorder and is kept when the request's is
// empty.
static constexpr record_field<email> email_fields[] = {
    RECORD_INT(email, "enable", enable),
    RECORD_TEXT(email, "userName", userName),
    RECORD_SECRET(email, "password", password),
    RECORD_TEXT(email, "smtpServer", smtpServer),
    RECORD_INT(email, "smtpPort", smtpPort),
    RECORD_TEXT(email, "senderAddr", senderAddr),
    RECORD_TEXT(email, "senderName", senderName),
    RECORD_INT(email, "enableTls", enableTls),
    RECORD_INT(email, "enableAttach", enableAttach),
    RECORD_INT(email, "captureInterval", captureInterval),
};

static constexpr record_field<email_receiver> receiver_fields[] = {
    RECORD_TEXT(email_receiver, "receiverAddr", receiverAddr),
    RECORD_TEXT(email_receiver, "receiverName", receiverName),
};

// These two keys travel with the mail settings but belong to the port record, which is why both
// handlers below read two records.
static constexpr record_field<port> host_name_fields[] = {
    RECORD_INT(port, "enableHostName", enableHostName),
    RECORD_TEXT(port, "hostName", hostName),
};

// Builds one flat object from the email and the port record, with the receivers as a nested array.
// Both reads must succeed before anything is printed.
int on_get_email_info(char *)
{
    email e;
    memset(&e, 0, sizeof e);
    port p;
    memset(&p, 0, sizeof p);
    if (!page_stored_or_reply(read_email(KXDB_PATH, &e), PAGE_NO_ANSWER) ||
        !page_stored_or_reply(read_port(KXDB_PATH, &p), PAGE_NO_ANSWER))
        return -1;
    JsonPtr o(json_object_new_object());
    record_print(o.get(), email_fields, e);
    record_print(o.get(), host_name_fields, p);
    json_object *list = json_object_new_array();
    // Every slot is printed, unused ones too, so an entry's position in the array is its slot
    // number. The write relies on the same numbering.
    for (const email_receiver &r : e.receivers) {
        json_object *entry = json_object_new_object();
        record_print(entry, receiver_fields, r);
        // The array takes over the entry, and the reply object later takes over the array, so
        // freeing `o` frees them all. Neither raw pointer may be released here.
        json_object_array_add(list, entry);
    }
    json_object_object_add(o.get(), "receivers", list);
    reply_json(o.get());
    return 0;
}

int check_email_info(json_object *obj)
{
    // enableTls has three settings, 0 to 2, unlike the plain 0 or 1 of enableAttach. The first
    // rule that fails ends the check with -1.
    static constexpr page_int_rule rules[] = {
        {"smtpPort", PAGE_INT_PRESENT, 0, INT_MAX},
        {"enableTls", PAGE_INT_PRESENT, 0, 2},
        {"enableAttach", PAGE_INT_PRESENT, 0, 1},
        {"captureInterval", PAGE_INT_PRESENT, 0, INT_MAX},
    };
    for (const page_int_rule &rule : rules)
        if (!page_int_in(obj, rule))
            return -1;
    return 0;
}

// Lays the request over the stored email and port records and writes both back. Taking every field
// before the first write means that a refused text leaves both records untouched.
int on_set_email_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_email_info(obj.get()) != 0)
        return -1;
    // Both records are read before either is written.
    email e;
    memset(&e, 0, sizeof e);
    port p;
    memset(&p, 0, sizeof p);
    if (read_email(KXDB_PATH, &e) != 0 || read_port(KXDB_PATH, &p) != 0)
        return -1;
    if (!record_take(obj.get(), email_fields, e, RECORD_CLEAR_ABSENT) ||
        !record_take(obj.get(), host_name_fields, p, RECORD_CLEAR_ABSENT))
        return -1;
    // A missing entry (or one that is no object) clears its receiver.
    json_object *list = cgi_json_member(obj.get(), "receivers");
    // The loop runs over the slots of the record, not over the entries sent. A request with one
    // receiver fills slot 0 and clears the rest, and entries beyond EMAIL_RECEIVERS are ignored.
    for (size_t i = 0; i < EMAIL_RECEIVERS; ++i) {
        json_object *entry = cgi_json_element(list, i);
        // Owns the empty object for this pass only. An entry found in the request still belongs to
        // `obj`, so `entry` itself is never freed.
        JsonPtr empty;
        if (!json_object_is_type(entry, json_type_object)) {
            empty.reset(json_object_new_object());
            entry = empty.get();
        }
        if (!record_take(entry, receiver_fields, e.receivers[i], RECORD_CLEAR_ABSENT))
            return -1;
    }
    // The port record is written only after the email record has been, and the mail service is
    // told only when both writes succeeded.
    if (write_email(KXDB_PATH, &e) != 0 || write_port(KXDB_PATH, &p) != 0)
        return -1;
    network_apply_service("mail");
    page_log(on_network_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_EMAIL, 0);
    reply_ok();
    return 0;
}

int on_test_email(char *)
{
    // The whole 32-byte buffer is sent, not just the text: "testmail" takes 8 bytes and the other
    // 24 stay zero. Sending strlen bytes would change the size of the message.
    char text[32] = {};
    snprintf(text, sizeof text, "%s", "testmail");
    page_exchange(on_network_ipc_callback, REQ_TEST_EMAIL, text, sizeof text, PAGE_TEXT_ERROR);
    return 0;
}

// Expects a single int32_t as the daemon's result, where 0 means success and any other value is
// answered as an error.
void on_test_email_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload,
                               [](int32_t result) { reply_ok_or(result == 0, REPLY_ERROR_CAPS); });
}
