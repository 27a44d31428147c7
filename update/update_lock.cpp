// The update lock: one run at a time.
#include "update_lock.h"

#include "sysroot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

static const char *const LOCK_PATH = "/var/run/update.lock";

// Locks the lock file without waiting; 0, or the errno of the failure
// (EWOULDBLOCK when another run holds it). `what` names the step that failed.
static int lock_once(const char **what)
{
    // A file of its own that nothing else opens, locked with flock: a record
    // lock on the environment's device would go with the first close of any
    // descriptor of it, and the environment code opens and closes it for
    // every read and save. The descriptor stays open until the process ends,
    // which releases the lock however the run ends.
    int fd = open(sysroot_path(LOCK_PATH).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *what = "open";
        return errno;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        close(fd);
        *what = "lock";
        return err;
    }
    return 0;
}

int upfw_take_lock()
{
    const char *what = "";
    const int err = lock_once(&what);
    if (err == 0)
        return 0;
    if (err == EWOULDBLOCK)
        fputs("another update is running\n", stderr);
    else
        fprintf(stderr, "cannot %s %s: %s\n", what, LOCK_PATH, strerror(err));
    return -1;
}

bool upfw_try_lock()
{
    const char *what = "";
    return lock_once(&what) == 0;
}
