// The stand-in daemon in a test: its script, its process and its journal.
#include "daemon_harness.h"

#include "kxbase.h"

#include <mutex>
#include <set>

#include <gtest/gtest.h>
#include <json-c/json.h>

#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <chrono>
#include <csignal>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

// A file that cannot be opened reads as an empty string, so a missing log does not disturb the
// failure message.
static std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The reply code is the request code plus 5000: request 100 is answered as 5100. Use reply_as()
// for a different one.
DaemonScript &DaemonScript::reply(int code, const Bytes &payload, int frames, int delay_ms)
{
    return reply_as(code, code + 5000, payload, frames, delay_ms);
}

DaemonScript &DaemonScript::reply_as(int code, int reply_code, const Bytes &payload, int frames,
                                     int delay_ms)
{
    std::ostringstream e;
    e << "{\"code\":" << code << ",\"reply\":" << reply_code << ",\"payload\":\""
      << hex_encode(payload.data(), payload.size()) << "\",\"frames\":" << frames
      << ",\"delay_ms\":" << delay_ms << "}";
    entries_.push_back(e.str());
    return *this;
}

// One silent code marks the whole script, so pages run against it get the short time scale for
// their other requests too.
DaemonScript &DaemonScript::silent(int code)
{
    entries_.push_back("{\"code\":" + std::to_string(code) + ",\"silent\":true}");
    silent_ = true;
    return *this;
}

// Without entries this gives an empty array, which is still valid JSON.
std::string DaemonScript::json() const
{
    std::string s = "[";
    for (size_t i = 0; i < entries_.size(); ++i)
        s += (i ? ",\n" : "\n") + entries_[i];
    return s + "\n]\n";
}

DaemonHarness::DaemonHarness(const TestRoot &root)
    : root_(root), script_path_(root.dir() + "/coredaemon.script"),
      journal_path_(root.dir() + "/coredaemon.journal")
{
}

DaemonHarness::~DaemonHarness()
{
    stop();
}

// Connects instead of looking for the socket file, since the file can exist with nobody listening.
static bool socket_answers(const std::string &path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The terminating zero is copied too, so a path as long as sun_path is already too long: with
    // 108 bytes, 107 characters fit.
    if (path.size() >= sizeof addr.sun_path)
        return false;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    bool ok = connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    close(s);
    return ok;
}

// The roots whose daemon answers every request; tests may run roots in
// threads of their own.
static std::mutex g_answering_mutex;
static std::set<std::string> g_answering_roots;

static void note_answering(const std::string &root_dir, bool answering)
{
    std::lock_guard<std::mutex> lock(g_answering_mutex);
    if (answering)
        g_answering_roots.insert(root_dir);
    else
        g_answering_roots.erase(root_dir);
}

// Read for each CGI run's environment: true selects kAnsweredWaits (0.1), false kSilentWaits
// (0.001).
bool daemon_answers_all(const std::string &root_dir)
{
    std::lock_guard<std::mutex> lock(g_answering_mutex);
    return g_answering_roots.count(root_dir) != 0;
}

