// A demo-like root for the reference's runs: the factory database, an
// administrator's live session, coredaemon with its built-in answers, the
// tools and fakes a page may start. Requests run one at a time in it.
#pragma once

#include "ref_input.h"

#include "cgi_run.h"
#include "daemon_harness.h"
#include "db_seed.h"
#include "request/cgi_env.h"
#include "test_root.h"

#include <string>

class RefRoot {
public:
    // Throws std::runtime_error when the daemon does not start.
    RefRoot();
    ~RefRoot();

    // Runs `req` with the administrator's session, made anew when a request
    // ended it (the logout).
    CgiResult run(CgiRequest req, const std::string &binary = webcgi_binary());

    const TestRoot &root() const { return root_; }

private:
    void renew_session();

    TestRoot root_;
    DbSeed db_;
    DaemonHarness daemon_;
    std::string session_;
};

// The request of a row's example, as the browser sends it.
CgiRequest ref_example_request(const RefInputRow &row);
