// Black-box runs of testcgi: a fresh root and a logged-in cookie per case.
#pragma once

#include "cgi_run.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs testcgi under `root`; a request without a cookie of its own gets
// `cookie`, or a new live session of "admin" in that root.
inline CgiResult run_testcgi(const TestRoot &root, CgiRequest req, const std::string &cookie = "")
{
    if (req.cookie.empty())
        req.cookie = cookie.empty() ? session_cookie(root, "admin") : cookie;
    CgiResult r = cgi_run(root, req, TESTCGI_BINARY);
    EXPECT_EQ("", r.err);   // sanitizer reports of the program land here
    return r;
}

class TestCgi : public ::testing::Test {
protected:
    TestCgi() : cookie_(session_cookie(root_, "admin")) {}

    CgiResult run(const CgiRequest &req) { return run_testcgi(root_, req, cookie_); }

    // Temporary upload files left in the root's /tmp.
    std::vector<std::string> temporaries() const
    {
        std::vector<std::string> left;
        for (const std::string &n : root_.list("/tmp"))
            if (n.rfind("cgic", 0) == 0)
                left.push_back(n);
        return left;
    }

    TestRoot root_;
    std::string cookie_;
};

// One part of a multipart body.
struct Part {
    std::string headers;   // header lines, each ending in CR LF
    std::string data;
};

inline Part field_part(const std::string &name, const std::string &value)
{
    return {"Content-Disposition: form-data; name=\"" + name + "\"\r\n", value};
}

inline Part file_part(const std::string &name, const std::string &file_name,
                      const std::string &data, const std::string &type = "application/octet-stream")
{
    return {"Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" + file_name +
                "\"\r\nContent-Type: " + type + "\r\n",
            data};
}

// The body a browser sends for `parts` with `boundary`.
inline std::string multipart_body(const std::vector<Part> &parts, const std::string &boundary = "XyZzy42")
{
    std::string body;
    for (const Part &p : parts)
        body += "--" + boundary + "\r\n" + p.headers + "\r\n" + p.data + "\r\n";
    body += "--" + boundary + "--\r\n";
    return body;
}

inline CgiRequest upload_request(const std::string &path, const std::string &body,
                                 const std::string &query = "",
                                 const std::string &boundary = "XyZzy42")
{
    CgiRequest req;
    req.method = "POST";
    req.path_info = path;
    req.query = query;
    req.content_type = "multipart/form-data; boundary=" + boundary;
    req.body = body;
    return req;
}

// What the echo handler writes for `path` and `arg` (before any entry lines).
inline std::string echo(const std::string &path, const std::string &arg)
{
    return path + "\n" + arg + "\n";
}
