// Disk groups and recording quotas.
#include "storage.h"

#include "base/text_field.h"
#include "json_owner.h"
#include "kxdb.h"
#include "nvr_limits.h"
#include "page/disk_groups.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"
#include "storage_records.h"

#include <climits>
#include <cstring>
#include <vector>

// Reads and sets recording quotas and disk groups for the web pages. The quota handlers send one
// request through page_exchange, which names on_storage_ipc_callback as the dispatcher, and
// on_get_quota_info_cb turns the quota reply into JSON. on_set_group_info works differently: it
// compares the request with the stored group mode, collects the groups from the database, sends
// notices and answers the page itself. Bodies and rows are read before anything is stored or sent,
// so a refused request changes nothing.
int on_get_quota_info(char *)
{
    page_exchange(on_storage_ipc_callback, REQ_GET_QUOTA, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

void on_get_quota_info_cb(int length, const void *payload)
{
    // The room computed in the lambda is an unsigned difference, so it needs size to be at least
    // sizeof(quota_head), the length handed over here.
    page_print_bytes(length, payload, sizeof(quota_head), [](const char *bytes, size_t size) {
        quota_head head;
        memcpy(&head, bytes, sizeof head);
        // The count, within the whole entries that follow the head.
        const size_t room = (size - sizeof head) / sizeof(quota_entry);
        // The sign is tested before the cast, since -1 as size_t would pass for a huge count. A
        // count of 40 with room for 32 whole entries prints 32, and a partial entry at the end is
        // dropped.
        const size_t entries = head.count < 0 ? 0 : static_cast<size_t>(head.count) < room
                                                        ? static_cast<size_t>(head.count)
                                                        : room;
        JsonPtr o(json_object_new_object());
        cgi_json_add_int(o.get(), "enable", head.enable);
        json_object *list = json_object_new_array();
        for (size_t i = 0; i < entries; ++i) {
            quota_entry e;
            memcpy(&e, bytes + sizeof head + i * sizeof e, sizeof e);
            json_object *entry = json_object_new_object();
            cgi_json_add_int(entry, "channel", e.channel);
            cgi_json_add_int(entry, "video_used", e.video_used);
            cgi_json_add_int(entry, "video_quota", e.video_quota);
            cgi_json_add_int(entry, "picture_used", e.picture_used);
            cgi_json_add_int(entry, "picture_quota", e.picture_quota);
            json_object_array_add(list, entry);
        }
        // The list has no owner until it is added here, so an early return placed above this line
        // would leak it.
        json_object_object_add(o.get(), "quota_array", list);
        if (!page_add_disk_groups(o.get()))
            return page_print_failed();
        reply_json(o.get());
        return CGI_REPLY_DONE;
    });
}

int on_set_quota_info(char *arg)
{
    JsonPtr obj;
    int enable = 0;
    if (!page_body_int_or_reply(arg, obj, {"enable", PAGE_INT_PRESENT, INT_MIN, INT_MAX}, &enable,
                                PAGE_NO_ANSWER))
        return -1;
    quota_list quotas;
    // The struct goes out whole, so unused entries and padding must be zero; count also has to
    // start at 0 for the loop.
    memset(&quotas, 0, sizeof quotas);
    quotas.enable = enable;
    json_object *list = cgi_json_member(obj.get(), "quota_array");
    // A channel outside the recorder's is passed over, not wrapped into
    // another channel's byte.
    for (size_t i = 0; i < cgi_json_length(list) && quotas.count < QUOTA_REQUEST_ENTRIES; ++i) {
        json_object *entry = cgi_json_element(list, i);
        int channel = 0;
        if (!page_int_in(entry, page_member_index("channel", PAGE_INT_WHOLE, NVR_MAX_CHANNELS),
                         &channel))
            continue;
        // Only accepted entries advance count: channels [bad, 3, 5] fill slots 0 and 1 and leave
        // count at 2.
        quota_entry &e = quotas.entries[quotas.count++];
        e.channel = static_cast<uint8_t>(channel);
        e.video_quota = cgi_json_member_int(entry, "video_quota");
        e.picture_quota = cgi_json_member_int(entry, "picture_quota");
    }
    page_exchange(on_storage_ipc_callback, REQ_SET_QUOTA, &quotas, sizeof quotas, PAGE_TEXT_ERROR);
    return 0;
}

// Asking for mode 1 while 0 is stored sends the mode and then the groups; 1 while 1 is stored
// sends only the groups; 0 sends only the mode.
int on_set_group_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    int32_t mode = cgi_json_member_int(obj.get(), "group_enable");
    int stored_mode = 0;
    if (kxdb_param_int("group_mode", 0, &stored_mode) != 0)
        return -1;
    // Every group is read before anything is stored or sent.
    std::vector<group> groups;
    if (mode != 0) {
        json_object *channels = cgi_json_member(obj.get(), "channel");
        for (size_t i = 0; i < cgi_json_length(channels) && i < GROUP_ROWS; ++i) {
            // A group without its row has no id or name to send.
            group g;
            // Element i of "channel" belongs to row i, so a missing row skips its element and does
            // not shift the later ones.
            const int read = read_group(KXDB_PATH, &g, static_cast<int>(i));
            if (read == KXDB_NO_ROW)
                continue;
            if (read != 0)
                return -1;
            group out;
            memset(&out, 0, sizeof out);
            out.id = g.id;
            copy_field(out.name, field_text(g.name).c_str());
            if (!page_string_of(cgi_json_element(channels, i), PAGE_STRING_ANY, PAGE_CUT_LONG, out.channels))
                return -1;
            groups.push_back(out);
        }
    }
    if (mode == 0 || stored_mode == 0) {
        // The mode is stored first, so a failed write returns before the daemon hears of it.
        if (set_param_int("group_mode", mode) != 0)
            return -1;
        page_notify(on_storage_ipc_callback, REQ_SET_GROUP_MODE, &mode, sizeof mode);
    }
    if (mode != 0) {
        for (const group &out : groups)
            page_notify(on_storage_ipc_callback, REQ_SET_GROUP, &out, sizeof out);
        // Sent once, after the last group, and also when no row was found.
        page_notify(on_storage_ipc_callback, REQ_GROUPS_CHANGED, nullptr, 0);
    }
    reply_ok();
    return 0;
}
