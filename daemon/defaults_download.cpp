// The recording download: the frames of the channel's frame file in the
// root whose times fall within the asked stretch, streamed as whole chunks
// while the client takes them, then the end chunk; a cancel ends a running
// stream with the abort chunk.
#include "daemon_defaults.h"
#include "download_records.h"
#include "req_codes.h"
#include "sysroot.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

// Counts the cancels; a stream ends when it changes.
static std::atomic<unsigned> g_cancels{0};

namespace {
struct FileClose {
    void operator()(FILE *f) const { fclose(f); }
};

// The stretch of a download, in milliseconds since the epoch: from its
// start up to, not including, its end.
struct TimeRange {
    int64_t from = 0;
    int64_t to = 0;
    bool holds(int64_t t) const { return t >= from && t < to; }
};

// What the download holds of a frame file: its video frames within the
// stretch and the number of the first of them.
struct RangeCount {
    int32_t frames = 0;
    int32_t first_no = 0;
};

// Reads the channel's frames within the stretch one piece at a time, each
// numbered from the first video frame of the download.
class FrameStream {
public:
    FrameStream(FILE *file, const TimeRange &range, unsigned cancels)
        : file_(file), range_(range), cancels_(cancels), count_(count_frames())
    {
    }

    // The next chunk into `out`'s payload; without a file (nothing
    // recorded) or past the stretch's last frame, the end chunk.
    bool next(daemon_frame &out)
    {
        if (ended_)
            return false;
        out.payload.assign(sizeof(download_chunk), 0);
        download_chunk *chunk = reinterpret_cast<download_chunk *>(out.payload.data());
        if (g_cancels.load() != cancels_)
            return last(chunk, DOWNLOAD_CHUNK_ABORT);
        if (left_ == 0 && !next_frame())
            return last(chunk, DOWNLOAD_CHUNK_END);
        const int32_t n = left_ < DOWNLOAD_CHUNK_DATA ? left_ : DOWNLOAD_CHUNK_DATA;
        if (fread(chunk->data, 1, static_cast<size_t>(n), file_.get()) != static_cast<size_t>(n))
            return last(chunk, DOWNLOAD_CHUNK_END);
        chunk->header = header_;
        chunk->header.data = 0;
        chunk->offset = offset_;
        chunk->len = n;
        offset_ += n;
        left_ -= n;
        return true;
    }

private:
    static bool is_video(const backup_frame &h)
    {
        return h.kind == BACKUP_FRAME_VIDEO_KEY || h.kind == BACKUP_FRAME_VIDEO;
    }

    // Reads the next frame's header; false at the end of the file.
    bool read_header()
    {
        return file_ && fread(&header_, sizeof header_, 1, file_.get()) == 1 && header_.size > 0;
    }

    bool skip_data() { return fseeko(file_.get(), header_.size, SEEK_CUR) == 0; }

    // One pass over the headers; the file is then read again from its start.
    RangeCount count_frames()
    {
        RangeCount c;
        while (read_header()) {
            if (is_video(header_) && range_.holds(header_.timestamp) && c.frames++ == 0)
                c.first_no = header_.frame_no;
            if (!skip_data())
                break;
        }
        if (file_)
            rewind(file_.get());
        return c;
    }

    // Goes on to the next frame within the stretch, its header numbered
    // within the download.
    bool next_frame()
    {
        while (read_header()) {
            if (range_.holds(header_.timestamp)) {
                header_.frame_no -= count_.first_no;
                header_.frame_count = count_.frames;
                left_ = header_.size;
                offset_ = 0;
                return true;
            }
            if (!skip_data())
                return false;
        }
        return false;
    }

    bool last(download_chunk *chunk, int32_t len)
    {
        chunk->len = len;
        ended_ = true;
        return true;
    }

    std::unique_ptr<FILE, FileClose> file_;
    const TimeRange range_;
    const unsigned cancels_;
    backup_frame header_{};
    int32_t left_ = 0;
    int32_t offset_ = 0;
    bool ended_ = false;
    const RangeCount count_; // last: its count reads headers into header_
};
} // namespace

// A request's time, "%d-%d-%d %d:%d:%d", in milliseconds since the epoch.
// The stand-in's recorder keeps its clock in UTC, the demo's time zone.
static bool request_time(const char (&text)[32], int64_t *ms)
{
    char copy[sizeof text + 1];
    memcpy(copy, text, sizeof text);
    copy[sizeof text] = '\0';
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    char rest = 0;
    if (sscanf(copy, "%d-%d-%d %d:%d:%d%c", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
               &tm.tm_sec, &rest) != 6)
        return false;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    *ms = static_cast<int64_t>(timegm(&tm)) * 1000;
    return true;
}

static void on_download_record(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    download_req req;
    if (!daemon_request_read(request, &req))
        return;
    char path[64];
    snprintf(path, sizeof path, DOWNLOAD_FRAME_FILE, static_cast<int>(req.ch));
    // A time that cannot be read makes an empty stretch.
    TimeRange range;
    if (!request_time(req.start, &range.from) || !request_time(req.end, &range.to))
        range = TimeRange();
    FILE *file = req.ch >= 0 ? fopen(sysroot_path(path).c_str(), "rb") : nullptr;
    auto stream = std::make_shared<FrameStream>(file, range, g_cancels.load());
    daemon_put_stream(replies, request, [stream](daemon_frame &next) { return stream->next(next); });
}

static void on_cancel_download(const daemon_request &, std::vector<daemon_frame> &)
{
    g_cancels.fetch_add(1);
}

static const daemon_default download_defaults[] = {
    {REQ_DOWNLOAD_RECORD, on_download_record},
    {REQ_CANCEL_DOWNLOAD, on_cancel_download},
};
COREDAEMON_DEFAULTS(download, download_defaults)
