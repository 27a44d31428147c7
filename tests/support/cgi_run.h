// Runs a CGI program as the web server would: the CGI environment of one
// request, the body on standard input, NVR_ROOT set to a test root and
// shortened waits (NVR_TIME_SCALE, see CgiRequest::env); the reply bytes, the
// exit status and what the program left of its input.
#pragma once

#include "test_root.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The default time scales of a run. A daemon that answers everything gets a
// wait it meets under any load (4 s of the usual 40 s: the sanitizer build's
// suite at full parallelism has taken over 0.8 s for one answer); when
// something stays silent, or no daemon runs, a wait is a time-out and takes a
// thousandth.
inline constexpr const char *kAnsweredWaits = "0.1";
inline constexpr const char *kSilentWaits = "0.001";

struct CgiRequest {
    std::string method = "GET";          // REQUEST_METHOD
    std::string path_info;               // PATH_INFO; not set when empty
    std::string query;                   // QUERY_STRING
    std::string content_type;            // CONTENT_TYPE; not set when empty
    std::string cookie;                  // HTTP_COOKIE; not set when empty
    std::string remote_addr = "192.168.1.20";
    std::string host = "192.168.1.10";   // HTTP_HOST
    std::string body;                    // standard input
    // CONTENT_LENGTH; by default the body's size when there is a body. An
    // empty text leaves it unset.
    std::optional<std::string> content_length;
    // Further variables; one of the names above replaces the value set here
    // (so {"PATH_INFO", ""} sets an empty PATH_INFO). NVR_TIME_SCALE is
    // kAnsweredWaits while the root's daemon answers every request, else
    // kSilentWaits, unless set here ({"NVR_TIME_SCALE", "1"} for real time).
    std::vector<std::pair<std::string, std::string>> env;
    // Past this many milliseconds of real time the program and everything it
    // started are killed (CgiResult::timed_out); 0: no limit.
    int time_limit_ms = 0;
    // A pause of the reader after the first bytes of standard output: a
    // browser that stops taking the reply for a while.
    int read_pause_ms = 0;
    // Fills CgiResult::max_rss_kb. The program then starts by fork, not
    // posix_spawn, whose child counts the test process's own peak as its own.
    bool measure_rss = false;
};

struct CgiResult {
    int status = -1;          // exit status 0-255; -1 when it ended by a signal
    std::string out;          // standard output, byte for byte
    std::string err;          // standard error (sanitizer reports land here)
    std::string stdin_left;   // the part of the body the program never read
    bool timed_out = false;   // killed at CgiRequest::time_limit_ms
    long max_rss_kb = 0;      // the program's peak resident memory (measure_rss)

    // The bytes after the header block ("\r\n\r\n"), or all when there is none.
    std::string body() const;
    // True when the program read nothing of a non-empty body.
    bool stdin_untouched(const CgiRequest &req) const { return stdin_left == req.body; }
};

// The built webcgi program.
std::string webcgi_binary();

// Runs `binary` for `req` under `root` (also its working folder).
CgiResult cgi_run(const TestRoot &root, const CgiRequest &req,
                  const std::string &binary = webcgi_binary());

// Makes a live session of `user` in the session store of `root` and returns
// the browser's cookie text "userName=<user>; sessionId=<id>". When the
// root's database has no enabled account of that name, one is added first
// (the lowest free id) as an administrator holding every right, so that the
// session passes the access check.
std::string session_cookie(const TestRoot &root, const std::string &user);

// Records `id` as a login of the account `user` would, in the session store
// of the root NVR_ROOT names: for the account as its database holds it
// (the name alone when it holds none). 0, or -1 as session_store_add.
int add_login_session(const char *id, const std::string &user);
