// Recording download: the attachment headers, the daemon's stream of chunks
// fed through the download writer as an AVI stream, and the recorder's
// download marker.
#include "playback/playback.h"
#include "playback/remote_backup.h"

#include "access/access.h"
#include "base/web_utils.h"
#include "download_records.h"
#include "json_owner.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"
#include "request/cgi_env.h"
#include "sysroot.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

// While this file exists a download counts as running: on_download_record refuses a new one,
// on_get_download_status reports it, and on_clear_download_status removes it.
#define PB_DOWNLOAD_MARKER "/tmp/pbdownload"
// The pause between two checks of the wait loop, and so roughly how late the end of a stream may
// be noticed.
#define DOWNLOAD_POLL_MS 40

// Set on the socket library's thread, read by the handler's.
static std::atomic<kx_avi *> g_download_handle{nullptr};
// Becomes 1 when the stream ends, is aborted or delivers an empty payload; the handler's loop
// waits for it.
static std::atomic<int> g_download_end{0};

// The time text of the browser, "%Y-%m-%dT%H:%M:%SZ" as a whole (the Z is
// a letter: the time is local), into a cleared broken-down time.
static bool download_time(json_object *obj, const char *key, struct tm *tm)
{
    char text[32];
    if (on_cgi_get_string_from_json(obj, key, text, sizeof text) != 0)
        return false;
    // strptime sets only the fields its format names, so the rest must start from zero.
    memset(tm, 0, sizeof *tm);
    const char *end = strptime(text, "%Y-%m-%dT%H:%M:%SZ", tm);
    tm->tm_isdst = -1;
    // The whole text has to match. A null end means no match, and anything left after the Z is
    // refused too.
    return end && *end == '\0';
}

int check_download_info(json_object *obj)
{
    // A scratch value: the times are parsed here only to see whether they can be read, and
    // on_download_record parses them again.
    struct tm tm;
    if (!page_int_in(obj, playback_page_channel("id")) || !download_time(obj, "startTime", &tm) ||
        !download_time(obj, "endTime", &tm))
        return -1;
    return 0;
}

// "year_month_day_hour_minute_second_epoch" of a local time.
static void download_label(struct tm *tm, char *out, size_t size)
{
    // mktime also normalises the fields it is given, so it must run before they are printed.
    // February 30 of a leap year becomes March 1, and daemon_time later prints that same corrected
    // date.
    const long long t = static_cast<long long>(mktime(tm));
    snprintf(out, size, "%d_%d_%d_%d_%d_%d_%lld", tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday,
             tm->tm_hour, tm->tm_min, tm->tm_sec, t);
}

