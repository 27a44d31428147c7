// Wire formats of the recording download (REQ_DOWNLOAD_RECORD and its
// chunks), shared by webcgi and the daemon substitute. Little-endian.
#pragma once

#include "backup_frame.h"

#include <cstddef>
#include <cstdint>

// The stretch of one channel's recording to stream. Times are
// "%d-%d-%d %d:%d:%d" local time, numbers without leading zeros.
struct download_req {
    int32_t ch;
    int32_t streamType;
    char start[32];
    char end[32];
};

static_assert(sizeof(download_req) == 72, "download_req layout");
static_assert(offsetof(download_req, streamType) == 4, "download_req layout");
static_assert(offsetof(download_req, start) == 8, "download_req layout");
static_assert(offsetof(download_req, end) == 40, "download_req layout");

#define DOWNLOAD_CHUNK_DATA 614400
// The len of the last chunk of a download, and of one the daemon aborted.
#define DOWNLOAD_CHUNK_END (-1)
#define DOWNLOAD_CHUNK_ABORT (-2)

// One piece of a frame: the frame's header (its data address is the
// receiver's to set), 0 in offset for the first piece of a frame, and len
// bytes of data.
struct download_chunk {
    backup_frame header;
    int32_t offset;
    int32_t len;
    unsigned char data[DOWNLOAD_CHUNK_DATA];
};

static_assert(sizeof(download_chunk) == 614496, "download_chunk layout");
static_assert(offsetof(download_chunk, offset) == 88, "download_chunk layout");
static_assert(offsetof(download_chunk, len) == 92, "download_chunk layout");
static_assert(offsetof(download_chunk, data) == 96, "download_chunk layout");

// The daemon substitute's recording of a channel (a device path, %d the
// channel): frame after frame, each its backup_frame header followed by the
// header's size bytes of data.
#define DOWNLOAD_FRAME_FILE "/mnt/nand/record/ch%d.frames"
