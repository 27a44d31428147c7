// Recording settings of a set of channels, with the two camera columns they
// carry (record stream, ANR); the ANR support query and the stream pairs.
#include "record.h"

#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "record_records.h"
#include "req_codes.h"

#include <climits>
#include <cstring>

// The record fields of the settings pages, in reply order; "recordExpDate"
// follows the camera's stream type in the reply and is not validated.
static constexpr record_field<record> record_timing_fields[] = {
    RECORD_INT(record, "prevRecordOn", prevRecordOn),
    RECORD_INT(record, "prevRecordDuration", prevRecordDuration),
    RECORD_INT(record, "postRecordOn", postRecordOn),
    RECORD_INT(record, "postRecordDuration", postRecordDuration),
    RECORD_INT(record, "audioEnable", audioEnable),
};

// Joins the record row and the camera row of one channel into a flat object. Either read failing
// ends the page with -1 before any JSON is built.
int on_get_record_settings(char *arg)
{
    int channel = 0;
    record row;
    if (!record_row_of_text(arg, &channel, row))
        return -1;
    camera cam;
    memset(&cam, 0, sizeof cam);
    if (!page_stored_or_reply(read_camera(KXDB_PATH, &cam, channel), PAGE_NO_ANSWER))
        return -1;
    JsonPtr o(json_object_new_object());
    // The parsed channel is printed, not row.id: a channel that is not stored has a zeroed row,
    // whose id would read 0.
    cgi_json_add_int(o.get(), "id", channel);
    record_print(o.get(), record_timing_fields, row);
    cgi_json_add_int(o.get(), "recordStreamType", cam.record_stream);
    cgi_json_add_int(o.get(), "recordExpDate", row.recordExpDate);
    cgi_json_add_int(o.get(), "cameraAnr", cam.anr);
    cgi_json_add_int(o.get(), "camEnable", cam.enable);
    cgi_json_add_int(o.get(), "camProtocol", cam.camProtocol);
    cgi_json_add_int(o.get(), "poeChannel", cam.poechannel);
    reply_json(o.get());
    return 0;
}

// The first four keys must be present; of these, "postRecordDuration" gets no range check here.
// The flags are limited to 0 and 1 and the stream type to 0 to 2. The setter relies on this check
// before it takes the values with calls that test no range.
int check_record_settings_info(json_object *obj)
{
    for (const char *key : {"cnt", "chnid", "camAnr", "postRecordDuration"})
        if (!cgi_json_member(obj, key))
            return -1;
    for (const char *flag : {"prevRecordOn", "postRecordOn", "audioEnable"})
        if (!page_int_in(obj, {flag, PAGE_INT_OR_ZERO, 0, 1}))
            return -1;
    const bool ok = page_int_in(obj, {"prevRecordDuration", PAGE_INT_OR_ZERO, 0, INT_MAX}) &&
                    page_int_in(obj, {"recordStreamType", PAGE_INT_OR_ZERO, 0, 2});
    return ok ? 0 : -1;
}

// ANR is switched off on any camera; it is switched on only on an enabled
// camera that hangs on no PoE port and is not reached by RTSP alone.
static bool anr_switches(const camera &cam, int anr)
{
    // A camera that already has the wanted value is left out of both the column update and the
    // daemon request.
    if (cam.anr == anr)
        return false;
    // With anr 1, an enabled camera on PoE port 3 is skipped; with anr 0 the same camera is
    // switched if its ANR is on.
    return anr == 0 || (cam.enable && cam.poechannel == 0 && cam.camProtocol != CAMERA_PROTOCOL_RTSP);
}

