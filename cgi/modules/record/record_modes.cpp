// Record modes: the mode of every channel, listed and written as one list in
// channel order.
#include "record.h"

#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_stored.h"
#include "req_codes.h"

#include <cstring>

// Lists the record mode of the channels and writes such a list back, matching entries to channels
// by position. A read prints id and mode of the stored rows, limited by "max_cameras". A write
// checks every entry with check_record_mode_info, reads the rows so that their other fields
// survive, writes them and stores the page. Only after that does it log, reply and notify the
// daemon, once per channel.
int on_get_record_modes(char *)
{
    record rows[RECORD_CHANNELS];
    memset(rows, 0, sizeof rows);
    // Passed in as the capacity of `rows`; afterwards it bounds how many of them may be printed.
    int count = RECORD_CHANNELS;
    int shown = 0;
    if (read_records(KXDB_PATH, rows, &count) != 0 ||
        !page_param_or_reply("max_cameras", 32, &shown, PAGE_NO_ANSWER))
        return -1;
    // With "max_cameras" at 32 and 16 rows read, 16 are printed.
    if (shown > count)
        shown = count;
    JsonPtr o(json_object_new_object());
    json_object *list = json_object_new_array();
    for (int i = 0; i < shown; ++i) {
        json_object *row = json_object_new_object();
        cgi_json_add_int(row, "id", rows[i].id);
        cgi_json_add_int(row, "mode", rows[i].mode);
        json_object_array_add(list, row);
    }
    json_object_object_add(o.get(), "records", list);
    reply_json(o.get());
    return 0;
}

int check_record_mode_info(json_object *entry)
{
    const bool ok = page_int_in(entry, page_member_index("id", PAGE_INT_PRESENT, RECORD_CHANNELS)) &&
                    page_int_in(entry, {"mode", PAGE_INT_PRESENT, 0, RECORD_MODE_MAX});
    return ok ? 0 : -1;
}

// Entry i of the list sets row i; the whole list is checked before any row
// is written, so that a refused entry changes nothing.
int on_set_record_modes(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    json_object *list = cgi_json_member(obj.get(), "records");
    const size_t n = cgi_json_length(list);
    // A longer list would overrun `rows` and the 64-bit mask.
    bool accepted = n <= RECORD_CHANNELS;
    for (size_t i = 0; accepted && i < n; ++i)
        accepted = check_record_mode_info(cgi_json_element(list, i)) == 0;
    record rows[RECORD_CHANNELS];
    memset(rows, 0, sizeof rows);
    const int count = static_cast<int>(accepted ? n : 0);
    if (!accepted || read_rows_each(KXDB_PATH, read_record, rows, count) != 0) {
        reply_text(REPLY_ERROR_CAPS);
        return -1;
    }
    uint64_t mask = 0;
    for (int i = 0; i < count; ++i) {
        // The position decides, not the entry's own "id": a first entry with id 5 still sets row
        // 0.
        rows[i].id = i;
        rows[i].mode = cgi_json_member_int(cgi_json_element(list, static_cast<size_t>(i)), "mode");
        // Three entries give mask 7. The 64-bit one is needed for channels from 31 up.
        mask |= uint64_t{1} << i;
    }
    if (write_records(KXDB_PATH, rows, count, mask) != 0 || !page_store()) {
        reply_text(REPLY_ERROR_CAPS);
        return -1;
    }
    page_log(on_record_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_RECORD_MODES, 0);
    reply_ok();
    for (int32_t channel = 0; channel < count; ++channel)
        page_notify(on_record_ipc_callback, REQ_RECORD_MODE_CHANGED, &channel, sizeof channel);
    return 0;
}
