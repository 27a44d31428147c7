// The AVI writer library: the stream it writes, read back as RIFF.
#include "avi_read.h"
#include "kxmux.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds frames to the AVI writer as a download would, catches the stream in memory and takes it
// apart again with parse_avi. Each frame_in becomes two calls in write_avi, first a backup_frame
// header and then its data, and the tests compare the chunks, the index and the frame counts that
// come out. Much of this concerns what happens before the first key frame and after a gap in the
// frame numbers, because there the frames written differ from the frames given.
struct frame_in {
    int kind;
    int no;
    std::string data;
};

// The frames as a download sends them: its video frames numbered from 0 and
// counted in every header.
std::string write_avi(const std::vector<frame_in> &frames, int audio_codec = BACKUP_CODEC_NONE)
{
    // The highest video number plus one, not the number of entries, so missing frames count as
    // well: numbers 0, 1, 3, 4, 5 and 6 give 7. Audio frames are left out, since their number has
    // no meaning here.
    int video_frames = 0;
    for (const frame_in &f : frames) {
        if (f.kind != BACKUP_FRAME_AUDIO && f.no >= video_frames)
            video_frames = f.no + 1;
    }
    char *buf = nullptr;
    size_t size = 0;
    // The memory stream sets buf and size only when it is flushed or closed. The writer is
    // therefore closed first, then the stream, and only after that is the text copied and the
    // buffer freed.
    FILE *out = open_memstream(&buf, &size);
    kx_avi *avi = kx_avi_open_fp(out);
    EXPECT_NE(avi, nullptr);
    for (const frame_in &f : frames) {
        backup_frame h{};
        h.magic = BACKUP_FRAME_MAGIC;
        h.kind = f.kind;
        h.codec = f.kind == BACKUP_FRAME_AUDIO ? BACKUP_CODEC_G711 : BACKUP_CODEC_H264;
        h.width = 704;
        h.height = 576;
        h.fps = 25;
        h.frame_no = f.no;
        h.frame_count = video_frames;
        h.size = static_cast<int>(f.data.size());
        h.audio_codec = audio_codec;
        // The writer expects header and data in turn, and the data must have exactly the length
        // named in the header.
        EXPECT_EQ(kx_avi_write_fp_ex(avi, &h, sizeof h), 0);
        EXPECT_EQ(kx_avi_write_fp_ex(avi, f.data.data(), h.size), 0);
    }
    EXPECT_EQ(kx_avi_close_fp(avi), 0);
    std::fclose(out);
    std::string s(buf, size);
    std::free(buf);
    return s;
}

constexpr int K = BACKUP_FRAME_VIDEO_KEY, P = BACKUP_FRAME_VIDEO, A = BACKUP_FRAME_AUDIO;

TEST(AviWriter, HeadersFromTheFirstKeyFrameAndOneChunkPerFrame)
{
    // The first key frame is number 1 of 4, so the frame before it is dropped and the header must
    // say 4 - 1 = 3.
    const avi_out r = parse_avi(write_avi({{P, 0, "early"}, {K, 1, "key"}, {P, 2, "pp"}, {K, 3, "k2"}}));
    // avih: 40000 us per frame, the 3 frames written of the download's 4, one
    // stream, 704 x 576.
    ASSERT_EQ(r.hdrl.substr(0, 4), "hdrl");
    ASSERT_EQ(r.hdrl.substr(4, 4), "avih");
    // One second of 1000000 us divided by 25 frames. The fields of avih start at byte 12, after
    // the list name, the chunk name and the chunk size.
    EXPECT_EQ(le32(r.hdrl, 12), 40000u);
    EXPECT_EQ(le32(r.hdrl, 12 + 16), 3u);
    EXPECT_EQ(le32(r.hdrl, 12 + 24), 1u);
    EXPECT_EQ(le32(r.hdrl, 12 + 32), 704u);
    EXPECT_EQ(le32(r.hdrl, 12 + 36), 576u);
    const size_t strh = r.hdrl.find("strh");
    ASSERT_NE(strh, std::string::npos);
    // Skips the chunk name and size to reach the stream type and the codec, which stand next to
    // each other.
    EXPECT_EQ(r.hdrl.substr(strh + 8, 8), "vidsH264");
    EXPECT_EQ(le32(r.hdrl, strh + 8 + 24), 25u) << "rate";
    EXPECT_EQ(le32(r.hdrl, strh + 8 + 32), 3u) << "length";
    EXPECT_EQ(r.hdrl.find("auds"), std::string::npos);

    ASSERT_EQ(r.chunks.size(), 3u) << "the frame before the key frame is dropped";
    EXPECT_EQ(r.chunks[0].id, "00dc");
    EXPECT_EQ(r.chunks[0].data, "key");
    EXPECT_EQ(r.chunks[1].data, "pp");
    EXPECT_EQ(r.chunks[2].data, "k2");
    // "key" has three bytes, so its chunk needs a padding byte; the two-byte frames do not.
    EXPECT_TRUE(r.padded);
    // 0x10 is the key frame flag of the AVI index, set for the first and the last chunk.
    EXPECT_EQ(r.index_flags, (std::vector<uint32_t>{0x10, 0, 0x10}));
}

