// The program runner of the handlers: commands through the path root, with or without a shell.
#include "base/web_utils.h"

#include "sysroot.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

int web_system(const char *cmd)
{
    if (!cmd)
        return -1;
    return sysroot_shell(cmd) == 0 ? 0 : -1;
}

int web_system(const std::vector<std::string> &argv)
{
    return sysroot_run(argv) == 0 ? 0 : -1;
}

int web_system_quiet(const std::vector<std::string> &argv)
{
    std::string discarded;
    return sysroot_run(argv, &discarded) == 0 ? 0 : -1;
}

// Two forks: the first child starts a session and ends at once, so the
// program is nobody's child here and never waits as a zombie of the request.
int web_system_detach(const std::vector<std::string> &argv)
{
    if (argv.empty())
        return -1;
    const std::string prog = sysroot_program(argv[0]);
    const bool search = sysroot_root().empty() && prog.find('/') == std::string::npos;
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        setsid();
        const pid_t program = fork();
        if (program != 0)
            _exit(program < 0 ? 1 : 0);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd)
            close(fd);
        if (search)
            execvp(prog.c_str(), args.data());
        else
            execv(prog.c_str(), args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

int RemoveFile(const char *src, const char *dst)
{
    if (!src || !dst)
        return -1;
    return web_system({"/bin/mv", "--", sysroot_path(src), sysroot_path(dst)});
}

int DeleteFile(const char *path)
{
    if (!path)
        return -1;
    return web_system({"/bin/rm", "--", sysroot_path(path)});
}
