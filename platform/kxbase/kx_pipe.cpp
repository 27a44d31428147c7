// The pipe runner and the spliced file copy of the OS-services library.
#include "kxbase.h"

#include "sysroot.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/sendfile.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs shell commands over a pipe and copies between descriptors. kx_vpopen forks the shell and
// records its process id under the stream in g_pipes; kx_vpclose takes that entry out, closes the
// stream and collects the exit status, so each opened stream must end there and not in a plain
// fclose. g_pipes_mutex guards the map alone and is not held while waiting. The copy is separate
// and shares no state with the runner.
extern char **environ;

static std::mutex g_pipes_mutex;
static std::map<FILE *, pid_t> g_pipes;

FILE *kx_vpopen(const char *cmd, const char *mode)
{
    if (!cmd || !mode || (strcmp(mode, "r") != 0 && strcmp(mode, "w") != 0))
        return nullptr;
    const bool reading = mode[0] == 'r';
    int fds[2];
    // Close-on-exec keeps these ends out of commands started meanwhile by other threads; an
    // inherited write end would delay end of file.
    if (pipe2(fds, O_CLOEXEC) < 0)
        return nullptr;
    // Everything the child needs is made before the fork: a rooted command
    // finds only the root's tools.
    const std::string root = sysroot_root();
    std::vector<std::string> env_text;
    for (char **e = environ; *e; ++e)
        if (root.empty() || strncmp(*e, "PATH=", 5) != 0)
            env_text.emplace_back(*e);
    if (!root.empty())
        env_text.push_back("PATH=" + root + "/bin");
    // These pointers reach into the strings of env_text, which must not grow or change from here
    // on.
    std::vector<char *> envp;
    for (std::string &e : env_text)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    char sh[] = "sh", dash_c[] = "-c";
    char *argv[] = {sh, dash_c, const_cast<char *>(cmd), nullptr};
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return nullptr;
    }
    if (pid == 0) {
        // The duplicate does not carry the close-on-exec flag, so it survives execve while both
        // original ends close.
        dup2(reading ? fds[1] : fds[0], reading ? STDOUT_FILENO : STDIN_FILENO);
        execve("/bin/sh", argv, envp.data());
        // _exit skips the flushing of stdio buffers copied from the parent, which would otherwise
        // be written twice.
        _exit(127);
    }
    // If the parent kept the child's end, a reader would never see end of file.
    close(reading ? fds[1] : fds[0]);
    int mine = reading ? fds[0] : fds[1];
    FILE *f = fdopen(mine, mode);
    if (!f) {
        close(mine);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_pipes_mutex);
    g_pipes[f] = pid;
    return f;
}

int kx_vpclose(FILE *f)
{
    pid_t pid;
    {
        std::lock_guard<std::mutex> lock(g_pipes_mutex);
        auto it = g_pipes.find(f);
        if (it == g_pipes.end())
            return -1;
        pid = it->second;
        // The entry goes before fclose, since a new stream may get the same address once this one
        // is freed.
        g_pipes.erase(it);
    }
    // Closing comes before waiting: a command that reads its input to the end would otherwise
    // never finish.
    fclose(f);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

long long kx_spliced_copy_ex(int fd_in, int fd_out)
{
    if (fd_in < 0 || fd_out < 0)
        return -1;
    long long total = 0;
    bool kernel_copy = true;
    char buf[65536];
    for (;;) {
        ssize_t n;
        if (kernel_copy) {
            n = sendfile(fd_out, fd_in, nullptr, 1 << 20);
            // The fallback is taken only before any byte has moved; the same error later fails the
            // copy.
            if (n < 0 && (errno == EINVAL || errno == ENOSYS) && total == 0) {
                kernel_copy = false;
                continue;
            }
        } else {
            n = read(fd_in, buf, sizeof buf);
            if (n > 0 && !kx_write_all(fd_out, buf, static_cast<size_t>(n)))
                return -1;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            return total;
        total += n;
    }
}
