// Runs one registered row at a time against a root and a daemon that live
// for a whole registry-wide test: a fresh session of the given account for
// every run, the daemon's waits scaled down, and the daemon requests each
// run sent.
#pragma once

#include "cgi_run.h"
#include "daemon_harness.h"
#include "test_root.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

// 40 s of daemon wait become 0.2 s.
constexpr const char *kRowTimeScale = "0.005";

struct RowRun {
    CgiResult result;
    std::vector<JournalEntry> sent;   // what the daemon received during the run
    std::string session;              // the id of the run's session
};

// Gives a registry-wide root the tools its pages run: the machine's own
// file tools and every fake of the fixtures. Returns the fakes' names.
std::vector<std::string> add_row_tools(TestRoot &root);

// Adds the keys of the key probe's file `file` that `keys` lacks and removes
// the file; true when a key was added.
bool take_probed_keys(const std::string &file, std::vector<std::string> &keys);

class RowRunner {
public:
    RowRunner(const TestRoot &root, DaemonHarness &daemon) : root_(root), daemon_(daemon) {}

    // Called before every run (a test puts its seeded database back there).
    std::function<void()> before_run;
    // Called once the run's session is opened, just before the request goes
    // (a test notes there what the root holds).
    std::function<void()> at_send;

    // `body` POSTed as JSON to `path` under a new session of `account`.
    RowRun run(const std::string &path, const std::string &body, const std::string &account = "admin",
               const std::vector<std::pair<std::string, std::string>> &env = {},
               const std::string &binary = webcgi_binary());
    // `req` (its own environment kept) under a new session of `account`.
    RowRun run_request(CgiRequest req, const std::string &account = "admin",
                       const std::string &binary = webcgi_binary());

    // The JSON keys the page reads, as the sweep's key probe learns them
    // (up to six rounds of the base body with the keys found so far).
    std::vector<std::string> keys_of(const std::string &path);

private:
    const TestRoot &root_;
    DaemonHarness &daemon_;
};
