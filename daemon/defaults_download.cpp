// The recording download: the frames of the channel's frame file in the
// root, streamed as whole chunks while the client takes them, then the end
// chunk; a cancel ends a running stream with the abort chunk.
#include "daemon_defaults.h"
#include "download_records.h"
#include "req_codes.h"
#include "sysroot.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// Counts the cancels; a stream ends when it changes.
static std::atomic<unsigned> g_cancels{0};

namespace {
struct FileClose {
    void operator()(FILE *f) const { fclose(f); }
};

// Reads the channel's frames one piece at a time.
class FrameStream {
public:
    FrameStream(FILE *file, unsigned cancels) : file_(file), cancels_(cancels) {}

    // The next chunk into `out`'s payload; without a file (nothing
    // recorded) the end chunk at once.
    bool next(daemon_frame &out)
    {
        if (ended_)
            return false;
        out.payload.assign(sizeof(download_chunk), 0);
        download_chunk *chunk = reinterpret_cast<download_chunk *>(out.payload.data());
        if (g_cancels.load() != cancels_)
            return last(chunk, DOWNLOAD_CHUNK_ABORT);
        if (left_ == 0) {
            if (!file_ || fread(&header_, sizeof header_, 1, file_.get()) != 1 || header_.size <= 0)
                return last(chunk, DOWNLOAD_CHUNK_END);
            left_ = header_.size;
            offset_ = 0;
        }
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
    bool last(download_chunk *chunk, int32_t len)
    {
        chunk->len = len;
        ended_ = true;
        return true;
    }

    std::unique_ptr<FILE, FileClose> file_;
    const unsigned cancels_;
    backup_frame header_{};
    int32_t left_ = 0;
    int32_t offset_ = 0;
    bool ended_ = false;
};
} // namespace

static void on_download_record(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    download_req req;
    if (!daemon_request_read(request, &req))
        return;
    char path[64];
    snprintf(path, sizeof path, DOWNLOAD_FRAME_FILE, static_cast<int>(req.ch));
    FILE *file = req.ch >= 0 ? fopen(sysroot_path(path).c_str(), "rb") : nullptr;
    auto stream = std::make_shared<FrameStream>(file, g_cancels.load());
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
