// The upload argument: what a multipart POST hands to its path's handler.
#pragma once

#include <cstddef>
#include <string>

// Builds the upload argument from the parsed form and dispatches it. The file
// of an ordinary upload path is moved into /tmp under its clean name, or
// under "upload_<time>[_<n>]<extension>" when that is refused or taken.
// When no such name is free the request gets no handler and no output.
void cgiDealUpload();

// Removes the file an upload moved into /tmp when it is still there at the
// end of the request: a handler moves on or removes what it keeps.
void cgiRemoveUntakenUpload();

// True for the paths whose handlers take the upload themselves ("/1010",
// "/6082", "/2079"): their argument is "temp" and the query string.
bool is_upload_temp_path();

// Copies the text behind `key` in `query`, up to the next '&' or the end,
// into `out` (size bytes, cut to fit). 0, or -1 when an argument is missing,
// `key` is empty, size < 1 or `key` does not occur.
int get_query_value(const char *query, const char *key, char *out, size_t size);

// Cleans a client file name for use as a name in /tmp. 0, or -1 when it is
// refused (empty or `size` or more characters; after dropping '/', '\' and
// control bytes: nothing left, "..", or a leading '.').
int sanitize_upload_name(char *out, size_t size, const char *name);

// The file an upload handed to its handler: `arg` is the upload argument of
// a multipart request, the device path of the file maybe followed by " & "
// and a value. True with the path cut before " & " in `path` when it names a
// file directly in /tmp; false for a request that is no multipart upload, a
// null or empty argument, or any other path ("..", sub-folders, elsewhere).
bool upload_arg_file(const char *arg, std::string &path);
