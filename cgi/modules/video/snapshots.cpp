// Timed snapshots: the settings and week schedule of channels, given to a
// list of channels at once, and starting or stopping them.
#include "video.h"

#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "page/schedule_json.h"
#include "req_codes.h"

#include <cstring>
#include <memory>
#include <new>

// Reads and stores the snapshot settings and week schedule of channels, and sends start and stop
// requests. The getters take one channel number as text. The setters take a JSON body, turn its
// channels into a list with snapshot_list, give each the same values, and send that list as the
// change notice after the write and page_store succeeded. The batch page stores nothing and only
// sends notices.
static constexpr record_field<snapshot> snapshot_fields[] = {
    RECORD_INT(snapshot, "resolution", resolution),
    RECORD_INT(snapshot, "quality", quality),
    RECORD_INT(snapshot, "interval", interval),
    RECORD_INT(snapshot, "interval_unit", interval_unit),
    RECORD_INT(snapshot, "expiration_date", expiration_date),
};

// The channel list of a body's "cnt" and "chnid": at most 64 entries, more
// would not fit the list.
static snapshot_chn_list snapshot_list(json_object *body)
{
    snapshot_chn_list list;
    memset(&list, 0, sizeof list);
    for (int chn : video_target_ids(body, "cnt", "chnid", SNAPSHOT_CHANNELS)) {
        if (list.count >= SNAPSHOT_CHANNELS)
            break;
        list.chn[list.count++] = chn;
    }
    return list;
}

// A channel beyond the tables has nothing stored: it shows the cleared rows.
static bool is_snapshot_channel(int chn)
{
    return chn >= 0 && chn < SNAPSHOT_CHANNELS;
}

int on_get_snapshot_schedule(char *arg)
{
    int chn;
    if (!page_text_int_or_reply(arg, page_text_any(PAGE_TEXT_LEADING_SET), &chn, PAGE_TEXT_ERROR))
        return -1;
    snapshot_schedule s;
    memset(&s, 0, sizeof s);
    // The range test comes first, so channel 64 skips the read and gets the cleared schedule as a
    // normal reply.
    if (is_snapshot_channel(chn) &&
        !page_stored_or_reply(read_snapshot_schedule(KXDB_PATH, &s, chn), PAGE_TEXT_ERROR))
        return -1;
    JsonPtr o(get_schedule_json_object(&s.s));
    reply_json(o.get());
    return 0;
}

int on_set_snapshot_schedule(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_TEXT_ERROR))
        return -1;
    // One zeroed slot per channel. The nothrow form returns null when memory runs out, so the page
    // can still answer with an error.
    std::unique_ptr<snapshot_schedule[]> slots(new (std::nothrow) snapshot_schedule[SNAPSHOT_CHANNELS]());
    if (!slots) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    snapshot_schedule given;
    memset(&given, 0, sizeof given);
    // This reader returns true on success, whereas get_schedule_by_json returns 0.
    if (!get_plain_schedule_by_json(body.get(), "schedule", &given.s)) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    const snapshot_chn_list list = snapshot_list(body.get());
    // Slots are indexed by channel, not by position in the list: channels 3 and 7 fill slots 3 and
    // 7, and the rest stay zero. The list goes along with the array to name the channels meant.
    for (int i = 0; i < list.count; ++i)
        slots[static_cast<size_t>(list.chn[i])] = given;
    if (write_snapshot_schedules(KXDB_PATH, slots.get(), &list) != 0 || !page_store()) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    page_notify(on_video_ipc_callback, REQ_SNAPSHOT_SCHEDULE_CHANGED, &list, sizeof list);
    reply_ok();
    return 0;
}

int on_get_snapshot_setting_params(char *arg)
{
    int chn;
    if (!page_text_int_or_reply(arg, page_text_any(PAGE_TEXT_LEADING_SET), &chn, PAGE_TEXT_ERROR))
        return -1;
    snapshot rec;
    memset(&rec, 0, sizeof rec);
    if (is_snapshot_channel(chn) && !page_stored_or_reply(read_snapshot(KXDB_PATH, &rec, chn), PAGE_TEXT_ERROR))
        return -1;
    page_reply_record(snapshot_fields, rec);
    return 0;
}

int on_set_snapshot_setting_params(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_TEXT_ERROR))
        return -1;
    snapshot rec;
    memset(&rec, 0, sizeof rec);
    // The stored settings are not read first, and a key absent from the body is cleared, so
    // clients must send every field they want to keep.
    if (!record_take(body.get(), snapshot_fields, rec, RECORD_CLEAR_ABSENT)) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    const snapshot_chn_list list = snapshot_list(body.get());
    uint64_t mask = 0;
    // The shift must be done in 64 bits, since channels go beyond 31: channels 0, 2 and 40 give
    // 0x10000000005. A channel listed twice sets the same bit again.
    for (int i = 0; i < list.count; ++i)
        mask |= uint64_t(1) << list.chn[i];
    // An empty list leaves the mask 0: nothing is copied, but page_store still runs and the page
    // replies ok.
    if ((mask && copy_snapshots(KXDB_PATH, &rec, mask) != 0) || !page_store()) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    page_notify(on_video_ipc_callback, REQ_SNAPSHOT_SETTINGS_CHANGED, &list, sizeof list);
    reply_ok();
    return 0;
}

// Sends start (1) or stop (0) for the listed channels when the list's
// count is above 0.
static void start_stop(json_object *body, const char *count_key, const char *array_key, int start)
{
    // Without a positive count no request is sent, so a body may carry just one of the two lists.
    if (cgi_json_member_int(body, count_key) <= 0)
        return;
    snapshot_start_stop_req req;
    memset(&req, 0, sizeof req);
    req.start = start;
    // Flags are indexed by channel and mark whom the request addresses; start tells what to do.
    // Stopping channels 1 and 4 sends start 0 with flags 1 and 4 set.
    for (int chn : video_target_ids(body, count_key, array_key, SNAPSHOT_CHANNELS))
        req.flag[chn] = 1;
    page_notify(on_video_ipc_callback, REQ_SNAPSHOT_START_STOP, &req, sizeof req);
}

int on_set_snapshot_batch_setting(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_TEXT_ERROR))
        return -1;
    // Start goes out before stop, so a channel named in both lists is sent a start and then a
    // stop.
    start_stop(body.get(), "snapshotCnt", "snapshotChnId", 1);
    start_stop(body.get(), "stopCnt", "stopChnId", 0);
    reply_ok();
    return 0;
}
