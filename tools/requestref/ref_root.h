// The demo's root for the reference's runs, laid out by the demo's own
// scripts as scripts/run.sh lays it out (scripts/demo-lib.sh's
// demo_prepare), with coredaemon and an administrator's live session.
// Requests run one at a time in it.
#pragma once

#include "ref_input.h"

#include "cgi_run.h"
#include "daemon_harness.h"
#include "request/cgi_env.h"
#include "test_root.h"

#include <string>

class RefRoot {
public:
    // Throws std::runtime_error when the demo cannot be laid out or the
    // daemon does not start.
    RefRoot();
    ~RefRoot();

    // Runs `req` with the administrator's session, made anew when a request
    // ended it (the logout).
    CgiResult run(CgiRequest req, const std::string &binary = webcgi_binary());

    const TestRoot &root() const { return root_; }

    // The MD5 of the administrator's password: what the README's `$md5`
    // holds on the demo.
    static std::string admin_md5();

private:
    // The demo folder (root/, www/, state/), removed at the end.
    struct DemoFolder {
        DemoFolder();
        ~DemoFolder();
        DemoFolder(const DemoFolder &) = delete;
        DemoFolder &operator=(const DemoFolder &) = delete;
        std::string dir;
    };

    void renew_session();

    DemoFolder demo_;
    TestRoot root_;
    DaemonHarness daemon_;
    std::string session_;
};

// The request of a row's example, as the browser sends it.
CgiRequest ref_example_request(const RefInputRow &row);
