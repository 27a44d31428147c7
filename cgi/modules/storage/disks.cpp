// Disks: the disk list, disk properties, formatting, the recycling mode,
// S.M.A.R.T. and disk deletion.
#include "storage.h"

#include "base/text_field.h"
#include "json_owner.h"
#include "kxbase.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "storage_records.h"

#include <array>
#include <cstring>
#include <string>

// The members of a disk object, in reply order; the keys between and after
// these tables need logic of their own.
static constexpr record_field<disk_info_reply> disk_head_fields[] = {
    RECORD_INT(disk_info_reply, "portId", port),
    RECORD_TEXT(disk_info_reply, "vendorName", vendor),
    RECORD_TEXT(disk_info_reply, "address", address),
    RECORD_TEXT(disk_info_reply, "directory", directory),
};

// These follow the three sizes that disk_object adds by hand. "raid_id" reads the same member as
// "portId" in the table above, so an array answers one number under both keys.
static constexpr record_field<disk_info_reply> disk_state_fields[] = {
    RECORD_INT(disk_info_reply, "hddType", hddType),
    RECORD_INT(disk_info_reply, "state", state),
    RECORD_INT(disk_info_reply, "group", group),
    RECORD_INT(disk_info_reply, "property", property),
    RECORD_INT(disk_info_reply, "bUsable", bUsable),
    RECORD_INT(disk_info_reply, "raid_id", port),
    RECORD_INT(disk_info_reply, "raid_level", raid_level),
    RECORD_INT(disk_info_reply, "raid_state", raid_state),
    RECORD_INT(disk_info_reply, "raid_progress", raid_progress),
    RECORD_INT(disk_info_reply, "raid_sata_cnt", raid_sata_cnt),
    RECORD_INT(disk_info_reply, "raid_task", raid_progress),
};

// Serves both directions: on_set_recycle_mode reads the request through it and
// on_get_recycle_mode_cb prints the reply, so a key added here becomes readable and visible at
// once.
static constexpr record_field<recycle_mode> recycle_fields[] = {
    RECORD_INT(recycle_mode, "mode", mode),
    RECORD_INT(recycle_mode, "esata", esata),
};

// A configured disk the daemon did not report.
#define DISK_STATE_CONFIGURED 2

// Decides two things: which reported disks take their texts from the configured row, and which
// deletions go out as REQ_DEL_NAS.
static bool is_network_disk(int type)
{
    return type == DISK_TYPE_NFS || type == DISK_TYPE_SMB;
}

// Ports count from 1, and this test must come before any use of port - 1 as an index. Port 0 is
// refused, which leaves it free to mark an empty slot.
static bool is_disk_port(int port)
{
    return port >= 1 && port <= DISK_PORTS;
}

// The texts a configured row gives a network disk of the list.
static void copy_row_texts(disk_info_reply &slot, const disk &row)
{
    // Each text passes through field_text, so the slot gets a proper string cut to its own field
    // even where the row's field has another size.
    copy_field(slot.vendor, field_text(row.vendor).c_str());
    copy_field(slot.address, field_text(row.address).c_str());
    copy_field(slot.directory, field_text(row.directory).c_str());
    copy_field(slot.userName, field_text(row.userName).c_str());
    copy_field(slot.password, field_text(row.password).c_str());
}

// Member ports 1 to 31 of an array as bits; other ports add nothing.
static uint32_t raid_port_bits(const disk_info_reply &d)
{
    // Members on ports 1 and 3 give 2 + 8 = 10. Bit 0 is never set, because port 0 adds nothing.
    uint32_t bits = 0;
    // The count comes from the daemon's record, so it is capped at the size of the port array. A
    // zero or negative count skips the loop and gives 0.
    const int members = d.raid_sata_cnt < DISK_RAID_MEMBERS ? d.raid_sata_cnt : DISK_RAID_MEMBERS;
    for (int i = 0; i < members; ++i) {
        const int p = d.raid_sata_port[i];
        // The upper bound also keeps the shift defined: shifting a 32-bit value by 32 or more is
        // undefined in C++.
        if (p > 0 && p < 32)
            bits |= 1u << p;
    }
    return bits;
}

