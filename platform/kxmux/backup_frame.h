// The frame header of a recording download, filled by the core daemon and
// read by the AVI writer (88 bytes, wire format).
#pragma once

#include <cstddef>
#include <cstdint>

#define BACKUP_FRAME_MAGIC 0x4642584bu // "KXBF"

enum backup_frame_kind : int32_t {
    BACKUP_FRAME_VIDEO_KEY = 1,
    BACKUP_FRAME_VIDEO = 2,
    BACKUP_FRAME_AUDIO = 3,
};

enum backup_frame_codec : int32_t {
    BACKUP_CODEC_NONE = 0,
    BACKUP_CODEC_H264 = 1,
    BACKUP_CODEC_H265 = 2,
    BACKUP_CODEC_G711 = 3, // A-law, 8000 Hz, mono
};

struct backup_frame {
    uint32_t magic;
    int32_t kind;
    int32_t codec;        // of this frame
    int32_t width;        // of the video
    int32_t height;
    int32_t fps;          // video frames per second
    int32_t frame_no;     // video frame number, counting from the first
    int32_t frame_count;  // video frames of the whole download
    int64_t timestamp;    // milliseconds since the epoch
    int32_t size;         // bytes of the frame's data
    int32_t audio_codec;  // the download's audio, BACKUP_CODEC_NONE without
    unsigned char reserved1[24];
    uint64_t data;        // address of the frame's data
    unsigned char reserved2[8];
};
static_assert(sizeof(backup_frame) == 88, "backup_frame layout");
static_assert(offsetof(backup_frame, size) == 40, "backup_frame layout");
static_assert(offsetof(backup_frame, data) == 72, "backup_frame layout");
