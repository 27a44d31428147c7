// The locks of the records that the daemon stores from the page's copy.
#include "page/page_copy.h"

#include "link/cgi_ipc.h"
#include "page/page.h"
#include "sysroot.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#define COPY_POLL_MS 40

page_copy_lock::page_copy_lock(const char *family)
{
    const std::string path = sysroot_path(std::string("/var/run/webcgi_") + family + ".lock");
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    int rc = fd_ >= 0 ? flock(fd_, LOCK_EX) : -1;
    while (rc != 0 && fd_ >= 0 && errno == EINTR)
        rc = flock(fd_, LOCK_EX);
    if (fd_ >= 0 && rc != 0) {
        close(fd_);
        fd_ = -1;
    }
}

page_copy_lock::~page_copy_lock()
{
    if (fd_ >= 0)
        close(fd_);
}

void page_wait_stored(int code, const std::function<int()> &stored)
{
    const int rounds = get_ipc_wait_rounds(code);
    for (int i = 0; i < rounds; ++i) {
        const int found = stored();
        // Each look reads a new state: the daemon writes between them.
        page_store();
        if (found != 0)
            return;
        sysroot_sleep_ms(COPY_POLL_MS);
    }
}
