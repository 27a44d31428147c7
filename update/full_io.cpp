// Whole reads and writes, retried on EINTR and short transfers.
#include "full_io.h"

#include <cerrno>
#include <unistd.h>

bool read_all(int fd, void *buf, size_t len)
{
    size_t done = 0;
    while (done < len) {
        ssize_t n = read(fd, static_cast<char *>(buf) + done, len - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = EIO; // the file ends early: no error of an earlier call stands for it
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

ssize_t pread_full_with(ssize_t (*pread_fn)(int, void *, size_t, off_t), int fd, void *buf,
                        size_t len, off_t off)
{
    size_t done = 0;
    while (done < len) {
        ssize_t n = pread_fn(fd, static_cast<char *>(buf) + done, len - done,
                             off + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done ? static_cast<ssize_t>(done) : -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t pread_full(int fd, void *buf, size_t len, off_t off)
{
    return pread_full_with(::pread, fd, buf, len, off);
}
