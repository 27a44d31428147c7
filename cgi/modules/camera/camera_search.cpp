// Finding cameras on the recorder's networks, changing a found camera's
// address (one, or a batch), and testing the recorder's login to a camera.
// The daemon does the work; nothing here touches the database.
#include "base/text_field.h"
#include "camera/camera.h"
#include "camera_records.h"
#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "request/cgi_reply.h"

#include <cstring>
#include <vector>

// The port test raises a management port below this to it.
#define TEST_PORT_MIN 80

// Request functions turn a JSON body into a plain record or a number for the daemon, and the _cb
// functions print what comes back. Most bodies that fail a check end in -1 with no answer at all.
// A single address change goes through page_exchange and has its own result printer. A batch is
// only notified, camera by camera, and answered at once; its results are asked for separately with
// on_get_modify_ip_result. The two login tests share one reader and differ in their record,
// request code and treatment of low ports.
static constexpr record_field<camera_search_reply> search_fields[] = {
    RECORD_TEXT(camera_search_reply, "ipAddr", ipAddr),
    RECORD_INT(camera_search_reply, "managePort", managePort),
    RECORD_INT(camera_search_reply, "protocol", protocol),
    RECORD_TEXT(camera_search_reply, "macAddr", macAddr),
    RECORD_TEXT(camera_search_reply, "vendor", vendor),
    RECORD_TEXT(camera_search_reply, "sn", sn),
    RECORD_TEXT(camera_search_reply, "fwVersion", fwVersion),
    RECORD_TEXT(camera_search_reply, "model", model),
    RECORD_INT(camera_search_reply, "modelId", modelId),
    RECORD_TEXT(camera_search_reply, "netmask", netmask),
    RECORD_TEXT(camera_search_reply, "dns", dns),
    RECORD_TEXT(camera_search_reply, "gateway", gateway),
    RECORD_TEXT(camera_search_reply, "netif", netif),
    RECORD_INT(camera_search_reply, "active_status", active_status),
};

// Shared by the single change and the batch, where it fills the `ip` member of each batch record,
// so a key added here reaches both requests.
static constexpr record_field<camera_ip_req> ip_req_fields[] = {
    RECORD_TEXT(camera_ip_req, "macAddr", macAddr),
    RECORD_TEXT(camera_ip_req, "oldIpcAddr", oldIpcAddr),
    RECORD_TEXT(camera_ip_req, "newIpcAddr", newIpcAddr),
    RECORD_TEXT(camera_ip_req, "netmask", netmask),
    RECORD_TEXT(camera_ip_req, "gateway", gateway),
    RECORD_TEXT(camera_ip_req, "primaryDNS", primaryDNS),
    RECORD_INT(camera_ip_req, "port", port),
    RECORD_TEXT(camera_ip_req, "username", username),
    RECORD_TEXT(camera_ip_req, "password", password),
    RECORD_INT(camera_ip_req, "protocol", protocol),
    RECORD_TEXT(camera_ip_req, "netif", netif),
};

// What a batch element carries beyond the address fields; both tables are read from the same JSON
// element.
static constexpr record_field<camera_ip_batch_req> ip_batch_fields[] = {
    RECORD_INT(camera_ip_batch_req, "channelId", channelId),
    RECORD_INT(camera_ip_batch_req, "modifynum", modifynum),
};

// Tells whether a key holds a non-empty text. Two bytes are enough because only the first
// character is looked at; a result other than 0 from the reader counts as not set.
bool camera_text_set(json_object *req, const char *key)
{
    char text[2] = "";
    return on_cgi_get_string_from_json(req, key, text, sizeof text) == 0 && text[0] != '\0';
}

bool has_non_ascii(const char *text, size_t size)
{
    // Stops at the terminator or at `size`, so a field filled to its last byte is not overrun. The
    // cast matters where char is signed: byte 0xC3 would be -61 there and never reach 0x80.
    for (size_t i = 0; i < size && text[i] != '\0'; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return true;
    return false;
}

int on_search_ipc(char *arg)
{
    JsonPtr req;
    int32_t payload;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER) ||
        !page_int_in(req.get(), camera_protocol("protocol"), &payload))
        return -1;
    // The checked protocol number is the whole request; page_int_in has filled it, as a failed
    // check returned above.
    page_exchange(on_camera_ipc_callback, REQ_SEARCH_CAMERAS, &payload, sizeof payload,
                  PAGE_JSON_ERROR);
    return 0;
}

