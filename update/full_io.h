// Whole reads: retried on EINTR and short transfers (whole writes are
// kx_write_all of kxbase).
#pragma once

#include <cstddef>
#include <sys/types.h>

// True when all `len` bytes were read; at an early end of the file errno is EIO.
bool read_all(int fd, void *buf, size_t len);

// Reads up to `len` bytes at `off` with `pread_fn` until end of data; the
// bytes read, or -1 when an error came before any byte.
ssize_t pread_full_with(ssize_t (*pread_fn)(int, void *, size_t, off_t), int fd, void *buf,
                        size_t len, off_t off);
ssize_t pread_full(int fd, void *buf, size_t len, off_t off);
