// Recording download: the attachment's name, the request to the daemon, the
// download marker, the end of a stream, and the body read back as AVI.
#include "avi_read.h"
#include "download_records.h"
#include "link/cgi_oplog.h"
#include "playback_fixture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char kHeaders[] = "Content-Type:application/octet-stream\r\nContent-Disposition: attachment; filename= ";
const int kChunkReply = req_reply_code(REQ_DOWNLOAD_RECORD);
constexpr int kKeyFrame = BACKUP_FRAME_VIDEO_KEY, kPlainFrame = BACKUP_FRAME_VIDEO;

std::string body_of(int id, const char *start = "2024-03-05T08:09:10Z",
                    const char *end = "2024-03-05T09:00:00Z")
{
    return "{\"id\":" + std::to_string(id) + ",\"streamType\":1,\"startTime\":\"" + start +
           "\",\"endTime\":\"" + end + "\"}";
}

backup_frame frame_header(int kind, int no, size_t size, int count = 4)
{
    backup_frame h;
    memset(&h, 0, sizeof h);
    h.magic = BACKUP_FRAME_MAGIC;
    h.kind = kind;
    h.codec = BACKUP_CODEC_H264;
    h.width = 320;
    h.height = 240;
    h.fps = 25;
    h.frame_no = no;
    h.frame_count = count;
    h.size = static_cast<int32_t>(size);
    return h;
}

// A whole chunk record: the header, offset and len, then `data`.
Bytes chunk(const backup_frame &h, int offset, const std::string &data, int len = -100)
{
    Bytes b(sizeof(download_chunk), 0);
    download_chunk *c = reinterpret_cast<download_chunk *>(b.data());
    c->header = h;
    c->offset = offset;
    c->len = len == -100 ? static_cast<int32_t>(data.size()) : len;
    memcpy(c->data, data.data(), data.size());
    return b;
}

Bytes end_chunk(int len)
{
    return chunk(frame_header(0, 0, 0), 0, "", len);
}

class Download : public PlaybackTest {
protected:
    // A script that streams `chunks` in order, the last one `last_delay_ms`
    // after the others.
    static DaemonScript stream(const std::vector<Bytes> &chunks, int last_delay_ms = 0)
    {
        DaemonScript s;
        for (size_t i = 0; i < chunks.size(); ++i)
            s.reply_as(REQ_DOWNLOAD_RECORD, kChunkReply, chunks[i], 1,
                       i + 1 == chunks.size() ? last_delay_ms : 0);
        return s;
    }
};

TEST_F(Download, NamesTheFileAndAsksForTheStretchInLocalTime)
{
    struct Case {
        int id;
        std::string name;
    } cases[] = {
        {0, "1DDD2024_3_5_8_9_10_1709622550-2024_3_5_9_0_0_1709625600_0.avi"},
        {3, "8DDD2024_3_5_8_9_10_1709622550-2024_3_5_9_0_0_1709625600_3.avi"},
    };
    for (const Case &c : cases) {
        auto [r, j] = exchange(page_post("/4013", body_of(c.id)), stream({end_chunk(-1)}));
        EXPECT_EQ(kHeaders + c.name + "\r\n\r\n", r.out);
        const std::vector<JournalEntry> asked = sent(j, REQ_DOWNLOAD_RECORD);
        ASSERT_EQ(1u, asked.size());
        const download_req req = journal_record<download_req>(asked[0]);
        EXPECT_EQ(c.id, req.ch);
        EXPECT_EQ(1, req.streamType);
        EXPECT_STREQ("2024-3-5 8:9:10", req.start);
        EXPECT_STREQ("2024-3-5 9:0:0", req.end);
        const std::vector<op_log_record> log = log_entries(j);
        ASSERT_EQ(1u, log.size());
        EXPECT_EQ(OP_LOG_PLAYBACK, log[0].subType);
        EXPECT_EQ(c.id + 1, log[0].chanNo);
    }
}

TEST_F(Download, BadRequestsGetNoReplyAndAskNothing)
{
    const std::string cases[] = {
        body_of(0, "2024-03-05 08:09:10"),
        body_of(0, "2024-03-05T08:09:10Zjunk"),
        body_of(0, "2024-03-05T08:09:10Z", "tomorrow"),
        body_of(16),
        body_of(-1),
        R"({"startTime":"2024-03-05T08:09:10Z","endTime":"2024-03-05T09:00:00Z"})",
        R"({"id":0,"startTime":"2024-03-05T08:09:10Z"})",
        "id=0",
    };
    for (const std::string &body : cases) {
        auto [r, j] = exchange(page_post("/4013", body));
        EXPECT_EQ("", r.out) << body;
        EXPECT_TRUE(j.empty()) << body;
    }
}

