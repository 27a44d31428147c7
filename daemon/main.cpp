// coredaemon: the core-daemon substitute on the rooted "/var/run/kxsocket".
//   coredaemon [--script FILE] [--journal FILE]
// Ends on SIGTERM or SIGINT.
//
// It answers from its built-in answers (daemon_defaults.h) unless the script
// names the code, and keeps in memory, for its lifetime, what the changes it
// is sent set, so that their reads answer them (keep.h: each change with its
// read, its key, and whether it replaces the read's record, merges fields
// into it or adds to or removes from its list). Playback sessions keep their
// play time: where they opened plus the time since, held while paused.
#include "daemon_defaults.h"
#include "journal.h"
#include "script.h"
#include "server.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

static int g_stop_pipe[2] = {-1, -1};

static void on_stop_signal(int)
{
    char c = 1;
    ssize_t n = write(g_stop_pipe[1], &c, 1);
    (void)n;
}

static int usage()
{
    fprintf(stderr, "usage: coredaemon [--script FILE] [--journal FILE]\n");
    return 2;
}

int main(int argc, char **argv)
{
    std::string script_path, journal_path;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--script") == 0 && i + 1 < argc)
            script_path = argv[++i];
        else if (strcmp(argv[i], "--journal") == 0 && i + 1 < argc)
            journal_path = argv[++i];
        else
            return usage();
    }
    for (int code : daemon_defaults_conflicts())
        fprintf(stderr, "coredaemon: two built-in answers for code %d\n", code);
    if (!daemon_defaults_conflicts().empty())
        return 2;

    daemon_script script;
    std::string error;
    if (!script_path.empty() && !load_daemon_script(script_path, script, error)) {
        fprintf(stderr, "coredaemon: %s\n", error.c_str());
        return 2;
    }
    daemon_journal journal;
    if (!journal_path.empty() && !journal.open(journal_path)) {
        fprintf(stderr, "coredaemon: cannot open the journal %s\n", journal_path.c_str());
        return 2;
    }

    if (pipe2(g_stop_pipe, O_CLOEXEC) < 0)
        return 1;
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_stop_signal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    return run_daemon_server(script, journal, g_stop_pipe[0]);
}