// Builds a new object that the caller must own or hand on; on_get_storage_info_cb gives it to the
// "HDD" array. The order of the calls is the order of the keys in the reply.
static json_object *disk_object(const disk_info_reply &d)
{
    json_object *o = json_object_new_object();
    record_print(o, disk_head_fields, d);
    // The shift divides by 1,048,576 and drops the remainder, so 3,145,727 becomes 2. Each size is
    // cut on its own, so used and free may add up to one less than the total.
    json_object_object_add(o, "totalSize", json_object_new_int64(static_cast<int64_t>(d.totalSize >> 20)));
    json_object_object_add(o, "usedSize", json_object_new_int64(static_cast<int64_t>(d.usedSize >> 20)));
    json_object_object_add(o, "freeSize", json_object_new_int64(static_cast<int64_t>(d.freeSize >> 20)));
    record_print(o, disk_state_fields, d);
    char user[128];
    // Leaves a valid empty string to print should the encoder write nothing.
    user[0] = '\0';
    get_url_encode(field_text(d.userName).c_str(), user, sizeof user);
    json_object_object_add(o, "userName", json_object_new_string(user));
    // A constant, not d.password: the slot may hold the stored password, copied from its row, and
    // it must not reach the page.
    json_object_object_add(o, "password", json_object_new_string(""));
    // 64 bits wide because port 31 alone gives 2147483648, which a signed 32-bit number would show
    // as negative.
    json_object_object_add(o, "raid_sata_port", json_object_new_int64(raid_port_bits(d)));
    return o;
}

// The request has no payload and the outcome is not examined; the list is put together in
// on_get_storage_info_cb.
int on_get_disk_info(char *)
{
    page_exchange(on_storage_ipc_callback, REQ_GET_DISKS, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

// Merges two sources by port: the daemon's records fill the slots first, then the configured rows
// fill gaps or supply texts. The reply therefore runs in port order, whatever order the records
// came in.
void on_get_storage_info_cb(int length, const void *payload)
{
    page_print_bytes(length, payload, 1, [](const char *bytes, size_t size) {
        // Integer division: a trailing piece shorter than one record is ignored.
        const size_t records = size / sizeof(disk_info_reply);
        std::array<disk_info_reply, DISK_PORTS> slots;
        // Zeroing gives every slot port 0, the mark for "empty" that the merge and the output loop
        // both test.
        memset(slots.data(), 0, sizeof(disk_info_reply) * slots.size());
        for (size_t i = 0; i < records; ++i) {
            disk_info_reply r;
            // Copied out rather than cast, since the bytes need not be aligned for the struct.
            memcpy(&r, bytes + i * sizeof r, sizeof r);
            // A port outside the range is dropped before it can index the array. If two records
            // name one port, the later one wins.
            if (is_disk_port(r.port))
                slots[static_cast<size_t>(r.port - 1)] = r;
        }
        disk rows[DISK_PORTS];
        memset(rows, 0, sizeof rows);
        int count = 0, esata_type = 0;
        // Both reads come before any output, so a failure answers an error instead of a list
        // without its configured disks.
        if (read_disks(KXDB_PATH, rows, &count) != 0 || kxdb_param_int("esata_type", 0, &esata_type) != 0)
            return page_print_failed();
        // Walks the whole array instead of the first `count` entries; entries left zeroed have
        // enable 0 and are skipped.
        for (const disk &row : rows) {
            if (row.enable != 1 || !is_disk_port(row.port))
                continue;
            disk_info_reply &slot = slots[static_cast<size_t>(row.port - 1)];
            // The daemon did not report this port, so the row stands in for it. The sizes and RAID
            // members keep their zeros.
            if (slot.port == 0) {
                slot.port = row.port;
                slot.hddType = row.type;
                slot.property = row.property;
                slot.group = row.group;
                slot.state = DISK_STATE_CONFIGURED;
                copy_row_texts(slot, row);
            } else if (is_network_disk(slot.hddType)) {
                // A network disk the daemon did report keeps its state and sizes, and only its
                // texts are replaced. The type tested is the daemon's, not the row's; a reported
                // local disk is left as it is.
                copy_row_texts(slot, row);
            }
        }
        JsonPtr o(json_object_new_object());
        json_object *list = json_object_new_array();
        for (const disk_info_reply &slot : slots)
            if (slot.port != 0)
                json_object_array_add(list, disk_object(slot));
        // `records` counts what arrived, including records dropped for their port. One record with
        // a bad port and no enabled row thus answers "OK" with an empty "HDD".
        const bool none = records == 0 && json_object_array_length(list) == 0;
        json_object_object_add(o.get(), "resultString", json_object_new_string(none ? "NO" : "OK"));
        cgi_json_add_int(o.get(), "esataType", esata_type);
        json_object_object_add(o.get(), "HDD", list);
        cgi_json_add_int(o.get(), "maxDiskNum", DISK_PORTS);
        reply_json(o.get());
        return CGI_REPLY_DONE;
    });
}

// Gives 0 or -1 without saying which member failed. on_set_disk_info calls it before it reads the
// members, so a bad port never reaches the database.
int check_disk_info(json_object *obj)
{
    return page_int_in(obj, page_member_index("portId", PAGE_INT_WHOLE, DISK_PORTS)) &&
                   page_int_in(obj, {"property", PAGE_INT_WHOLE, 0, 1})
               ? 0
               : -1;
}

int on_set_disk_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_disk_info(obj.get()) != 0)
        return -1;
    disk_set_req req;
    req.port = cgi_json_member_int(obj.get(), "portId");
    req.property = cgi_json_member_int(obj.get(), "property");
    req.group = cgi_json_member_int(obj.get(), "group");
    req.private_ = cgi_json_member_int(obj.get(), "private");
    // A port without a row gets one: its property and group, the rest 0.
    disk row;
    memset(&row, 0, sizeof row);
    // The row is read first because write_disk gets a whole row: columns the page does not send,
    // such as the address or the type, would otherwise be written as 0.
    const int read = read_disk(KXDB_PATH, &row, req.port);
    if (read != 0 && read != KXDB_NO_ROW)
        return -1;
    // Needed when no row was found, since the zeroed row would otherwise be written under port 0.
    row.port = req.port;
    row.property = req.property;
    row.group = req.group;
    if (write_disk(KXDB_PATH, &row) != 0)
        return -1;
    // Reached only after the row is written, so a failed write leaves the daemon untold and the
    // page without "OK".
    page_notify(on_storage_ipc_callback, REQ_SET_DISK, &req, sizeof req);
    page_log(on_storage_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_DISK, req.port);
    reply_ok();
    return 0;
}

