// The path root: rooted device paths, programs from the root's bin/ and the time scale.
#include "sysroot.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Read on every call: in-process tests give each case a root of its own.
std::string sysroot_root()
{
    const char *r = getenv("NVR_ROOT");
    std::string s = r ? r : "";
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string sysroot_path(const std::string &path)
{
    const std::string root = sysroot_root();
    if (root.empty() || path.empty() || path[0] != '/')
        return path;
    return root + path;
}

std::string sysroot_program(const std::string &name)
{
    const std::string root = sysroot_root();
    if (root.empty())
        return name;
    std::string::size_type slash = name.rfind('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return root + "/bin/" + base;
}

static int wait_status(pid_t pid)
{
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Reads the child's standard output from `fd` into `out` and closes `fd`.
static void collect_output(int fd, std::string *out)
{
    out->clear();
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out->append(buf, static_cast<size_t>(n));
    }
    close(fd);
}

// Forks, runs `child` in the child with standard output on a pipe when `out`
// is given, and collects that output.
template <typename Child>
static int run_child(std::string *out, Child child)
{
    int fds[2] = {-1, -1};
    if (out && pipe2(fds, O_CLOEXEC) < 0)
        return -1;
    pid_t pid = fork();
    if (pid < 0) {
        if (out) {
            close(fds[0]);
            close(fds[1]);
        }
        return -1;
    }
    if (pid == 0) {
        if (out) {
            dup2(fds[1], STDOUT_FILENO);
        }
        child();
        _exit(127);
    }
    if (out) {
        close(fds[1]);
        collect_output(fds[0], out);
    }
    return wait_status(pid);
}

// posix_spawn, not fork: a fork copies the caller's page tables and leaves
// its memory copy-on-write, which can cost more than the program it runs.
int sysroot_run(const std::vector<std::string> &argv, std::string *out)
{
    if (argv.empty())
        return -1;
    std::string prog = sysroot_program(argv[0]);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    bool search = sysroot_root().empty() && prog.find('/') == std::string::npos;
    int fds[2] = {-1, -1};
    if (out && pipe2(fds, O_CLOEXEC) < 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out)
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = -1;
    int err = search ? posix_spawnp(&pid, prog.c_str(), &actions, nullptr, args.data(), environ)
                     : posix_spawn(&pid, prog.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (out) {
        close(fds[1]);
        if (err == 0)
            collect_output(fds[0], out);
        else
            close(fds[0]);
    }
    if (err != 0)
        return err == EAGAIN || err == ENOMEM ? -1 : 127;
    return wait_status(pid);
}

int sysroot_shell(const std::string &cmd, std::string *out)
{
    const std::string root = sysroot_root();
    return run_child(out, [&] {
        if (!root.empty())
            setenv("PATH", (root + "/bin").c_str(), 1);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char *>(nullptr));
    });
}

double sysroot_time_scale()
{
    const char *s = getenv("NVR_TIME_SCALE");
    if (!s || !*s)
        return 1.0;
    char *end = nullptr;
    double v = strtod(s, &end);
    return (end && *end == '\0' && v > 0) ? v : 1.0;
}

void sysroot_sleep_ms(long ms)
{
    double us = static_cast<double>(ms) * 1000.0 * sysroot_time_scale();
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(us)));
}
