// The download writer: reassembles the daemon's chunks into frames, queues
// them, and writes them as an AVI stream on a task of its own. One writer per
// process.
#pragma once

#include "kxmux.h"

#include <cstddef>
#include <cstdio>

// Opens the AVI writer on `out` and starts the writer task: 0, or -1 when an
// argument is missing or the writer cannot be opened.
int remote_backup_kxfs_open(FILE *out, kx_avi **handle);
// One piece of a frame: `header` carries the frame's header with the piece's
// data address; offset 0 begins a frame. 0, or -1 (no header, a frame size
// that is not 1 byte to 16 MiB, no memory, or the complete frame was dropped
// because the queue stayed full).
int remote_backup_kxfs_write(const backup_frame *header, int offset, int len);
// Stops the writer task at its next round; the queued frames are dropped.
void remote_backup_kxfs_interrup();
// Lets the task write the rest of the queue, ends it and closes the AVI
// writer: the writer's close result.
int remote_backup_kxfs_close(kx_avi *handle);
// Non-zero while the writer task runs.
int remote_backup_task_run_status();

// The older interface: open and write do nothing and give 0; close closes
// the AVI writer of `handle` without the task, its close result.
int remote_backup_open();
int remote_backup_write();
int remote_backup_close(kx_avi *handle);

// The queue's timing and limits; tests shorten them.
struct remote_backup_limits {
    int wait_ms = 40;                 // step of the producer's and the task's waits
    int push_waits = 25;              // producer's waits for room before a drop
    int idle_rounds = 1501;           // task's empty rounds before it ends
    size_t queue_bytes = 10485760;    // frame bytes the queue holds at most
};
void remote_backup_set_limits(const remote_backup_limits &limits);

// The AVI writer calls the download writer makes; tests put a fake here.
struct remote_backup_sink {
    kx_avi *(*open)(FILE *stream);
    int (*write)(kx_avi *avi, const void *buffer, int length);
    int (*close)(kx_avi *avi);
};
// nullptr restores the AVI writer library.
void remote_backup_set_sink(const remote_backup_sink *sink);

// Largest frame the writer assembles.
#define REMOTE_BACKUP_MAX_FRAME (16 * 1024 * 1024)