// However many frames come before the first key frame, and with gaps and
// audio among them, the header counts the video entries of the index.
TEST(AviWriter, HeaderCountsTheVideoFramesOfTheIndex)
{
    // In the third case the numbers run to 6, giving a count of 7, and the first key frame is
    // number 1, so 6 frames are due. The index reaches 6 as well: k1, p2, three empty chunks for 3
    // to 5, and k6.
    const std::vector<std::vector<frame_in>> cases = {
        {{K, 0, "k0"}, {P, 1, "p1"}},
        {{P, 0, "p0"}, {P, 1, "p1"}, {P, 2, "p2"}, {K, 3, "k3"}, {P, 4, "p4"}},
        {{P, 0, "p0"}, {K, 1, "k1"}, {P, 2, "p2"}, {P, 5, "p5"}, {K, 6, "k6"}},
        {{A, 0, "a"}, {P, 0, "p0"}, {K, 1, "k1"}, {A, 0, "a"}, {P, 2, "p2"}, {A, 0, "a"}},
        {{P, 0, "p0"}, {P, 1, "p1"}, {K, 2, "k2"}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const avi_out r = parse_avi(write_avi(cases[i], BACKUP_CODEC_G711));
        const header_frames f = frames_of_header(r);
        EXPECT_EQ(video_entries(r), f.total) << "case " << i;
        EXPECT_EQ(video_entries(r), f.length) << "case " << i;
    }
}

TEST(AviWriter, GapIsFilledWithEmptyChunksUpToTheNextKeyFrame)
{
    const avi_out r = parse_avi(write_avi({{K, 0, "k0"}, {P, 1, "p1"}, {P, 3, "p3"}, {P, 4, "p4"}, {K, 5, "k5"}, {P, 6, "p6"}}));
    std::vector<std::string> data;
    for (const chunk_out &c : r.chunks)
        data.push_back(c.data);
    // Frame 2 is missing, and frames 3 and 4 build on it, so all three become empty chunks until
    // k5 starts afresh. The chunk count still matches the frame numbers, which keeps the later
    // pictures at their right time.
    EXPECT_EQ(data, (std::vector<std::string>{"k0", "p1", "", "", "", "k5", "p6"}));
}

TEST(AviWriter, AudioStreamWhenTheHeaderNamesOne)
{
    const avi_out r = parse_avi(write_avi({{A, 0, "before"}, {K, 0, "k0"}, {A, 0, "aud"}, {P, 1, "p1"}}, BACKUP_CODEC_G711));
    EXPECT_EQ(le32(r.hdrl, 12 + 24), 2u);
    EXPECT_NE(r.hdrl.find("auds"), std::string::npos);
    // The audio sent ahead of the key frame is dropped like early video, which leaves k0, the
    // audio chunk and p1.
    ASSERT_EQ(r.chunks.size(), 3u);
    EXPECT_EQ(r.chunks[1].id, "01wb");
    EXPECT_EQ(r.chunks[1].data, "aud");
    EXPECT_TRUE(r.padded);
}

TEST(AviWriter, NoKeyFrameGivesAnEmptyBody)
{
    // Not even the RIFF header is written, because it is built from the first key frame. Closing
    // such a writer still succeeds, as write_avi checks.
    EXPECT_EQ(write_avi({{P, 0, "p0"}, {A, 0, "a"}}), "");
}

TEST(AviWriter, CallsOutOfTurnFail)
{
    EXPECT_EQ(kx_avi_open_fp(nullptr), nullptr);
    EXPECT_EQ(kx_avi_close_fp(nullptr), -1);
    char *buf = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&buf, &size);
    kx_avi *avi = kx_avi_open_fp(out);
    const char data[4] = {};
    EXPECT_EQ(kx_avi_write_fp_ex(avi, data, 4), -1) << "a header is 88 bytes";
    backup_frame h{};
    h.kind = K;
    h.size = 4;
    // The failed call before this one does not block the writer, which still takes a proper
    // header.
    EXPECT_EQ(kx_avi_write_fp_ex(avi, &h, sizeof h), 0);
    EXPECT_EQ(kx_avi_write_fp_ex(avi, data, 3), -1) << "data of another length than the header's";
    // The announced data never arrived, and closing succeeds all the same.
    EXPECT_EQ(kx_avi_close_fp(avi), 0);
    std::fclose(out);
    std::free(buf);
}

} // namespace
