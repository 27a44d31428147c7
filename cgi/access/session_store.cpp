// The session store: one file per live session under a lock, shared by all request processes.
#include "access/session_store.h"

#include "request/cgi_env.h"
#include "request/cgi_form.h"
#include "sysroot.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

static std::string account_name(const user &account)
{
    return std::string(account.name, strnlen(account.name, sizeof account.name));
}

static uint64_t rotate(uint64_t x, int bits)
{
    return (x << bits) | (x >> (64 - bits));
}

uint64_t session_store_siphash(uint64_t k0, uint64_t k1, const std::string &message)
{
    uint64_t v0 = 0x736f6d6570736575ULL ^ k0, v1 = 0x646f72616e646f6dULL ^ k1;
    uint64_t v2 = 0x6c7967656e657261ULL ^ k0, v3 = 0x7465646279746573ULL ^ k1;
    auto rounds = [&](int n) {
        for (int i = 0; i < n; ++i) {
            v0 += v1;
            v1 = rotate(v1, 13) ^ v0;
            v0 = rotate(v0, 32);
            v2 += v3;
            v3 = rotate(v3, 16) ^ v2;
            v0 += v3;
            v3 = rotate(v3, 21) ^ v0;
            v2 += v1;
            v1 = rotate(v1, 17) ^ v2;
            v2 = rotate(v2, 32);
        }
    };
    const size_t len = message.size();
    for (size_t at = 0; at <= len; at += 8) {
        // The last word holds the rest of the bytes and the length.
        uint64_t word = at + 8 > len ? static_cast<uint64_t>(len & 0xff) << 56 : 0;
        for (size_t i = 0; i < 8 && at + i < len; ++i)
            word |= static_cast<uint64_t>(static_cast<unsigned char>(message[at + i])) << (8 * i);
        v3 ^= word;
        rounds(2);
        v0 ^= word;
        if (at + 8 > len)
            break;
    }
    v2 ^= 0xff;
    rounds(4);
    return v0 ^ v1 ^ v2 ^ v3;
}

// The stamp of the credential a login of `account` accepts, as 16 hex
// digits: a digest of the account's id, its name and password hash (in lower
// case, as the login compares it), keyed by the session's id. It tells
// whether the account still holds the credential, and the store holds no
// hash that a login would take; as the key is the entry's own file name,
// whoever reads the store can test a guessed hash against the stamp.
static std::string credential_stamp(const char *session_id, const user &account)
{
    const std::string id = session_id;
    const uint64_t k0 = std::stoull(id.substr(0, SESSION_ID_LEN / 2));
    const uint64_t k1 = std::stoull(id.substr(SESSION_ID_LEN / 2));
    std::string message;
    for (int i = 0; i < 4; ++i)
        message += static_cast<char>(static_cast<uint32_t>(account.id) >> (8 * i));
    message += account_name(account);
    message += '\0';
    for (size_t i = 0; i < sizeof account.password && account.password[i]; ++i) {
        const char c = account.password[i];
        message += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    char text[SESSION_STAMP_LEN + 1];
    const uint64_t digest = session_store_siphash(k0, k1, message);
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

namespace {
// What an entry holds: the stamp, a line break, the user name.
struct session_entry {
    std::string stamp;
    std::string user;
};
} // namespace

// The entry of the open file `fd`; false for one of no such form.
static bool read_entry(int fd, session_entry &entry)
{
    char text[SESSION_STAMP_LEN + 1 + USER_NAME_LEN];
    const ssize_t n = read(fd, text, sizeof text - 1);
    if (n <= SESSION_STAMP_LEN || text[SESSION_STAMP_LEN] != '\n')
        return false;
    entry.stamp.assign(text, SESSION_STAMP_LEN);
    entry.user.assign(text + SESSION_STAMP_LEN + 1, static_cast<size_t>(n) - SESSION_STAMP_LEN - 1);
    return entry.user.find('\0') == std::string::npos;
}

namespace {
struct stored_session {
    struct timespec used;
    std::string path;
};
} // namespace

// Under the store's lock: removes the idle entries, then the least recently
// used ones of `user_name` until it holds fewer than SESSION_USER_MAX.
static void make_room(const std::string &user_name)
{
    const std::string dir = store_dir();
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    const time_t now = time(nullptr);
    std::vector<stored_session> own;
    while (struct dirent *e = readdir(d)) {
        if (!valid_id(e->d_name))
            continue;
        std::string path = dir + "/" + e->d_name;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        session_entry entry;
        const bool known = fstat(fd, &st) == 0;
        if (known && is_idle(st.st_mtime, now))
            unlink(path.c_str());
        else if (known && read_entry(fd, entry) && entry.user == user_name)
            own.push_back({st.st_mtim, std::move(path)});
        close(fd);
    }
    closedir(d);
    if (own.size() < SESSION_USER_MAX)
        return;
    const size_t surplus = own.size() - SESSION_USER_MAX + 1;
    std::partial_sort(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(surplus), own.end(),
                      [](const stored_session &a, const stored_session &b) {
                          return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec
                                                                : a.used.tv_nsec < b.used.tv_nsec;
                      });
    for (size_t i = 0; i < surplus; ++i)
        unlink(own[i].path.c_str());
}

int session_store_add(const char *session_id, const user &account)
{
    if (!valid_id(session_id))
        return -1;
    const std::string name = account_name(account);
    StoreLock lock(true, true);
    if (!lock.held())
        return -1;
    make_room(name);
    std::string path = store_dir() + "/" + session_id;
    std::string tmp = path + ".new";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    const std::string text = credential_stamp(session_id, account) + "\n" + name;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    mark_used(fd);
    ok = (close(fd) == 0) && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) < 0) {
        unlink(tmp.c_str());
        return -1;
    }
    return 0;
}

// Reads the entry of a live session into `entry` (when given) and renews it;
// an idle one is removed.
static bool read_live_entry(const char *session_id, session_entry *entry)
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
        session_entry read;
        if (fstat(fd, &st) == 0) {
            time_t now = time(nullptr);
            if (is_idle(st.st_mtime, now)) {
                expired = true;
            } else if (read_entry(fd, read)) {
                live = true;
                if (entry)
                    *entry = read;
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
    return read_live_entry(session_id, nullptr);
}

int session_store_user(const char *session_id, char *user, size_t size, char *stamp)
{
    session_entry entry;
    if (!read_live_entry(session_id, &entry))
        return -1;
    if (user && size > 0)
        snprintf(user, size, "%s", entry.user.c_str());
    if (stamp)
        snprintf(stamp, SESSION_STAMP_LEN + 1, "%s", entry.stamp.c_str());
    return 0;
}

bool session_store_issued_for(const char *session_id, const char *stamp, const user &account)
{
    return stamp && valid_id(session_id) && account.enable == 1 && account.type != 3 &&
           credential_stamp(session_id, account) == stamp;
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
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        session_entry entry;
        const bool own = read_entry(fd, entry) && entry.user == user_name;
        close(fd);
        if (own)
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
