// The upload argument: what a multipart POST hands to its path's handler.
#pragma once

#include <cstddef>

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

// Cleans a client file name for use as a name in /tmp. 0, or -1 when it is
// refused (empty or `size` or more characters; after dropping '/', '\' and
// control bytes: nothing left, "..", a leading '.', or " & ", which would
// read as the end of the path in the upload argument).
int sanitize_upload_name(char *out, size_t size, const char *name);