bool DaemonHarness::start(const DaemonScript &script)
{
    if (pid_ > 0)
        return false;
    note_answering(root_.dir(), !script.has_silence());
    {
        // The inner block closes the stream, so the script is complete on disk before the daemon
        // is spawned.
        std::ofstream out(script_path_, std::ios::trunc);
        out << script.json();
    }
    std::string program = std::string(NVR_BINARY_DIR) + "/daemon/coredaemon";
    std::vector<std::string> args = {program, "--script", script_path_, "--journal", journal_path_};
    std::vector<std::string> env;
    // Inherited leak options are kept and the harness's own is appended: LSAN_OPTIONS=a=1 becomes
    // LSAN_OPTIONS=a=1:detect_leaks=0. An inherited NVR_ROOT is dropped so that this root's value
    // is the one passed.
    std::string lsan = "LSAN_OPTIONS=";
    for (char **e = environ; *e; ++e) {
        if (strncmp(*e, "LSAN_OPTIONS=", 13) == 0)
            lsan = std::string(*e) + ":";
        else if (strncmp(*e, "NVR_ROOT=", 9) != 0)
            env.push_back(*e);
    }
    env.push_back("NVR_ROOT=" + root_.dir());
    // The stand-in daemon is started anew for most cases of a test; in the
    // sanitizer build the leak scan at its exit would cost more than the
    // case. Its memory errors still stop it, and fail the test (stop()).
    env.push_back(lsan + "detect_leaks=0");
    // These pointers refer into the strings of args and env, so neither vector may change until
    // posix_spawn has returned.
    std::vector<char *> argv, envp;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (std::string &e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);

    // The daemon's output goes to a file: a daemon outliving a crashed test
    // then holds no pipe of the test runner open.
    const std::string log = root_.dir() + "/coredaemon.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // Opened for appending, so the log keeps the output of earlier starts in the same root.
    // Standard error is duplicated from this descriptor and must come after it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    pid_ = pid;
    const std::string sock = root_.path("/var/run/kxsocket");
    // A generous bound: only a daemon that never comes up fails here.
    for (int i = 0; i < 2000; ++i) {
        if (socket_answers(sock))
            return true;
        int st;
        // An early exit is noticed at once and reaped here; pid_ is reset so that stop() does not
        // signal a process that is gone.
        if (waitpid(pid_, &st, WNOHANG) == pid_) {
            pid_ = -1;
            std::cerr << "coredaemon did not start:\n" << slurp(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::cerr << "coredaemon did not come up:\n" << slurp(log);
    stop();
    return false;
}

// Returns the exit status, or -1 both when no daemon runs and when a signal ended it. The second
// case also fails the test, so the daemon has to handle SIGTERM and exit with 0.
int DaemonHarness::stop()
{
    if (pid_ <= 0)
        return -1;
    // Withdrawn before the signal, so a page run from here on uses the short waits.
    note_answering(root_.dir(), false);
    kill(pid_, SIGTERM);
    int st = 0;
    while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    int status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // A daemon that fails on its way out (a sanitizer's report, for one)
    // fails the test that ran it.
    if (status != 0)
        ADD_FAILURE() << "coredaemon ended with status " << status << ":\n"
                      << slurp(root_.dir() + "/coredaemon.log");
    return status;
}

std::vector<JournalEntry> DaemonHarness::journal() const
{
    return journal_since(0);
}

// The journal's size in bytes, 0 before the file exists. Taken before a request, it lets
// journal_since() return just what follows.
size_t DaemonHarness::journal_mark() const
{
    struct stat st;
    return stat(journal_path_.c_str(), &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

// The mark has to fall on the start of a line, as journal_mark() gives between complete records.
// Lines that do not parse, or lack code, size or payload, are skipped; missing flags count as 0.
std::vector<JournalEntry> DaemonHarness::journal_since(size_t mark) const
{
    std::vector<JournalEntry> entries;
    std::ifstream in(journal_path_);
    if (mark > 0)
        in.seekg(static_cast<std::streamoff>(mark));
    std::string line;
    while (std::getline(in, line)) {
        json_object *o = json_tokener_parse(line.c_str());
        if (!o)
            continue;
        json_object *code = nullptr, *size = nullptr, *payload = nullptr;
        if (json_object_object_get_ex(o, "code", &code) && json_object_object_get_ex(o, "size", &size) &&
            json_object_object_get_ex(o, "payload", &payload)) {
            Bytes bytes;
            hex_decode(json_object_get_string(payload), bytes);
            json_object *flags = nullptr;
            const uint32_t flag_word =
                json_object_object_get_ex(o, "flags", &flags) ? static_cast<uint32_t>(json_object_get_int64(flags)) : 0;
            entries.push_back(JournalEntry{json_object_get_int(code),
                                           static_cast<size_t>(json_object_get_int64(size)), bytes, flag_word});
        }
        // Frees the parsed line with its members, which is why the payload was decoded into bytes
        // of its own first.
        json_object_put(o);
    }
    return entries;
}
