#include "update_lock.h"

#include "sysroot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

static const char *const LOCK_PATH = "/var/run/update.lock";

int upfw_take_lock()
{
    // A file of its own that nothing else opens, locked with flock: a record
    // lock on the environment's device would go with the first close of any
    // descriptor of it, and the environment code opens and closes it for
    // every read and save. The descriptor stays open until the process ends,
    // which releases the lock however the run ends.
    int fd = open(sysroot_path(LOCK_PATH).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        fprintf(stderr, "cannot open %s: %s\n", LOCK_PATH, strerror(errno));
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            fputs("another update is running\n", stderr);
        else
            fprintf(stderr, "cannot lock %s: %s\n", LOCK_PATH, strerror(errno));
        close(fd);
        return -1;
    }
    return 0;
}