TEST_F(Download, MarkerMakesTheRecorderBusyUntilCleared)
{
    root.write_file("/tmp/pbdownload", "");
    auto [busy, j] = exchange(page_post("/4013", body_of(0)));
    EXPECT_EQ(TEXT_HEADER "BUSY NOW", busy.out);
    EXPECT_TRUE(sent(j, REQ_DOWNLOAD_RECORD).empty());
    EXPECT_EQ(TEXT_HEADER "{\"isOK\":0}", play(page_post("/4019", "{}")).out);

    auto [cleared, j2] = exchange(page_post("/4027", ""));
    EXPECT_EQ(TEXT_HEADER "OK", cleared.out);
    EXPECT_EQ((std::vector<int>{REQ_CANCEL_DOWNLOAD}), journal_codes(j2));
    EXPECT_FALSE(root.exists("/tmp/pbdownload"));
    EXPECT_EQ(TEXT_HEADER "{\"isOK\":1}", play(page_post("/4019", "{}")).out);
}

// Frames before the first key frame are dropped; a frame may come in two
// pieces; every chunk of an odd length is padded.
TEST_F(Download, BodyIsAnAviOfTheFramesSent)
{
    const std::string key(700001, 'k');
    const std::string p1 = "ppp", p2 = "pp";
    const auto [r, j] = exchange(
        full_download(page_post("/4013", body_of(0))),
        stream({chunk(frame_header(kPlainFrame, 0, 5), 0, "early"),
                chunk(frame_header(kKeyFrame, 1, key.size()), 0, key.substr(0, DOWNLOAD_CHUNK_DATA)),
                chunk(frame_header(kKeyFrame, 1, key.size()), DOWNLOAD_CHUNK_DATA, key.substr(DOWNLOAD_CHUNK_DATA)),
                chunk(frame_header(kPlainFrame, 2, p1.size()), 0, p1), chunk(frame_header(kPlainFrame, 3, p2.size()), 0, p2),
                end_chunk(-1)}));
    const avi_out avi = parse_avi(r.body());
    ASSERT_EQ(3u, avi.chunks.size());
    EXPECT_EQ("00dc", avi.chunks[0].id);
    EXPECT_EQ(key, avi.chunks[0].data);
    EXPECT_EQ(p1, avi.chunks[1].data);
    EXPECT_EQ(p2, avi.chunks[2].data);
    EXPECT_TRUE(avi.padded);
    ASSERT_EQ(3u, avi.index_flags.size());
    EXPECT_EQ(0x10u, avi.index_flags[0] & 0x10u);
    EXPECT_EQ(0u, avi.index_flags[1] & 0x10u);
    // avih: the size comes from the key frame, the frame count is the 3
    // frames from it on of the download's 4.
    EXPECT_EQ(3u, le32(avi.hdrl, 12 + 16));
    EXPECT_EQ(320u, le32(avi.hdrl, 12 + 32));
    EXPECT_EQ(240u, le32(avi.hdrl, 12 + 36));
}

// The end chunk after a pause ends the reply at that chunk: the idle limit
// of the writer (a minute in real time) is never reached. The bounds of these
// tests stay well below that minute, with room for a loaded machine.
TEST_F(Download, EndChunkAfterAPauseEndsTheDownloadThen)
{
    CgiRequest req = page_post("/4013", body_of(0));
    req.env.emplace_back("NVR_TIME_SCALE", "1");
    const auto t0 = std::chrono::steady_clock::now();
    const auto [r, j] = exchange(req, stream({chunk(frame_header(kKeyFrame, 0, 2), 0, "k0"), end_chunk(-1)}, 1500));
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, std::chrono::milliseconds(1400));
    EXPECT_LT(took, std::chrono::seconds(45));
    const avi_out avi = parse_avi(r.body());
    ASSERT_EQ(1u, avi.chunks.size());
    EXPECT_EQ("k0", avi.chunks[0].data);
}

// An abort ends the download at once; what comes after it is not written.
TEST_F(Download, AbortChunkEndsTheDownload)
{
    CgiRequest req = page_post("/4013", body_of(0));
    req.env.emplace_back("NVR_TIME_SCALE", "1");
    const auto t0 = std::chrono::steady_clock::now();
    const auto [r, j] = exchange(req, stream({chunk(frame_header(kKeyFrame, 0, 2), 0, "k0"), end_chunk(-2),
                                              chunk(frame_header(kPlainFrame, 1, 2), 0, "p1")}));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(45));
    EXPECT_EQ(std::string::npos, r.body().find("p1"));
}

} // namespace
