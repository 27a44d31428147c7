// File helpers of the handlers: advisory locks, whole-file reads and writes, existence tests.
#include "base/web_utils.h"

#include "kxbase.h"
#include "sysroot.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Locks, reads, writes and tests files by path, each path resolved through sysroot_path. A lock is
// an open descriptor: file_lock returns it held, and file_unlock must get that same one back,
// since it both unlocks and closes it. Reads hand over a malloc'd buffer for the caller to free;
// reading and writing take no lock of their own.
int file_lock(const char *path)
{
    if (!path)
        return -1;
    int fd = open(sysroot_path(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    // Length 0 locks from offset 0 to whatever end the file grows to, so an empty file can be
    // locked too.
    while (lockf(fd, F_LOCK, 0) != 0) {
        if (errno != EINTR) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

void file_unlock(int fd)
{
    if (fd < 0)
        return;
    lockf(fd, F_ULOCK, 0);
    close(fd);
}

char *kx_get_file_data(const char *path, size_t *size)
{
    if (size)
        *size = 0;
    if (!path || !size)
        return nullptr;
    int fd = open(sysroot_path(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    char *buf = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        (buf = static_cast<char *>(malloc(static_cast<size_t>(st.st_size))))) {
        size_t want = static_cast<size_t>(st.st_size), got = 0;
        while (got < want) {
            ssize_t n = read(fd, buf + got, want - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        // A file that shrank after fstat gives nullptr and size 0, not a part.
        if (got == want) {
            *size = want;
        } else {
            free(buf);
            buf = nullptr;
        }
    }
    close(fd);
    return buf;
}

int kx_wirte_file_data(const char *path, const char *data, size_t size)
{
    if (!path || (!data && size > 0))
        return -1;
    int fd = open(sysroot_path(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    bool ok = kx_write_all(fd, data, size);
    // close comes first in the test, so it runs even after a failed write.
    return close(fd) == 0 && ok ? 0 : -1;
}

int IsDirExisted(const char *path)
{
    // lstat does not follow a final link, so a link to a folder gives -1.
    struct stat st;
    if (!path || !*path || lstat(sysroot_path(path).c_str(), &st) != 0)
        return -1;
    return S_ISDIR(st.st_mode) ? 0 : -1;
}

int IsFileExisted(const char *path)
{
    if (!path || !*path)
        return -1;
    return access(sysroot_path(path).c_str(), F_OK) == 0 ? 0 : -1;
}