void on_search_ipc_cb(int length, const void *payload)
{
    page_print_list<camera_search_reply>(length, payload, [](const std::vector<camera_search_reply> &rows) {
        JsonPtr reply(json_object_new_object());
        // An empty result is still a full reply: "NO" together with an empty "IPC" array.
        cgi_json_add_text(reply.get(), "resultString", rows.empty() ? "NO" : "OK");
        json_object *list = json_object_new_array();
        for (const camera_search_reply &r : rows) {
            json_object *o = json_object_new_object();
            record_print(o, search_fields, r);
            // The browser cannot show a name that is not plain ASCII.
            cgi_json_add_text(o, "name", has_non_ascii(r.name, sizeof r.name) ? "" : field_text(r.name));
            json_object_object_add(o, "snReal", json_field(r.snReal));
            // Ownership moves upwards: the list takes over each object and the reply later takes
            // the list, so freeing `reply` releases everything.
            json_object_array_add(list, o);
        }
        json_object_object_add(reply.get(), "IPC", list);
        reply_json(reply.get());
    });
}

// Returns 0 for a good body and -1 for a bad one, the opposite sense of the bool helpers, so
// callers compare with 0.
int check_ipc_modify_ip_info(json_object *req)
{
    // Presence is all that is asked of these keys; their text is not examined, and an empty one
    // passes.
    for (const char *key : {"macAddr", "oldIpcAddr", "newIpcAddr", "netmask", "gateway", "primaryDNS"})
        if (!cgi_json_member(req, key))
            return -1;
    if (!page_int_in(req, {"port", PAGE_INT_PRESENT, 0, 65536}))
        return -1;
    // Unlike the slot pages' login check, this accepts an empty name or password as long as the
    // key is there.
    if (!cgi_json_member(req, "username") || !cgi_json_member(req, "password"))
        return -1;
    return page_int_in(req, camera_protocol("protocol")) ? 0 : -1;
}

int on_modify_ipc_ip(char *arg)
{
    JsonPtr req;
    // The order matters: the check reads the parsed body, so it may run only after
    // page_body_or_reply has succeeded.
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER) || check_ipc_modify_ip_info(req.get()) != 0)
        return -1;
    camera_ip_req ip;
    memset(&ip, 0, sizeof ip);
    // "netif" is the one key of the table that the check does not demand; a refused text in any
    // key ends the request unanswered.
    if (!record_take(req.get(), ip_req_fields, ip, RECORD_CLEAR_ABSENT))
        return -1;
    page_exchange(on_camera_ipc_callback, REQ_SET_CAMERA_IP, &ip, sizeof ip, PAGE_JSON_ERROR);
    return 0;
}

void on_modify_ipc_ip_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        // Indexed by the daemon's result number, so the order of the texts must not change.
        static const char *const texts[] = {"OK", "NETWORK_ERR", "INVALID_USER", "UNKNOWN_ERR",
                                            "PROTO_NOT_SUPPORT"};
        // Guards the index on both sides: 2 gives "INVALID_USER", while -1 and 5 give "ERROR".
        const bool known = result >= 0 && result < static_cast<int32_t>(sizeof texts / sizeof texts[0]);
        JsonPtr reply(json_object_new_object());
        cgi_json_add_text(reply.get(), "resultString", known ? texts[result] : "ERROR");
        reply_json(reply.get());
    });
}

int on_modify_ipc_ip_batch(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    const int cnt = cgi_json_member_int(req.get(), "cnt");
    json_object *list = cgi_json_member(req.get(), "oIPCAddr");
    const size_t length = cgi_json_length(list);
    // Every element is read before the first is sent.
    std::vector<camera_ip_batch_req> batches;
    // Reads the smaller of `cnt` and the array's length: a count of 5 with 3 elements reads 3.
    // Testing cnt > 0 first keeps a negative count from turning into a huge size_t in the cast.
    for (size_t i = 0; cnt > 0 && i < static_cast<size_t>(cnt) && i < length; ++i) {
        json_object *element = cgi_json_element(list, i);
        camera_ip_batch_req batch;
        memset(&batch, 0, sizeof batch);
        // A refused text in one element drops the whole batch, so the cameras before it are not
        // changed either.
        if (!record_take(element, ip_req_fields, batch.ip, RECORD_CLEAR_ABSENT) ||
            !record_take(element, ip_batch_fields, batch, RECORD_CLEAR_ABSENT))
            return -1;
        batches.push_back(batch);
    }
    for (const camera_ip_batch_req &batch : batches)
        page_notify(on_camera_ipc_callback, REQ_BATCH_SET_CAMERA_IP, &batch, sizeof batch);
    // Says only that the requests were handed on, not that an address has changed; an empty batch
    // gets the same answer.
    reply_ok();
    return 0;
}