// Applies one set of values to each listed channel. Everything is decoded and read before the
// first write, and the daemon hears of the change only after page_store succeeds. There is no
// reply_ok here: the answer comes from the ANR exchange at the end, through on_set_anr_cb or as
// the JSON error.
int on_set_record_settings(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_record_settings_info(obj.get()) != 0)
        return -1;
    record values;
    memset(&values, 0, sizeof values);
    if (!record_take(obj.get(), record_timing_fields, values, RECORD_CLEAR_ABSENT))
        return -1;
    // Not part of record_timing_fields, so record_take does not fetch it and record_copy does not
    // carry it; both steps are done by hand.
    values.recordExpDate = cgi_json_member_int(obj.get(), "recordExpDate");
    const int stream = cgi_json_member_int(obj.get(), "recordStreamType");
    const int anr = cgi_json_member_int(obj.get(), "camAnr");

    // Both tables are read whole so that a channel number can index them directly.
    record rows[RECORD_CHANNELS];
    memset(rows, 0, sizeof rows);
    camera cams[CAMERA_SLOTS];
    memset(cams, 0, sizeof cams);
    if (read_rows_each(KXDB_PATH, read_record, rows, RECORD_CHANNELS) != 0 ||
        read_rows_each(KXDB_PATH, read_camera, cams, CAMERA_SLOTS) != 0)
        return -1;

    record_settings_changed_req changed;
    memset(&changed, 0, sizeof changed);
    camera_anr_req anr_req;
    memset(&anr_req, 0, sizeof anr_req);
    anr_req.anr = anr;
    uint64_t record_mask = 0, stream_mask = 0, anr_mask = 0;
    // The limit keeps the cnt of both requests within the number of channels a request carries.
    for (int c : record_listed_channels(obj.get(), RECORD_REQ_CHANNELS)) {
        record_mask |= uint64_t{1} << c;
        // Copies the table's fields only, so the rest of the row, such as its record mode, is
        // written back as it was read.
        record_copy(record_timing_fields, rows[c], values);
        rows[c].recordExpDate = values.recordExpDate;
        changed.chn[changed.cnt++] = c;
        // Collects only cameras whose stream differs: if channels 0 and 2 differ, the mask is 5
        // and the other cameras keep their column untouched.
        if (cams[c].record_stream != stream)
            stream_mask |= uint64_t{1} << c;
        if (anr_switches(cams[c], anr)) {
            anr_mask |= uint64_t{1} << c;
            anr_req.chn[anr_req.cnt++] = c;
        }
    }
    // The order matters: page_store runs after all three writes, and a failure at any step skips
    // the notification, the log entry and the ANR request.
    if (write_records(KXDB_PATH, rows, RECORD_CHANNELS, record_mask) != 0 ||
        copy_table_column_int(KXDB_PATH, "camera", "anr", anr, anr_mask, "id") != 0 ||
        copy_table_column_int(KXDB_PATH, "camera", "record_stream", stream, stream_mask, "id") != 0 ||
        !page_store())
        return -1;
    page_notify(on_record_ipc_callback, REQ_RECORD_SETTINGS_CHANGED, &changed, sizeof changed);
    page_log(on_record_ipc_callback, OP_LOG_SETTINGS, OP_LOG_PARAM_RECORD_SETTINGS, 0);
    // Sent even when no camera needs switching and cnt is 0, because this exchange is what answers
    // the page.
    page_exchange(on_record_ipc_callback, REQ_SET_CAMERA_ANR, &anr_req, sizeof anr_req, PAGE_JSON_ERROR);
    return 0;
}

// Reduces the per-camera results to one "resp". Results count only when ANR was switched on:
// results 0, 7, 0 give -1 with anr 1, but 0 with anr 0. The loop stops at the array size even if
// the reply's cnt is larger.
void on_set_anr_cb(int count, const void *payload)
{
    page_print_record<camera_anr_reply>(count, payload, [](const camera_anr_reply &r) {
        bool failed = false;
        for (int i = 0; r.anr != 0 && i < r.cnt && i < RECORD_REQ_CHANNELS; ++i)
            failed = failed || r.result[i] != 0;
        reply_int("resp", failed ? -1 : 0);
    });
}

// The channel is kept as int32_t because its four bytes are sent as the payload as they are.
int on_get_anr_support(char *arg)
{
    int32_t channel = 0;
    if (!page_text_int_or_reply(arg, record_channel_text, &channel, PAGE_NO_ANSWER))
        return -1;
    page_exchange(on_record_ipc_callback, REQ_GET_ANR_SUPPORT, &channel, sizeof channel, PAGE_JSON_ERROR);
    return 0;
}

void on_get_anr_support_cb(int count, const void *payload)
{
    page_print_record<anr_support_reply>(count, payload, [](const anr_support_reply &r) {
        JsonPtr o(json_object_new_object());
        cgi_json_add_int(o.get(), "chnid", r.chnid);
        cgi_json_add_int(o.get(), "support", r.support);
        reply_json(o.get());
    });
}

int on_get_record_pairs(char *)
{
    page_exchange(on_record_ipc_callback, REQ_GET_RECORD_PAIRS, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

// Taking the array by reference fixes its length in the type, so the loop's second limit matches
// the array. A size of zero or less gives an empty list.
static json_object *channel_list(const int32_t (&entries)[RECORD_REQ_CHANNELS], int size)
{
    json_object *list = json_object_new_array();
    for (int i = 0; i < size && i < RECORD_REQ_CHANNELS; ++i)
        json_object_array_add(list, json_object_new_int(entries[i]));
    return list;
}

// Both lists are cut by the same r.size, so they come out equally long and entry i of one stands
// beside entry i of the other. Each list passes to the object when added; only the outer object is
// freed here.
void on_get_record_pairs_cb(int count, const void *payload)
{
    page_print_record<record_pairs_reply>(count, payload, [](const record_pairs_reply &r) {
        JsonPtr o(json_object_new_object());
        json_object_object_add(o.get(), "primary", channel_list(r.primary, r.size));
        json_object_object_add(o.get(), "secondary", channel_list(r.secondary, r.size));
        cgi_json_add_int(o.get(), "size", r.size);
        reply_json(o.get());
    });
}
