// Whole writes of the OS-services library.
#include "kxbase.h"

#include <cerrno>
#include <unistd.h>

// Repeats write from where the last call stopped until all bytes are taken; a result of 0 counts
// as failure, so the loop cannot spin.
bool kx_write_all(int fd, const void *data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, static_cast<const char *>(data) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