int on_format_disk(char *arg)
{
    int port = 0;
    if (!page_text_int_or_reply(arg, {PAGE_TEXT_WHOLE, 0, DISK_PORTS}, &port, PAGE_NO_ANSWER))
        return -1;
    int32_t payload = port;
    // The outcome is what on_format_disk_cb returned when the daemon answered, and the log entry
    // below depends on it, so the exchange has to come first.
    const int done = page_exchange(on_storage_ipc_callback, REQ_FORMAT_DISK, &payload,
                                   sizeof payload, PAGE_JSON_ERROR);
    format_log_detail detail;
    memset(&detail, 0, sizeof detail);
    detail.port = port;
    // Anything but CGI_REPLY_DONE is logged as -1. A disk in use, for example, has result 1,
    // answers "USING" and is logged as -1.
    detail.result = done == CGI_REPLY_DONE ? 1 : -1;
    page_log_detail(on_storage_ipc_callback, OP_LOG_DISK_FORMAT, OP_LOG_PARAM_GENERAL, port,
                    FORMAT_LOG_DETAIL_KIND, &detail, sizeof detail);
    return 0;
}

// CGI_REPLY_DONE only for a formatted disk: the page logs the result by it.
void on_format_disk_cb(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        switch (result) {
        case 0:
            reply_ok();
            return CGI_REPLY_DONE;
        case 1:
            reply_text("USING");
            break;
        case -1:
            reply_text("ERROR FORMAT");
            break;
        case -3:
            reply_text("NAS LOW CAP");
            break;
        // An unlisted result prints no text here but still counts as refused.
        default:
            break;
        }
        return CGI_REPLY_REFUSED;
    });
}

int on_get_format_progress(char *arg)
{
    int value = 0;
    if (!page_text_int_or_reply(arg, {PAGE_TEXT_WHOLE, 0, 16}, &value, PAGE_NO_ANSWER))
        return -1;
    reply_ok();
    return 0;
}

int on_set_recycle_mode(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    recycle_mode mode;
    memset(&mode, 0, sizeof mode);
    // Nothing is sent to the daemon when a member cannot be taken.
    if (!record_take(obj.get(), recycle_fields, mode, RECORD_CLEAR_ABSENT))
        return -1;
    page_exchange(on_storage_ipc_callback, REQ_SET_RECYCLE, &mode, sizeof mode, PAGE_JSON_ERROR);
    return 0;
}

// Only a mode the daemon took answers "OK"; a refusal shows its result.
void on_set_recycle_cb(int count, const void *payload)
{
    // The type of "status" varies: result 0 gives the string "OK", while -1 gives the number -1. A
    // reader of the reply has to accept both.
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        JsonPtr o(json_object_new_object());
        json_object_object_add(o.get(), "status",
                               result == 0 ? json_object_new_string("OK") : json_object_new_int(result));
        reply_json(o.get());
    });
}

int on_get_recycle_mode(char *)
{
    int32_t zero = 0;
    page_exchange(on_storage_ipc_callback, REQ_GET_RECYCLE, &zero, sizeof zero, PAGE_JSON_ERROR);
    return 0;
}

void on_get_recycle_mode_cb(int count, const void *payload)
{
    page_print_record<recycle_mode>(count, payload, [](const recycle_mode &mode) {
        page_reply_record(recycle_fields, mode);
    });
}

