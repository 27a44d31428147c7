// What the handler of an upload path reads of its upload: the file the
// upload was moved to, and the values of its argument's query text. The
// request flow (cgi_upload) moves the upload and notes its file here.
#pragma once

#include <cstddef>
#include <string>

// Copies the text behind `key` in `query`, up to the next '&' or the end,
// into `out` (size bytes, cut to fit). 0, or -1 when an argument is missing,
// `key` is empty, size < 1 or `key` does not occur.
int get_query_value(const char *query, const char *key, char *out, size_t size);

// Notes the file now at `path`, a device path directly in /tmp, as the one
// this request's upload was moved to.
void upload_file_moved(const std::string &path);

// The file this request's upload was moved to, as a device path directly in
// /tmp: true with it in `path` while the upload is still there under that
// name; false when the request brought no upload, its file stayed under its
// temporary name ("/1019", "/oem"), or it was moved away or replaced. The
// handler takes the file from here, never from the text of its argument.
bool upload_stored_file(std::string &path);

// Forgets the file of the upload, at the end of the request.
void upload_file_forget();
