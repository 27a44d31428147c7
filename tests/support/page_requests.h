// Requests of the pages as the browser sends them, run with a live
// session (and cgi_run's fast daemon waits), and what the daemon was sent.
#pragma once

#include "cgi_run.h"
#include "cgi_upload.h"
#include "daemon_harness.h"
#include "kxfs.h"
#include "request/cgi_env.h"
#include "request/cgi_form.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#define TEXT_HEADER "Content-type: text/plain\r\n\r\n"
#define JSON_HEADER "Content-type: application/json\r\n\r\n"
#define JSON_ERROR JSON_HEADER "{status:\"CGI ERROR\"}"
#define TEXT_ERROR TEXT_HEADER "CGI ERROR"

inline CgiRequest page_get(const std::string &path, const std::string &query = "")
{
    CgiRequest r;
    r.path_info = path;
    r.query = query;
    return r;
}

inline CgiRequest page_post(const std::string &path, const std::string &body,
                            const std::string &type = "application/json")
{
    CgiRequest r;
    r.method = "POST";
    r.path_info = path;
    r.content_type = type;
    r.body = body;
    return r;
}

// A multipart POST with one file field "file".
inline CgiRequest page_upload(const std::string &path, const std::string &file_name,
                              const std::string &data, const std::string &query = "")
{
    const std::string boundary = "XyZzy42";
    CgiRequest r;
    r.method = "POST";
    r.path_info = path;
    r.query = query;
    r.content_type = "multipart/form-data; boundary=" + boundary;
    r.body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
             file_name + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + data + "\r\n--" +
             boundary + "--\r\n";
    return r;
}

// Runs webcgi with a session of "admin" (unless the request has a cookie); a
// sanitizer report fails the test.
inline CgiResult run_page(const TestRoot &root, CgiRequest req)
{
    if (req.cookie.empty())
        req.cookie = session_cookie(root, "admin");
    CgiResult r = cgi_run(root, req);
    EXPECT_EQ(0, r.status) << req.path_info;
    EXPECT_EQ(std::string::npos, r.err.find("Sanitizer")) << r.err;
    return r;
}

// The requests of one code, in order.
inline std::vector<JournalEntry> sent(const std::vector<JournalEntry> &journal, int code)
{
    std::vector<JournalEntry> out;
    for (const JournalEntry &e : journal)
        if (e.code == code)
            out.push_back(e);
    return out;
}

// The codes in order, with the sub-type of each operation-log entry as
// "3485:<subType>".
inline std::vector<std::string> sent_codes(const std::vector<JournalEntry> &journal)
{
    std::vector<std::string> out;
    for (const JournalEntry &e : journal) {
        std::string s = std::to_string(e.code);
        if (e.code == 3485 && e.payload.size() == sizeof(op_log_record)) {
            op_log_record rec;
            memcpy(&rec, e.payload.data(), sizeof rec);
            s += ":" + std::to_string(rec.subType) + "/" + std::to_string(rec.parameter);
        }
        out.push_back(s);
    }
    return out;
}

template <typename T>
Bytes int_bytes(T v)
{
    return record_bytes(v);
}

// In-process: stores `data` as this process's upload under the client name
// `client_name`, as the request core does for an ordinary upload path, for
// a handler called directly (names a browser cannot send included).
inline void stage_upload(const TestRoot &root, const std::string &client_name, const std::string &data)
{
    root.write_file("/tmp/cgicstage", data);
    cgiEntryRecord *e = static_cast<cgiEntryRecord *>(calloc(1, sizeof(cgiEntryRecord)));
    e->attr = strdup("file");
    e->value = strdup("");
    e->fileName = strdup(client_name.c_str());
    e->contentType = strdup("");
    e->tfileName = strdup("/tmp/cgicstage");
    cgiEntryList = e;
    const char *saved_path = cgiPathInfo;
    cgiPathInfo = "/upload-stage";
    cgiDealUpload();
    cgiPathInfo = saved_path;
    cgiReleaseAll();
}
