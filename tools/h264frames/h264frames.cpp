// Turns an H.264 elementary stream (Annex B, an access-unit delimiter before
// every frame, no B-frames) into the daemon substitute's frame file of a
// channel: one backup_frame header per access unit, then its bytes. The
// frames are timed from START (seconds since the epoch, default 0).
//
//   h264frames IN.h264 WIDTH HEIGHT FPS OUT.frames [START]
#include "backup_frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
// Every NAL unit: where its start code begins (a 00 before 00 00 01 counts
// in) and its type.
struct Nal {
    size_t at;    // first byte of the start code
    int type;
};
} // namespace

static std::vector<Nal> nal_units(const std::vector<unsigned char> &s)
{
    std::vector<Nal> out;
    for (size_t i = 0; i + 3 < s.size(); ++i) {
        if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 1) {
            const size_t at = (i > 0 && s[i - 1] == 0) ? i - 1 : i;
            out.push_back({at, s[i + 3] & 0x1f});
            i += 2;
        }
    }
    return out;
}

static bool number(const char *text, int *out)
{
    char *end = nullptr;
    const long v = strtol(text, &end, 10);
    if (!*text || *end || v <= 0 || v > 100000)
        return false;
    *out = static_cast<int>(v);
    return true;
}

static bool start_time(const char *text, int64_t *out)
{
    char *end = nullptr;
    const long long v = strtoll(text, &end, 10);
    if (!*text || *end || v < 0 || v > 4102444800LL) // up to the year 2100
        return false;
    *out = v;
    return true;
}

int main(int argc, char **argv)
{
    int width = 0, height = 0, fps = 0;
    int64_t start = 0;
    if ((argc != 6 && argc != 7) || !number(argv[2], &width) || !number(argv[3], &height) ||
        !number(argv[4], &fps) || (argc == 7 && !start_time(argv[6], &start))) {
        fprintf(stderr, "usage: h264frames IN.h264 WIDTH HEIGHT FPS OUT.frames [START]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> s((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    const std::vector<Nal> nals = nal_units(s);
    // Access units begin at their delimiters (type 9).
    std::vector<size_t> starts;
    for (const Nal &n : nals)
        if (n.type == 9)
            starts.push_back(n.at);
    if (starts.empty()) {
        fprintf(stderr, "h264frames: no access-unit delimiters in %s\n", argv[1]);
        return 1;
    }
    FILE *out = fopen(argv[5], "wb");
    if (!out) {
        fprintf(stderr, "h264frames: cannot write %s\n", argv[5]);
        return 1;
    }
    const int count = static_cast<int>(starts.size());
    size_t nal = 0;
    for (int i = 0; i < count; ++i) {
        const size_t begin = starts[static_cast<size_t>(i)];
        const size_t end = i + 1 < count ? starts[static_cast<size_t>(i) + 1] : s.size();
        bool key = false;
        for (; nal < nals.size() && nals[nal].at < end; ++nal)
            key = key || (nals[nal].at >= begin && nals[nal].type == 5);
        backup_frame h;
        memset(&h, 0, sizeof h);
        h.magic = BACKUP_FRAME_MAGIC;
        h.kind = key ? BACKUP_FRAME_VIDEO_KEY : BACKUP_FRAME_VIDEO;
        h.codec = BACKUP_CODEC_H264;
        h.width = width;
        h.height = height;
        h.fps = fps;
        h.frame_no = i;
        h.frame_count = count;
        h.timestamp = start * 1000 + static_cast<int64_t>(i) * 1000 / fps;
        h.size = static_cast<int32_t>(end - begin);
        h.audio_codec = BACKUP_CODEC_NONE;
        if (fwrite(&h, sizeof h, 1, out) != 1 ||
            fwrite(s.data() + begin, 1, end - begin, out) != end - begin) {
            fclose(out);
            fprintf(stderr, "h264frames: cannot write %s\n", argv[5]);
            return 1;
        }
    }
    return fclose(out) == 0 ? 0 : 1;
}
