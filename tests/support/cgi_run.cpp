// Runs a CGI program with a request's environment and body, and collects what it wrote.
#include "cgi_run.h"

#include "daemon_harness.h"
#include "kxdb.h"

#include "access/session_store.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

std::string CgiResult::body() const
{
    std::string::size_type end = out.find("\r\n\r\n");
    return end == std::string::npos ? out : out.substr(end + 4);
}

std::string webcgi_binary()
{
    return std::string(NVR_BINARY_DIR) + "/cgi/webcgi";
}

namespace {
using Env = std::vector<std::pair<std::string, std::string>>;

void set_var(Env &env, const std::string &name, const std::string &value)
{
    for (auto &kv : env) {
        if (kv.first == name) {
            kv.second = value;
            return;
        }
    }
    env.emplace_back(name, value);
}

Env request_env(const TestRoot &root, const CgiRequest &req)
{
    Env env;
    const char *path = getenv("PATH");
    set_var(env, "PATH", path ? path : "/usr/bin:/bin");
    // Sanitizer settings of the test run reach the program under test.
    for (const char *keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char *v = getenv(keep))
            set_var(env, keep, v);
    set_var(env, "NVR_ROOT", root.dir());
    set_var(env, "GATEWAY_INTERFACE", "CGI/1.1");
    set_var(env, "SERVER_PROTOCOL", "HTTP/1.1");
    set_var(env, "SERVER_SOFTWARE", "lighttpd");
    set_var(env, "SERVER_NAME", req.host);
    set_var(env, "SERVER_PORT", "80");
    set_var(env, "SCRIPT_NAME", "/cgi-bin/webcgi");
    set_var(env, "REQUEST_METHOD", req.method);
    if (!req.path_info.empty())
        set_var(env, "PATH_INFO", req.path_info);
    set_var(env, "QUERY_STRING", req.query);
    if (!req.content_type.empty())
        set_var(env, "CONTENT_TYPE", req.content_type);
    if (req.content_length) {
        if (!req.content_length->empty())
            set_var(env, "CONTENT_LENGTH", *req.content_length);
    }
    else if (!req.body.empty())
        set_var(env, "CONTENT_LENGTH", std::to_string(req.body.size()));
    if (!req.cookie.empty())
        set_var(env, "HTTP_COOKIE", req.cookie);
    set_var(env, "REMOTE_ADDR", req.remote_addr);
    set_var(env, "HTTP_HOST", req.host);
    // Short pauses and waits, so a test of a time-out does not wait for it
    // in full; req.env may set another scale.
    set_var(env, "NVR_TIME_SCALE", daemon_answers_all(root.dir()) ? kAnsweredWaits : kSilentWaits);
    for (const auto &kv : req.env)
        set_var(env, kv.first, kv.second);
    return env;
}

void close_fd(int &fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

void write_all(int fd, const std::string &data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

// Reads both pipes to their end. With a limit, the process group `group` is
// killed once `limit_ms` have passed, and true is returned. `pause_ms`: a
// pause after the first bytes of standard output.
bool collect(int outFd, int errFd, std::string &out, std::string &err, pid_t group, int limit_ms,
             int pause_ms)
{
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + std::chrono::milliseconds(limit_ms);
    bool killed = false;
    struct pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string *dest[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        int wait_ms = -1;
        if (limit_ms > 0 && !killed) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
            wait_ms = static_cast<int>(std::max<long long>(0, left.count()));
        }
        int ready = poll(fds, 2, wait_ms);
        if (ready == 0) {
            kill(-group, SIGKILL);
            killed = true;
            continue;
        }
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return killed;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[8192];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                fds[i].fd = -1;
                --open;
            } else {
                dest[i]->append(buf, static_cast<size_t>(n));
                if (i == 0 && pause_ms > 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
                    pause_ms = 0;
                }
            }
        }
    }
    return killed;
}

std::string drain(int fd)
{
    std::string left;
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return left;
        left.append(buf, static_cast<size_t>(n));
    }
}

// The program with `fds` as its standard input, output and error, in `dir`;
// -1 when it cannot start. posix_spawn where it can: the test process may
// hold many threads and much memory, whose page tables a fork copies for
// every request.
pid_t start_program(const std::string &prog, char **argv, char **envp, const std::string &dir,
                    const std::array<int, 3> &fds, const CgiRequest &req)
{
    // A group of its own, so that a time limit ends what it started too.
    const bool own_group = req.time_limit_ms > 0;
    if (req.measure_rss) {
        pid_t pid = fork();
        if (pid == 0) {
            // dup2 clears close-on-exec on the copies.
            for (int i = 0; i < 3; ++i)
                dup2(fds[static_cast<size_t>(i)], i);
            if (own_group)
                setpgid(0, 0);
            if (chdir(dir.c_str()) != 0)
                _exit(126);
            execve(prog.c_str(), argv, envp);
            _exit(127);
        }
        if (pid > 0 && own_group)
            setpgid(pid, pid);
        return pid;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int i = 0; i < 3; ++i)
        posix_spawn_file_actions_adddup2(&actions, fds[static_cast<size_t>(i)], i);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (own_group) {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
    }
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, prog.c_str(), &actions, &attr, argv, envp);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}
} // namespace

