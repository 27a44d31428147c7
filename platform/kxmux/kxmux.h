// The AVI writer library: an AVI stream written forward only, so that it
// can go to a pipe. Frames are given as a backup_frame header followed by
// the frame's data.
#pragma once

#include "backup_frame.h"

#include <cstdio>

struct kx_avi;

// A writer on `stream`; nullptr for a null stream or without memory.
kx_avi *kx_avi_open_fp(FILE *stream);

// Called twice per frame: first with the 88-byte header, then with the
// frame's data (length = the header's size). Nothing is written before the
// first video key frame; the stream's headers are taken from it. 0, or -1
// for a bad argument, a call out of turn, or a failed write.
int kx_avi_write_fp_ex(kx_avi *avi, const void *buffer, int length);

// Writes the index and frees the writer: 0, or -1 for a null writer or a
// failed write.
int kx_avi_close_fp(kx_avi *avi);
