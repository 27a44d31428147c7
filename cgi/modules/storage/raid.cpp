// RAID arrays: create, remove, hot spares, rebuild, and the RAID mode switch.
#include "storage.h"

#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "req_codes.h"
#include "storage_records.h"

#include <climits>
#include <cstdio>
#include <cstring>

// Validates the RAID pages' requests and forwards them to the storage daemon; the RAID mode is
// only a stored parameter, read and written here without a daemon request. on_create_raid runs
// check_raid_info first and then reads the same members without testing them again, so a new
// member needs its check there. Create and remove send the same raid_record, remove with only the
// id filled in. A refused body or value returns -1 before a request goes out.
int check_raid_info(json_object *obj)
{
    if (!page_int_in(obj, {"id", PAGE_INT_WHOLE, 10, 15}))
        return -1;
    if (!cgi_json_member(obj, "enable"))
        return -1;
    // The port mask is read 64 bits wide: an int read saturates at 2^31 - 1,
    // which names every port.
    int64_t ports = 0;
    if (!cgi_json_int64_value(cgi_json_member(obj, "sata_port"), &ports) || ports < 0)
        return -1;
    for (const char *key : {"sata_cnt", "level"})
        if (!page_int_in(obj, {key, PAGE_INT_WHOLE, 0, INT_MAX}))
            return -1;
    return 0;
}

int on_create_raid(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_raid_info(obj.get()) != 0)
        return -1;
    raid_record raid;
    // Zeroed because the whole record is sent, including the port slots the mask does not fill.
    memset(&raid, 0, sizeof raid);
    raid.id = cgi_json_member_int(obj.get(), "id");
    raid.enable = cgi_json_member_int(obj.get(), "enable");
    raid.level = cgi_json_member_int(obj.get(), "level");
    raid.sata_cnt = cgi_json_member_int(obj.get(), "sata_cnt");
    // Ports are the bits 0 to 15 of the mask; higher bits name no port.
    int64_t mask = 0;
    // The result can be ignored: check_raid_info has already converted this member and refused a
    // negative one.
    cgi_json_int64_value(cgi_json_member(obj.get(), "sata_port"), &mask);
    int members = 0;
    for (int bit = 0; bit < DISK_RAID_MEMBERS; ++bit)
        if (mask & (int64_t(1) << bit))
            raid.sata_port[members++] = bit;
    // The set bits were packed in ascending order: a mask of 13 (bits 0, 2 and 3) gives sata_port
    // 0, 2, 3.
    page_exchange(on_storage_ipc_callback, REQ_CREATE_RAID, &raid, sizeof raid, PAGE_TEXT_ERROR);
    return 0;
}

// The id as a bare JSON number; 16 may be removed though not created.
int on_remove_raid(char *arg)
{
    JsonPtr obj;
    int id = 0;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || !cgi_json_int_value(obj.get(), &id) ||
        id < 10 || id > 16)
        return -1;
    raid_record raid;
    memset(&raid, 0, sizeof raid);
    raid.id = id;
    page_exchange(on_storage_ipc_callback, REQ_REMOVE_RAID, &raid, sizeof raid, PAGE_TEXT_ERROR);
    return 0;
}

int on_set_hot_space(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    int32_t port = cgi_json_member_int(obj.get(), "port");
    // Both requests carry just the port; a nonzero hotflag makes it a hot spare and 0 clears it.
    const int code = cgi_json_member_int(obj.get(), "hotflag") != 0 ? REQ_SET_HOT_SPARE : REQ_CLEAR_HOT_SPARE;
    page_exchange(on_storage_ipc_callback, code, &port, sizeof port, PAGE_TEXT_ERROR);
    return 0;
}

int on_rebuild_raid(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    raid_rebuild_req req;
    req.diskport = cgi_json_member_int(obj.get(), "diskport");
    req.raidport = cgi_json_member_int(obj.get(), "raidport");
    page_exchange(on_storage_ipc_callback, REQ_REBUILD_RAID, &req, sizeof req, PAGE_TEXT_ERROR);
    return 0;
}

int on_get_raid_mode(char *)
{
    int mode = 0;
    if (!page_param_or_reply("raidmode", 0, &mode, PAGE_NO_ANSWER))
        return -1;
    // The longest 32-bit value, -2147483648, takes 11 characters and a terminator, so 16 bytes
    // hold every mode.
    char text[16];
    snprintf(text, sizeof text, "%d", mode);
    reply_text(text);
    return 0;
}

int on_set_raid_mode(char *arg)
{
    int mode = 0;
    if (!page_text_int_or_reply(arg, page_text_any(PAGE_TEXT_WHOLE), &mode, PAGE_NO_ANSWER))
        return -1;
    // A number other than 0 or 1 is stored as 0 and still answered with OK: 2 turns the mode off.
    if (set_param_int("raidmode", mode == 0 || mode == 1 ? mode : 0) != 0)
        return -1;
    reply_ok();
    return 0;
}