int on_get_smart_attr(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    // The last of the first "num" ports; an element that is not a number
    // is passed over rather than read as port 0.
    const int num = cgi_json_member_int(obj.get(), "num");
    json_object *ports = cgi_json_member(obj.get(), "port");
    int32_t port = 0;
    // `num` is tested for being positive before the cast, because a negative value would turn into
    // a huge size_t. With "num" 2 and ports 3, 5, 7 the loop ends on 5; with no usable element,
    // port 0 is sent.
    for (size_t i = 0; num > 0 && i < static_cast<size_t>(num) && i < cgi_json_length(ports); ++i) {
        int p = 0;
        if (cgi_json_int_value(cgi_json_element(ports, i), &p))
            port = p;
    }
    page_exchange(on_storage_ipc_callback, REQ_GET_SMART, &port, sizeof port, PAGE_JSON_ERROR);
    return 0;
}

void on_get_smart_attr_cb(int count, const void *payload)
{
    page_print_record<smart_reply>(count, payload, [](const smart_reply &r) {
        // The text may fill its field without a terminator, so its length is bounded first. The
        // search is case-sensitive, and a text without the word answers 0.
        const bool passed = std::string(r.text, strnlen(r.text, sizeof r.text)).find("PASSED") !=
                            std::string::npos;
        JsonPtr o(json_object_new_object());
        cgi_json_add_int(o.get(), "selfEvaluation", passed ? 1 : 0);
        reply_json(o.get());
    });
}

// Deletes local disk `port`: once the daemon has dropped it, its row is
// reset to a plain recording disk, in a transaction of its own after the
// wait and built from the port alone; a disk the daemon keeps keeps its row
// as it is by then. The page answers after the reset, so that "OK" means it
// is stored. False, after the page's error, when the reset is not stored.
static bool delete_local_disk(int port)
{
    int32_t payload = port;
    const int done = page_exchange(on_storage_ipc_callback, REQ_DEL_DISK, &payload, sizeof payload,
                                   PAGE_TEXT_ERROR);
    // on_del_disk_cb prints nothing, so a refusal has to be answered here.
    if (done == CGI_REPLY_REFUSED)
        reply_text(REPLY_ERROR);
    // True here means only that there was no reset to store, not that the disk is gone.
    if (done != CGI_REPLY_DONE)
        return true;
    // The zeroed row has enable 0, so on_get_storage_info_cb no longer lists the port from its
    // row, only if the daemon reports it.
    disk row;
    memset(&row, 0, sizeof row);
    row.port = port;
    row.property = 1;
    if (write_disk(KXDB_PATH, &row) != 0 || !page_store()) {
        page_answer_write(PAGE_TEXT_ERROR);
        return false;
    }
    reply_ok();
    return true;
}

// The daemon's answer to a local disk's removal: the page answers it once
// the row is reset.
void on_del_disk_cb(int count, const void *payload)
{
    // Prints no text, unlike on_format_disk_cb; its return value alone tells delete_local_disk how
    // to go on.
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        return result == 0 ? CGI_REPLY_DONE : CGI_REPLY_REFUSED;
    });
}

int on_del_disk(char *arg)
{
    JsonPtr obj;
    int port = 0;
    // Without a port it would delete port 0 and write a row keyed 0.
    if (!page_body_int_or_reply(arg, obj, {"port", PAGE_INT_WHOLE, 1, DISK_PORTS}, &port,
                                PAGE_NO_ANSWER))
        return -1;
    const int type = cgi_json_member_int(obj.get(), "hddType");
    // Uses the same list message as on_del_disk_nas, with one port in it. This branch returns
    // before the log call at the end.
    if (is_network_disk(type)) {
        nas_port_list list;
        memset(&list, 0, sizeof list);
        list.count = 1;
        list.port[0] = port;
        page_exchange(on_storage_ipc_callback, REQ_DEL_NAS, &list, sizeof list, PAGE_TEXT_ERROR);
        return 0;
    }
    if (type == DISK_TYPE_RAID) {
        raid_record raid;
        memset(&raid, 0, sizeof raid);
        // An array is named by its port, the number the disk list shows as "raid_id".
        raid.id = port;
        page_exchange(on_storage_ipc_callback, REQ_REMOVE_RAID, &raid, sizeof raid, PAGE_TEXT_ERROR);
    } else if (!delete_local_disk(port)) {
        // With the reset not stored, the deletion is not logged; the page already has its error.
        return -1;
    }
    page_log(on_storage_ipc_callback, OP_LOG_DISK_DELETE, OP_LOG_PARAM_GENERAL, port);
    return 0;
}
