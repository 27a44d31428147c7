// A forward-only RIFF AVI writer. The output is a pipe, so no size is patched
// afterwards: the RIFF and movi sizes stay 0 and the frame count is worked
// out from the download's header before the first frame is written.
#include "kxmux.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

static constexpr uint32_t kIndexKeyFrame = 0x10; // AVIIF_KEYFRAME
static constexpr uint32_t kHasIndex = 0x10;      // AVIF_HASINDEX
// A gap in the frame numbers is filled with empty chunks up to this many.
static constexpr int64_t kMaxGapFill = 65536;

namespace {
struct index_entry {
    char id[4];
    uint32_t flags;
    uint32_t offset;
    uint32_t size;
};
} // namespace

static void put32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

static void put16(std::string &out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

static void put_id(std::string &out, const char *id)
{
    out.append(id, 4);
}

static uint32_t u32(int32_t v)
{
    return v < 0 ? 0 : static_cast<uint32_t>(v);
}

// A chunk or list with its size filled in from `body`.
static std::string chunk(const char *id, const std::string &body)
{
    std::string out;
    put_id(out, id);
    put32(out, static_cast<uint32_t>(body.size()));
    out += body;
    return out;
}

static std::string list(const char *type, const std::string &body)
{
    return chunk("LIST", std::string(type, 4) + body);
}

static std::string video_strl(const backup_frame &h, uint32_t frames)
{
    const char *handler = h.codec == BACKUP_CODEC_H265 ? "HEVC" : "H264";
    std::string strh;
    put_id(strh, "vids");
    put_id(strh, handler);
    put32(strh, 0);                 // flags
    put32(strh, 0);                 // priority, language
    put32(strh, 0);                 // initial frames
    put32(strh, 1);                 // scale
    put32(strh, u32(h.fps));        // rate
    put32(strh, 0);                 // start
    put32(strh, frames);            // length
    put32(strh, 0);                 // suggested buffer size
    put32(strh, 0xffffffffu);       // quality
    put32(strh, 0);                 // sample size
    put16(strh, 0);
    put16(strh, 0);
    put16(strh, static_cast<uint16_t>(u32(h.width)));
    put16(strh, static_cast<uint16_t>(u32(h.height)));
    std::string strf;
    put32(strf, 40);
    put32(strf, u32(h.width));
    put32(strf, u32(h.height));
    put16(strf, 1);  // planes
    put16(strf, 24); // bit count
    put_id(strf, handler);
    put32(strf, u32(h.width) * u32(h.height) * 3);
    for (int i = 0; i < 4; ++i)
        put32(strf, 0);
    return list("strl", chunk("strh", strh) + chunk("strf", strf));
}

static std::string audio_strl()
{
    std::string strh;
    put_id(strh, "auds");
    put32(strh, 0); // handler
    put32(strh, 0); // flags
    put32(strh, 0); // priority, language
    put32(strh, 0); // initial frames
    put32(strh, 1); // scale
    put32(strh, 8000);
    put32(strh, 0); // start
    put32(strh, 0); // length
    put32(strh, 0); // suggested buffer size
    put32(strh, 0xffffffffu);
    put32(strh, 1); // sample size
    for (int i = 0; i < 4; ++i)
        put16(strh, 0);
    std::string strf;
    put16(strf, 6); // A-law
    put16(strf, 1); // mono
    put32(strf, 8000);
    put32(strf, 8000);
    put16(strf, 1); // block align
    put16(strf, 8); // bits per sample
    put16(strf, 0); // extra size
    return list("strl", chunk("strh", strh) + chunk("strf", strf));
}

// The video frames the file will hold, from its first key frame `h` on: the
// download's frames less those before it, which are dropped (the download
// numbers its video frames from 0). Later gaps are filled with empty chunks,
// so every number up to the last one gets an index entry.
static uint32_t frames_from(const backup_frame &h)
{
    const int64_t left = static_cast<int64_t>(h.frame_count) - h.frame_no;
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

static std::string stream_headers(const backup_frame &h)
{
    const uint32_t frames = frames_from(h);
    const bool audio = h.audio_codec == BACKUP_CODEC_G711;
    std::string avih;
    put32(avih, h.fps > 0 ? 1000000u / u32(h.fps) : 0);
    put32(avih, 0);         // max bytes per second
    put32(avih, 0);         // padding granularity
    put32(avih, kHasIndex);
    put32(avih, frames);
    put32(avih, 0);         // initial frames
    put32(avih, audio ? 2 : 1);
    put32(avih, 0);         // suggested buffer size
    put32(avih, u32(h.width));
    put32(avih, u32(h.height));
    for (int i = 0; i < 4; ++i)
        put32(avih, 0);
    std::string hdrl = chunk("avih", avih) + video_strl(h, frames);
    if (audio)
        hdrl += audio_strl();
    std::string out;
    put_id(out, "RIFF");
    put32(out, 0);
    put_id(out, "AVI ");
    out += list("hdrl", hdrl);
    put_id(out, "LIST");
    put32(out, 0);
    put_id(out, "movi");
    return out;
}

struct kx_avi {
    FILE *stream = nullptr;
    bool have_header = false; // the next call carries the data
    backup_frame header{};
    bool started = false;
    bool audio = false;  // the stream headers name an audio stream
    bool broken = false; // frames were lost since the last key frame
    int32_t last_no = 0;
    uint64_t movi_pos = 4; // bytes since the movi fourcc
    bool index_full = false;
    std::vector<index_entry> index;
    bool failed = false;
};

static void put_chunk(kx_avi *avi, const char *id, const void *data, uint32_t size, uint32_t flags)
{
    if (!avi->index_full) {
        if (avi->movi_pos > UINT32_MAX) {
            avi->index_full = true;
        } else {
            index_entry e{};
            std::memcpy(e.id, id, 4);
            e.flags = flags;
            e.offset = static_cast<uint32_t>(avi->movi_pos);
            e.size = size;
            try {
                avi->index.push_back(e);
            } catch (const std::bad_alloc &) {
                avi->index_full = true;
            }
        }
    }
    unsigned char head[8];
    std::memcpy(head, id, 4);
    for (int i = 0; i < 4; ++i)
        head[4 + i] = static_cast<unsigned char>((size >> (8 * i)) & 0xff);
    const unsigned char pad = 0;
    if (std::fwrite(head, 1, 8, avi->stream) != 8 || (size && std::fwrite(data, 1, size, avi->stream) != size) ||
        ((size & 1) && std::fwrite(&pad, 1, 1, avi->stream) != 1))
        avi->failed = true;
    avi->movi_pos += 8 + size + (size & 1);
}

static void write_video(kx_avi *avi, const backup_frame &h, const void *data, uint32_t size)
{
    const bool key = h.kind == BACKUP_FRAME_VIDEO_KEY;
    const int64_t gap = static_cast<int64_t>(h.frame_no) - avi->last_no - 1;
    if (gap > 0) {
        avi->broken = true;
        for (int64_t i = 0; i < gap && i < kMaxGapFill; ++i)
            put_chunk(avi, "00dc", nullptr, 0, 0);
    }
    avi->last_no = h.frame_no;
    if (key)
        avi->broken = false;
    if (avi->broken)
        put_chunk(avi, "00dc", nullptr, 0, 0);
    else
        put_chunk(avi, "00dc", data, size, key ? kIndexKeyFrame : 0);
}

kx_avi *kx_avi_open_fp(FILE *stream)
{
    if (!stream)
        return nullptr;
    auto *avi = new (std::nothrow) kx_avi;
    if (avi)
        avi->stream = stream;
    return avi;
}

int kx_avi_write_fp_ex(kx_avi *avi, const void *buffer, int length)
{
    if (!avi || !buffer || length < 0)
        return -1;
    if (!avi->have_header) {
        if (length != static_cast<int>(sizeof(backup_frame)))
            return -1;
        std::memcpy(&avi->header, buffer, sizeof avi->header);
        avi->have_header = true;
        return 0;
    }
    avi->have_header = false;
    const backup_frame &h = avi->header;
    if (length != h.size)
        return -1;
    const bool video = h.kind == BACKUP_FRAME_VIDEO_KEY || h.kind == BACKUP_FRAME_VIDEO;
    if (!avi->started) {
        // Frames before the first key frame refer to pictures the file lacks.
        if (h.kind != BACKUP_FRAME_VIDEO_KEY)
            return 0;
        const std::string head = stream_headers(h);
        if (std::fwrite(head.data(), 1, head.size(), avi->stream) != head.size())
            avi->failed = true;
        avi->started = true;
        avi->audio = h.audio_codec == BACKUP_CODEC_G711;
        avi->last_no = h.frame_no - 1;
    }
    const auto size = static_cast<uint32_t>(length);
    if (video)
        write_video(avi, h, buffer, size);
    else if (h.kind == BACKUP_FRAME_AUDIO && avi->audio)
        put_chunk(avi, "01wb", buffer, size, kIndexKeyFrame);
    return avi->failed ? -1 : 0;
}

int kx_avi_close_fp(kx_avi *avi)
{
    if (!avi)
        return -1;
    if (avi->started) {
        std::string idx;
        idx.reserve(8 + avi->index.size() * sizeof(index_entry));
        put_id(idx, "idx1");
        put32(idx, static_cast<uint32_t>(avi->index.size() * sizeof(index_entry)));
        for (const index_entry &e : avi->index) {
            put_id(idx, e.id);
            put32(idx, e.flags);
            put32(idx, e.offset);
            put32(idx, e.size);
        }
        if (std::fwrite(idx.data(), 1, idx.size(), avi->stream) != idx.size())
            avi->failed = true;
    }
    if (std::fflush(avi->stream) != 0)
        avi->failed = true;
    const int result = avi->failed ? -1 : 0;
    delete avi;
    return result;
}
