// Recording downloads streamed by the daemon substitute from a channel's
// frame file: a real H.264 clip that ffprobe reads back, the frames of the
// asked stretch alone, and a long recording that webcgi passes through in
// bounded memory.
#include "avi_read.h"
#include "download_records.h"
#include "playback_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

const char kBody[] = R"({"id":0,"streamType":0,"startTime":"2024-03-05T08:00:00Z",)"
                     R"("endTime":"2024-03-05T08:02:00Z"})";
// The start of kBody's stretch, 2024-03-05 08:00:00 UTC.
const int64_t kBodyStart = 1709625600;

std::string frame_file(const TestRoot &root)
{
    char path[64];
    snprintf(path, sizeof path, DOWNLOAD_FRAME_FILE, 0);
    make_dirs(root.path("/mnt/nand/record"));
    return root.path(path);
}

bool have_ffmpeg()
{
    return std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") == 0;
}

// "key=value" lines of a command's output.
std::map<std::string, std::string> key_values(const std::string &cmd)
{
    std::map<std::string, std::string> out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char line[512];
    while (fgets(line, sizeof line, p)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        const auto eq = s.find('=');
        if (eq != std::string::npos)
            out[s.substr(0, eq)] = s.substr(eq + 1);
    }
    pclose(p);
    return out;
}

using DownloadStream = PlaybackTest;

// A 2 s clip of the test source without B-frames, a key frame every 40
// frames (1.6 s), an access-unit delimiter before every frame, cut into
// frames by the demo's tool. A stretch from 1 s holds 25 frames, of which
// the 10 from the key frame on are written, and lasts as long as they do.
TEST_F(DownloadStream, FfprobeReadsTheDownloadedClip)
{
    if (!have_ffmpeg())
        GTEST_SKIP() << "no ffmpeg";
    const std::string clip = root.path("/clip.h264");
    ASSERT_EQ(0, std::system(("ffmpeg -v error -nostdin -f lavfi -i testsrc=size=320x240:rate=25 -t 2 "
                              "-c:v libx264 -bf 0 -g 40 -sc_threshold 0 -bsf:v h264_metadata=aud=insert "
                              "-f h264 -y " + clip)
                                 .c_str()));
    ASSERT_EQ(0, std::system((std::string(NVR_BINARY_DIR) + "/tools/h264frames/h264frames " + clip +
                              " 320 240 25 " + frame_file(root) + " " + std::to_string(kBodyStart))
                                 .c_str()));
    struct Case {
        const char *body;
        const char *frames, *duration;
    } cases[] = {
        {kBody, "50", "2.000000"},
        {R"({"id":0,"streamType":0,"startTime":"2024-03-05T08:00:01Z","endTime":"2024-03-05T08:00:03Z"})", "10",
         "0.400000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const auto [r, j] = exchange(full_download(page_post("/4013", c.body)));
        const std::string avi = root.path("/download.avi");
        std::ofstream(avi, std::ios::binary) << r.body();
        const auto info = key_values("ffprobe -v error -count_frames -show_entries "
                                     "stream=codec_name,width,height,nb_read_frames:format=format_name,duration "
                                     "-of default=noprint_wrappers=1 " + avi);
        EXPECT_EQ("avi", info.count("format_name") ? info.at("format_name") : "");
        EXPECT_EQ("h264", info.count("codec_name") ? info.at("codec_name") : "");
        EXPECT_EQ("320", info.count("width") ? info.at("width") : "");
        EXPECT_EQ("240", info.count("height") ? info.at("height") : "");
        EXPECT_EQ(c.frames, info.count("nb_read_frames") ? info.at("nb_read_frames") : "");
        EXPECT_EQ(c.duration, info.count("duration") ? info.at("duration") : "");
    }
}

// A recording from `start` (seconds since the epoch): 25 frames a second, a
// key frame every 2 s, the data of frame i starting with i.
void write_recording(const std::string &path, int frames, size_t frame_bytes, int64_t start)
{
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    std::string data(frame_bytes, '\0');
    for (int i = 0; i < frames; ++i) {
        backup_frame h;
        memset(&h, 0, sizeof h);
        h.magic = BACKUP_FRAME_MAGIC;
        h.kind = i % 50 == 0 ? BACKUP_FRAME_VIDEO_KEY : BACKUP_FRAME_VIDEO;
        h.codec = BACKUP_CODEC_H264;
        h.width = 1280;
        h.height = 720;
        h.fps = 25;
        h.frame_no = i;
        h.frame_count = frames;
        h.timestamp = start * 1000 + i * 40;
        h.size = static_cast<int32_t>(frame_bytes);
        for (size_t b = 0; b < 16; ++b)
            data[b] = static_cast<char>((i >> (b % 4 * 8)) & 0xff);
        fwrite(&h, sizeof h, 1, f);
        fwrite(data.data(), 1, data.size(), f);
    }
    fclose(f);
}

// The demo's clip of channel 0: 10 s from 2024-03-07 09:00:00 UTC. A
// download holds the frames from its start up to its end, counted and
// numbered from its first; those before its first key frame are dropped,
// and the AVI's header counts the frames it holds, as its index does.
using DownloadRange = PlaybackTest;

TEST_F(DownloadRange, HoldsTheFramesOfTheStretchAlone)
{
    write_recording(frame_file(root), 250, 64, 1709802000);
    struct Case {
        const char *start, *end;
        size_t chunks;
        uint32_t first; // the first frame written
    } cases[] = {
        {"09:00:02", "09:00:05", 75, 50},
        {"09:00:00", "09:00:10", 250, 0},
        {"08:59:00", "09:00:01", 25, 0},
        {"09:00:03", "09:00:05", 25, 100}, // starts between key frames
        {"09:00:03", "09:00:07", 75, 100},
        {"09:00:07", "09:00:20", 50, 200},
        {"09:00:10", "09:01:00", 0, 0}, // after the clip
        {"09:00:05", "09:00:02", 0, 0}, // reversed
    };
    for (const Case &c : cases) {
        const std::string body = std::string(R"({"id":0,"streamType":0,"startTime":"2024-03-07T)") + c.start +
                                 R"(Z","endTime":"2024-03-07T)" + c.end + R"(Z"})";
        const auto [r, j] = exchange(full_download(page_post("/4013", body)));
        const std::string stretch = std::string(c.start) + "-" + c.end;
        if (c.chunks == 0) {
            EXPECT_EQ("", r.body()) << stretch;
            continue;
        }
        const avi_out avi = parse_avi(r.body());
        ASSERT_EQ(c.chunks, avi.chunks.size()) << stretch;
        EXPECT_EQ(c.chunks, video_entries(avi)) << stretch;
        const header_frames f = frames_of_header(avi);
        EXPECT_EQ(c.chunks, f.total) << stretch << ": avih";
        EXPECT_EQ(c.chunks, f.length) << stretch << ": strh";
        EXPECT_EQ(c.first, le32(avi.chunks.front().data, 0)) << stretch;
        EXPECT_EQ(c.first + c.chunks - 1, le32(avi.chunks.back().data, 0)) << stretch;
    }
}

