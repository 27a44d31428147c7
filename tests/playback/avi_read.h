// Reads an AVI stream of the AVI writer back as RIFF: the hdrl list, the
// chunks of the movi list and the index (with gtest checks of its frame).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

inline uint32_t le32(const std::string &s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s.at(at + static_cast<size_t>(i)));
    return v;
}

struct chunk_out {
    std::string id;
    std::string data;
};

struct avi_out {
    std::string hdrl;
    std::vector<chunk_out> chunks;
    std::vector<std::string> index_ids;
    std::vector<uint32_t> index_flags;
    std::vector<uint32_t> index_offsets;
    bool padded = true; // every odd chunk followed by a 0 byte
};

inline avi_out parse_avi(const std::string &s)
{
    avi_out r;
    EXPECT_EQ(s.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(s, 4), 0u);
    EXPECT_EQ(s.substr(8, 4), "AVI ");
    EXPECT_EQ(s.substr(12, 4), "LIST");
    const uint32_t hdrl_size = le32(s, 16);
    r.hdrl = s.substr(20, hdrl_size);
    size_t at = 20 + hdrl_size;
    EXPECT_EQ(s.substr(at, 4), "LIST");
    EXPECT_EQ(le32(s, at + 4), 0u);
    EXPECT_EQ(s.substr(at + 8, 4), "movi");
    const size_t movi = at + 8;
    at += 12;
    while (at + 8 <= s.size() && s.substr(at, 4) != "idx1") {
        const uint32_t n = le32(s, at + 4);
        r.chunks.push_back({s.substr(at, 4), s.substr(at + 8, n)});
        at += 8 + n;
        if (n & 1) {
            r.padded = r.padded && s.at(at) == '\0';
            ++at;
        }
    }
    EXPECT_EQ(s.substr(at, 4), "idx1");
    const uint32_t n = le32(s, at + 4);
    EXPECT_EQ(at + 8 + n, s.size());
    for (size_t e = at + 8; e < at + 8 + n; e += 16) {
        r.index_ids.push_back(s.substr(e, 4));
        r.index_flags.push_back(le32(s, e + 4));
        const uint32_t off = le32(s, e + 8);
        r.index_offsets.push_back(off);
        EXPECT_EQ(s.substr(movi + off, 4), s.substr(e, 4)) << "index offset points at its chunk";
    }
    return r;
}

// The header's video frame counts: avih's total frames and the video strh's
// length.
struct header_frames {
    uint32_t total = 0;
    uint32_t length = 0;
};

inline header_frames frames_of_header(const avi_out &r)
{
    header_frames f;
    f.total = le32(r.hdrl, 12 + 16);
    size_t strh = r.hdrl.find("strh");
    while (strh != std::string::npos && r.hdrl.compare(strh + 8, 4, "vids") != 0)
        strh = r.hdrl.find("strh", strh + 4);
    EXPECT_NE(strh, std::string::npos) << "no video strh";
    if (strh != std::string::npos)
        f.length = le32(r.hdrl, strh + 8 + 32);
    return f;
}

// The video entries ("00dc") of the index.
inline size_t video_entries(const avi_out &r)
{
    size_t n = 0;
    for (const std::string &id : r.index_ids)
        n += id == "00dc";
    return n;
}
