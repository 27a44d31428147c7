// The session store: one file per live session under a lock, shared by all request processes.
#include "access/session_store.h"

#include "request/cgi_env.h"
#include "request/cgi_form.h"
#include "sysroot.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static std::string store_dir()
{
    return sysroot_path("/var/run/websession");
}

// A session id names a file, so only the 32-digit form is ever looked up.
static bool valid_id(const char *id)
{
    if (!id || strlen(id) != SESSION_ID_LEN)
        return false;
    for (const char *p = id; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

namespace {
// The folder's lock, held for one change or look-up.
class StoreLock {
public:
    StoreLock(bool exclusive, bool create)
    {
        std::string dir = store_dir();
        if (create) {
            std::string parent = dir.substr(0, dir.rfind('/'));
            mkdir_parents(parent);
            if (mkdir(dir.c_str(), 0700) < 0 && errno != EEXIST)
                return;
        }
        fd_ = open((dir + "/.lock").c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
        if (fd_ >= 0 && flock(fd_, exclusive ? LOCK_EX : LOCK_SH) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~StoreLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool held() const { return fd_ >= 0; }

private:
    static void mkdir_parents(const std::string &path)
    {
        for (std::string::size_type i = 1; i <= path.size(); ++i) {
            if (i == path.size() || path[i] == '/')
                mkdir(path.substr(0, i).c_str(), 0755);
        }
    }
    int fd_ = -1;
};
} // namespace

int get_session_id(char *buffer)
{
    if (!buffer)
        return -1;
    int n = 0;
    while (n < SESSION_ID_LEN) {
        unsigned char bytes[64];
        ssize_t got = getrandom(bytes, sizeof bytes, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        // 250 is the largest multiple of 10 below 256: dropping larger bytes
        // keeps every digit equally likely.
        for (ssize_t i = 0; i < got && n < SESSION_ID_LEN; ++i) {
            if (bytes[i] < 250)
                buffer[n++] = static_cast<char>('0' + bytes[i] % 10);
        }
    }
    buffer[SESSION_ID_LEN] = '\0';
    return 0;
}

static bool is_idle(time_t used, time_t now)
{
    return now - used > SESSION_IDLE_SECONDS;
}

// Marks an entry used now, to the nanosecond: the file times the kernel sets
// itself are coarser, and the least recently used entry must be told apart.
static void mark_used(int fd)
{
    struct timespec now[2];
    clock_gettime(CLOCK_REALTIME, &now[0]);
    now[1] = now[0];
    futimens(fd, now);
}

namespace {
struct stored_session {
    struct timespec used;
    std::string path;
};
} // namespace

// Under the store's lock: removes the idle entries, then the least recently
// used ones until fewer than SESSION_STORE_MAX are left.
static void make_room()
{
    const std::string dir = store_dir();
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    const time_t now = time(nullptr);
    std::vector<stored_session> live;
    while (struct dirent *e = readdir(d)) {
        if (!valid_id(e->d_name))
            continue;
        std::string path = dir + "/" + e->d_name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            continue;
        if (is_idle(st.st_mtime, now))
            unlink(path.c_str());
        else
            live.push_back({st.st_mtim, std::move(path)});
    }
    closedir(d);
    if (live.size() < SESSION_STORE_MAX)
        return;
    const size_t surplus = live.size() - SESSION_STORE_MAX + 1;
    std::partial_sort(live.begin(), live.begin() + static_cast<std::ptrdiff_t>(surplus), live.end(),
                      [](const stored_session &a, const stored_session &b) {
                          return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec
                                                                : a.used.tv_nsec < b.used.tv_nsec;
                      });
    for (size_t i = 0; i < surplus; ++i)
        unlink(live[i].path.c_str());
}

int session_store_add(const char *session_id, const char *user_name)
{
    if (!valid_id(session_id) || !user_name)
        return -1;
    StoreLock lock(true, true);
    if (!lock.held())
        return -1;
    make_room();
    std::string path = store_dir() + "/" + session_id;
    std::string tmp = path + ".new";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    size_t len = strnlen(user_name, 63);
    bool ok = write(fd, user_name, len) == static_cast<ssize_t>(len);
    mark_used(fd);
    ok = (close(fd) == 0) && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) < 0) {
        unlink(tmp.c_str());
        return -1;
    }
    return 0;
}

// Reads the entry of a live session; an idle one is removed.
static bool read_live_entry(const char *session_id, char *user, size_t size)
{
    if (!valid_id(session_id))
        return false;
    std::string path = store_dir() + "/" + session_id;
    bool live = false;
    bool expired = false;
    {
        StoreLock lock(false, false);
        if (!lock.held())
            return false;
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st;
        if (fstat(fd, &st) == 0) {
            time_t now = time(nullptr);
            if (is_idle(st.st_mtime, now)) {
                expired = true;
            } else {
                live = true;
                char name[64] = {0};
                ssize_t n = read(fd, name, sizeof name - 1);
                if (n < 0)
                    n = 0;
                name[n] = '\0';
                if (user && size > 0)
                    snprintf(user, size, "%s", name);
                mark_used(fd);
            }
        }
        close(fd);
    }
    if (expired)
        session_store_remove(session_id);
    return live;
}

bool session_store_is_live(const char *session_id)
{
    if (!session_id || strlen(session_id) > 63)
        return false;
    return read_live_entry(session_id, nullptr, 0);
}

int session_store_user(const char *session_id, char *user, size_t size)
{
    return read_live_entry(session_id, user, size) ? 0 : -1;
}

int session_store_remove(const char *session_id)
{
    if (!valid_id(session_id))
        return 0;
    StoreLock lock(true, false);
    if (!lock.held())
        return 0;
    unlink((store_dir() + "/" + session_id).c_str());
    return 0;
}

int session_store_remove_user(const char *user_name)
{
    if (!user_name)
        return -1;
    StoreLock lock(true, false);
    if (!lock.held())
        return 0;
    std::string dir = store_dir();
    DIR *d = opendir(dir.c_str());
    if (!d)
        return 0;
    while (struct dirent *e = readdir(d)) {
        if (!valid_id(e->d_name))
            continue;
        std::string path = dir + "/" + e->d_name;
        char name[64] = {0};
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ssize_t n = read(fd, name, sizeof name - 1);
        close(fd);
        if (n >= 0 && strcmp(name, user_name) == 0)
            unlink(path.c_str());
    }
    closedir(d);
    return 0;
}

bool get_request_session_id(char *out, size_t size)
{
    if (!out || size == 0)
        return false;
    char value[64];
    bool ok = cgiCookieString("sessionId", value, sizeof value) == cgiFormSuccess &&
              value[0] != '\0' && strlen(value) < size;
    snprintf(out, size, "%s", ok ? value : "");
    return ok;
}