CgiResult cgi_run(const TestRoot &root, const CgiRequest &req, const std::string &binary)
{
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) < 0)
        throw std::runtime_error("pipe failed");
    if (pipe2(out, O_CLOEXEC) < 0 || pipe2(err, O_CLOEXEC) < 0)
        throw std::runtime_error("pipe failed");

    Env env = request_env(root, req);
    std::vector<std::string> envText;
    for (const auto &kv : env)
        envText.push_back(kv.first + "=" + kv.second);
    std::vector<char *> envp;
    for (std::string &s : envText)
        envp.push_back(&s[0]);
    envp.push_back(nullptr);
    std::string prog = binary;
    char *argv[] = {&prog[0], nullptr};

    const pid_t pid = start_program(prog, argv, envp.data(), root.dir(), {in[0], out[1], err[1]}, req);
    if (pid < 0) {
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        CgiResult failed;
        failed.status = 127;
        return failed;
    }
    close_fd(out[1]);
    close_fd(err[1]);

    // The body is written from a thread of its own: a program that reads
    // nothing must not block the test, and what it left is read back below.
    int writeFd = in[1];
    std::thread writer([writeFd, &req] {
        write_all(writeFd, req.body);
        close(writeFd);
    });

    CgiResult result;
    result.timed_out =
        collect(out[0], err[0], result.out, result.err, pid, req.time_limit_ms, req.read_pause_ms);
    close_fd(out[0]);
    close_fd(err[0]);
    int st = 0;
    struct rusage usage;
    memset(&usage, 0, sizeof usage);
    while (wait4(pid, &st, 0, &usage) < 0 && errno == EINTR) {
    }
    result.max_rss_kb = req.measure_rss ? usage.ru_maxrss : 0;
    result.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    result.stdin_left = drain(in[0]);
    writer.join();
    close_fd(in[0]);
    return result;
}

// An enabled account named `name`; one is added as an administrator with
// every right when the database has none (the root's NVR_ROOT is set).
// The enabled account of that name into `out`, added first when there is none.
static bool ensure_account(const std::string &name, user &out)
{
    memset(&out, 0, sizeof out);
    if (read_user_by_name(KXDB_PATH, &out, name.c_str()) == 0)
        return true;
    user admin;
    memset(&admin, 0, sizeof admin);
    admin.enable = 1;
    snprintf(admin.name, sizeof admin.name, "%s", name.c_str());
    snprintf(admin.password, sizeof admin.password, "%s", "00000000000000000000000000000000");
    admin.type = 0;
    int32_t *rights = &admin.localLiveView;
    for (int i = 0; i < 20; ++i)
        rights[i] = 1;
    for (char *channels : {admin.localliveview, admin.localplayback, admin.remoteliveview,
                           admin.remoteplayback})
        memset(channels, '1', 64);
    if (add_user(KXDB_PATH, &admin) != 0)
        return false;
    out = admin;
    return true;
}

int add_login_session(const char *id, const std::string &user_name)
{
    user account;
    memset(&account, 0, sizeof account);
    // Read on a thread of its own: its database handle closes with it, so
    // that none of this process outlives a test putting back a copy of the
    // file.
    std::thread([&] {
        if (read_user_by_name(KXDB_PATH, &account, user_name.c_str()) != 0)
            snprintf(account.name, sizeof account.name, "%s", user_name.c_str());
    }).join();
    return session_store_add(id, account);
}

std::string session_cookie(const TestRoot &root, const std::string &user_name)
{
    const char *old = getenv("NVR_ROOT");
    std::string saved = old ? old : "";
    setenv("NVR_ROOT", root.dir().c_str(), 1);
    char id[SESSION_ID_LEN + 1];
    user account;
    bool ok = ensure_account(user_name, account) && get_session_id(id) == 0 &&
              session_store_add(id, account) == 0;
    if (old)
        setenv("NVR_ROOT", saved.c_str(), 1);
    else
        unsetenv("NVR_ROOT");
    if (!ok)
        throw std::runtime_error("no session for " + user_name);
    return "userName=" + user_name + "; sessionId=" + id;
}
