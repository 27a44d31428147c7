// The battery of hostile requests that the sweep sends to every registered
// row, and the test of what a request may answer.
#pragma once

#include "cgi_run.h"

#include <string>
#include <vector>

struct SweepCase {
    std::string what;   // names the case in a failure
    CgiRequest req;     // without a cookie; the sweep adds a live session
    // An upload that the request core ends before any handler (no file
    // entry, or a body it cannot read): the same on every row but those
    // that take the body themselves and the public ones.
    bool before_dispatch = false;
};

// The body with every key of `keys` set to 0: what the key probe sends
// to learn the keys a page reads behind the first ones.
std::string sweep_base_body(const std::vector<std::string> &keys);

// Every case for `path`, a page that reads the JSON keys `keys`: bodies that
// are no JSON or JSON of each wrong type, each key missing and with each
// hostile value, the CONTENT_LENGTH cases, uploads and GET queries.
// `lean`: about a third of it, for the sanitizer build, whose process start
// costs three times the plain one's: every key at once with each value that
// reaches memory, the bodies that are no JSON, too deep or too long, the
// broken uploads and the long query. The plain build sends the whole battery.
// `shapes`: with the uploads that end before dispatch (before_dispatch),
// which one ordinary row stands for all.
std::vector<SweepCase> sweep_battery(const std::string &path, const std::vector<std::string> &keys,
                                     bool lean, bool shapes);

// True when a request was multipart: only those may end with status 255.
bool sweep_is_multipart(const CgiRequest &req);

// Empty when `out` is nothing at all or one well-formed reply: a header
// block of "Name: value" lines with one content type (or a Location alone),
// ended by an empty line, then a body that holds no second reply and that
// json-c reads whole for a JSON reply; otherwise what is wrong.
std::string sweep_reply_fault(const std::string &out);