// The queue holds 10 MiB; a frame, a chunk and the index come on top.
TEST_F(DownloadStream, LongDownloadStaysWithinItsMemoryBound)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory is not the program's";
#elif defined(NVR_UNDER_EMULATION)
    GTEST_SKIP() << "qemu-user's memory is not the program's";
#endif
    // Two minutes at 4 Mbit/s.
    const int frames = 3000;
    const size_t frame_bytes = 20000;
    write_recording(frame_file(root), frames, frame_bytes, kBodyStart);
    CgiRequest small = page_post("/4019", "{}");
    small.measure_rss = true;
    const long base = play(small).max_rss_kb;
    ASSERT_GT(base, 0);
    struct Case {
        const char *what;
        int pause_ms;
    } cases[] = {{"fast reader", 0}, {"reader that pauses", 3000}};
    for (const Case &c : cases) {
        CgiRequest req = full_download(page_post("/4013", kBody));
        req.read_pause_ms = c.pause_ms;
        req.measure_rss = true;
        const auto [r, j] = exchange(req);
        EXPECT_LT(r.max_rss_kb, base + 16 * 1024) << c.what;
        const std::string body = r.body();
        EXPECT_EQ("RIFF", body.substr(0, 4)) << c.what;
        if (c.pause_ms == 0) {
            const avi_out avi = parse_avi(body);
            EXPECT_EQ(static_cast<size_t>(frames), avi.chunks.size());
        }
    }
}

} // namespace