// The numbers are not padded: five past eight on 3 January 2024 becomes "2024-1-3 8:5:0".
static void daemon_time(const struct tm &tm, char (&out)[32])
{
    snprintf(out, sizeof out, "%d-%d-%d %d:%d:%d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
             tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// The writer's silence budget follows the daemon link's time scale.
static void download_scale_limits()
{
    remote_backup_limits limits;
    const double rounds = std::ceil(limits.idle_rounds * sysroot_time_scale());
    // Scaling can only shorten the budget, and never below one round. With 100 rounds, a scale of
    // 0.25 gives 25 and a scale of 2 stays at 100.
    limits.idle_rounds = static_cast<int>(std::clamp(rounds, 1.0, double(limits.idle_rounds)));
    remote_backup_set_limits(limits);
}

int on_download_record(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_download_info(obj.get()) != 0)
        return -1;
    // A result of 0 means that the marker exists.
    if (IsFileExisted(PB_DOWNLOAD_MARKER) == 0) {
        reply_text("BUSY NOW");
        return -1;
    }
    const int id = cgi_json_member_int(obj.get(), "id");
    if (!cgi_channel_allowed(WEB_RIGHT_PLAYBACK, id))
        return -1;
    struct tm start, end;
    // The results can be ignored, because check_download_info has already accepted these same
    // texts.
    download_time(obj.get(), "startTime", &start);
    download_time(obj.get(), "endTime", &end);
    char start_label[64], end_label[64], name[128];
    download_label(&start, start_label, sizeof start_label);
    download_label(&end, end_label, sizeof end_label);
    // The name starts with the channel as a bit and ends with its number: for id 2 it begins
    // "4DDD" and ends "_2.avi".
    snprintf(name, sizeof name, "%lldDDD%s-%s_%d.avi", 1LL << id, start_label, end_label, id);
    page_log(on_stream_callback, OP_LOG_PLAYBACK, OP_LOG_PARAM_GENERAL, id + 1);

    download_req req;
    memset(&req, 0, sizeof req);
    req.ch = id;
    req.streamType = cgi_json_member_int(obj.get(), "streamType");
    daemon_time(start, req.start);
    daemon_time(end, req.end);

    FILE *out = cgiOut ? cgiOut : stdout;
    // From here on the response is a file, so later failures can no longer be reported as a text
    // answer. The flush puts the headers out ahead of the AVI data.
    cgi_download_header(name);
    fflush(out);
    // nice may return -1 as a valid priority, so only errno, cleared beforehand, tells a failure.
    errno = 0;
    if (nice(19) == -1 && errno != 0)
        CGI_LOG("cannot lower the priority: %d", errno);
    if (kx_avi *old = g_download_handle.exchange(nullptr))
        remote_backup_kxfs_close(old);
    download_scale_limits();
    kx_avi *handle = nullptr;
    if (remote_backup_kxfs_open(out, &handle) == 0) {
        // The handle and the cleared end flag must be in place before the link starts, as chunks
        // arrive on another thread. Clearing the flag later could wipe out an end already
        // reported.
        g_download_handle.store(handle);
        g_download_end.store(0);
        cgi_start_ipc(on_stream_callback, REQ_DOWNLOAD_RECORD, sizeof req, &req, 1);
        // The wait ends on whichever comes first: the callback reports the end, the writer's run
        // status drops to 0, or g_reply_short is set.
        while (g_download_end.load() == 0 && remote_backup_task_run_status() != 0 &&
               g_reply_short.load() == 0)
            sysroot_sleep_ms(DOWNLOAD_POLL_MS);
        // No chunk may reach the writer once it is being closed.
        cgi_stop_ipc();
        g_download_handle.store(nullptr);
        remote_backup_kxfs_close(handle);
    }
    fflush(out);
    return 0;
}

void on_get_download_playtime_cb(int count, const void *payload)
{
    // An empty delivery counts as the end of the stream; without this the handler would go on
    // waiting.
    if (count < 1 || !payload) {
        g_download_end.store(1);
        return;
    }
    const unsigned char *bytes = static_cast<const unsigned char *>(payload);
    for (int i = 0; i < count; ++i) {
        const unsigned char *chunk = bytes + static_cast<size_t>(i) * sizeof(download_chunk);
        backup_frame header;
        int32_t offset, len;
        // The fields are copied out bytewise, so the chunk need not be aligned for them.
        memcpy(&header, chunk, sizeof header);
        memcpy(&offset, chunk + offsetof(download_chunk, offset), sizeof offset);
        memcpy(&len, chunk + offsetof(download_chunk, len), sizeof len);
        const bool open = g_download_handle.load() != nullptr;
        if (open && len != DOWNLOAD_CHUNK_END && len != DOWNLOAD_CHUNK_ABORT) {
            // The data value that came with the frame is replaced by the address of the bytes
            // inside this payload.
            header.data = reinterpret_cast<uintptr_t>(chunk + offsetof(download_chunk, data));
            remote_backup_kxfs_write(&header, offset, std::min(len, DOWNLOAD_CHUNK_DATA));
            continue;
        }
        // Both marks end the download, but only an abort interrupts the writer first. Chunks
        // behind the mark in the same payload are dropped.
        if (open && len == DOWNLOAD_CHUNK_ABORT)
            remote_backup_kxfs_interrup();
        g_download_end.store(1);
        return;
    }
}

int on_get_download_status(char *)
{
    JsonPtr o(json_object_new_object());
    // "isOK" is 0 while the marker exists and 1 once it is gone.
    cgi_json_add_int(o.get(), "isOK", IsFileExisted(PB_DOWNLOAD_MARKER) == 0 ? 0 : 1);
    cgi_writeback_webserver(CGI_KIND_TEXT,
                            json_object_to_json_string_ext(o.get(), JSON_C_TO_STRING_PLAIN));
    return 0;
}

int on_clear_download_status(char *)
{
    // The result is not looked at: with no marker there, the cancel request is still sent and the
    // answer is still "OK".
    unlink(sysroot_path(PB_DOWNLOAD_MARKER).c_str());
    page_notify(on_stream_callback, REQ_CANCEL_DOWNLOAD, nullptr, 0);
    reply_ok();
    return 0;
}