int on_get_modify_ip_result(char *)
{
    // The request has no content, hence the null payload of size 0; the page's argument is
    // ignored.
    page_exchange(on_camera_ipc_callback, REQ_GET_BATCH_IP_RESULT, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

void on_get_modify_ip_result_cb(int count, const void *payload)
{
    page_print_record<camera_ip_batch_result>(count, payload, [](const camera_ip_batch_result &r) {
        // The count comes from the payload and bounds the loop over r.entry, so it is clamped
        // first: -1 becomes 0, and anything above CAMERA_IP_RESULTS becomes that limit.
        int n = r.count < 0 ? 0 : r.count;
        if (n > CAMERA_IP_RESULTS)
            n = CAMERA_IP_RESULTS;
        JsonPtr reply(json_object_new_object());
        json_object *list = json_object_new_array();
        for (int i = 0; i < n; ++i) {
            json_object *o = json_object_new_object();
            json_object_object_add(o, "mac", json_field(r.entry[i].mac));
            cgi_json_add_int(o, "result", r.entry[i].result);
            json_object_array_add(list, o);
        }
        json_object_object_add(reply.get(), "IPC", list);
        reply_json(reply.get());
    });
}

// The address must be non-empty and the port and protocol within their rules. The login is not
// checked, so a test without a user name or password is allowed.
int check_test_ipc_info(json_object *req)
{
    return camera_text_set(req, "ipAddr") && page_int_in(req, camera_manage_port) &&
                   page_int_in(req, camera_protocol("camProtocol"))
               ? 0
               : -1;
}

// The login test of a body that passes check_test_ipc_info, in either
// request form; false, with no answer, for any other body.
template <typename T>
static bool take_test_request(char *arg, T &test)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER) || check_test_ipc_info(req.get()) != 0)
        return false;
    // `T` must be a plain struct, as it is cleared and sent as raw bytes. The clearing also leaves
    // a login missing from the body empty.
    memset(&test, 0, sizeof test);
    // The results of both int reads can be ignored because check_test_ipc_info has already
    // accepted these members.
    on_cgi_get_int_from_json(req.get(), "managePort", &test.managePort);
    on_cgi_get_int_from_json(req.get(), "camProtocol", &test.camProtocol);
    return on_cgi_get_string_from_json(req.get(), "ipAddr", test.ipAddr, sizeof test.ipAddr) != CGI_TEXT_REFUSED &&
           on_cgi_get_string_from_json(req.get(), "userName", test.userName, sizeof test.userName) !=
               CGI_TEXT_REFUSED &&
           on_cgi_get_string_from_json(req.get(), "password", test.password, sizeof test.password) !=
               CGI_TEXT_REFUSED;
}

int on_test_ipc(char *arg)
{
    camera_test_req test;
    if (!take_test_request(arg, test))
        return -1;
    page_exchange(on_camera_ipc_callback, REQ_TEST_CAMERA, &test, sizeof test, PAGE_TEXT_ERROR);
    return 0;
}

int on_test_ipc_ex(char *arg)
{
    camera_test_port_req test;
    if (!take_test_request(arg, test))
        return -1;
    // A low port is raised, not rejected: 0 and 79 both become 80, and 8080 stays. on_test_ipc
    // sends the port as given.
    if (test.managePort < TEST_PORT_MIN)
        test.managePort = TEST_PORT_MIN;
    page_exchange(on_camera_ipc_callback, REQ_TEST_CAMERA_PORT, &test, sizeof test, PAGE_TEXT_ERROR);
    return 0;
}

// A login that worked is CGI_REPLY_APPLIED, every other answer
// CGI_REPLY_DONE, as the camera pages tell them apart.
void on_test_ipc_result_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        // Results 0 and 4 both count as a working login. 3 has no case of its own and takes the
        // default answer, like any number not listed.
        switch (result) {
        case 0:
        case 4:
            reply_text("OK");
            return CGI_REPLY_APPLIED;
        case 1:
            reply_text("NETWORKERROR");
            return CGI_REPLY_DONE;
        case 2:
            reply_text("USERERROR");
            return CGI_REPLY_DONE;
        case 5:
            reply_text("BANDWIDTHERROR");
            return CGI_REPLY_DONE;
        default:
            reply_text("UNKOWNERROR");
            return CGI_REPLY_DONE;
        }
    });
}
