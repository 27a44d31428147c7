// Shared helpers of the request handlers: JSON body and member readers, the
// shell runner, lock files, whole-file reads and writes, small text tests.
// Paths are device paths; they are resolved under the path root here.
#pragma once

#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The parsed body, or nullptr for a null body or one that does not parse.
// The caller releases it (JsonPtr).
json_object *get_request_tokener_json_object(const char *body);

// Parses `body` and stores the integer value of member `key`; 0, or -1 for a
// null argument, a body that does not parse or an absent key.
int on_cgi_get_value_by_json(const char *body, const char *key, int *value);

// The integer value of member `key` (as json-c reads one: "7" gives 7); 0, or
// -1 when an argument is null or the key is absent (a null value counts as
// absent, here and in every member read below).
int on_cgi_get_int_from_json(json_object *obj, const char *key, int *value);

// The same read 64 bits wide (json_object_get_int64), for values beyond the
// int range such as 32-bit channel masks; 0, or -1 as above.
int on_cgi_get_int64_from_json(json_object *obj, const char *key, int64_t *value);

// The member's text (a string's value, the JSON text of any other value) cut
// to size - 1 characters; 0, or -1 when an argument is null, size < 1 or the
// key is absent.
int on_cgi_get_string_from_json(json_object *obj, const char *key, char *buf, int size);

// The integer of member `key` as on_cgi_get_int_from_json reads it; 0 when
// the key is absent.
int cgi_json_member_int(json_object *obj, const char *key);

// Adds member `key` to the object `obj`: an integer, or a text (copied).
void cgi_json_add_int(json_object *obj, const char *key, int value);
void cgi_json_add_text(json_object *obj, const char *key, const std::string &text);

// Member `key` of an object; nullptr when `obj` is not an object, the key is
// absent or its value is null.
json_object *cgi_json_member(json_object *obj, const char *key);
// Element i of an array; nullptr when `arr` is not an array, i is beyond it
// or the element is null.
json_object *cgi_json_element(json_object *arr, size_t i);
// Number of elements; 0 when `arr` is not an array.
size_t cgi_json_length(json_object *arr);
// A string's value, the JSON text of another value, "" for none.
const char *cgi_json_text(json_object *v);
// True with *out for a number or a text holding a whole integer; false for
// any other value (objects, arrays, booleans, null).
bool cgi_json_int_value(json_object *v, int *out);

// Runs a fixed command line with the shell (never request text in it);
// 0 when it ran and exited with status 0, else -1.
int web_system(const char *cmd);
// Runs a program with its arguments, without a shell: text from a request
// goes here, each value one argument. 0 on exit status 0, else -1.
int web_system(const std::vector<std::string> &argv);
// The same with the program's standard output discarded (a command's
// "> /dev/null"): what it prints never reaches the reply.
int web_system_quiet(const std::vector<std::string> &argv);
// Starts a program with its arguments (no shell) in a session of its own,
// with standard input, output and error on /dev/null and no other
// descriptor of the request, and does not wait for it: a long-running tool
// does not hold the reply open. 0 when it was started, -1 otherwise (an
// empty vector, no process); a program that cannot be executed is not told.
int web_system_detach(const std::vector<std::string> &argv);

// Opens (creating) the lock file and waits for its exclusive lock; the
// descriptor, or -1. file_unlock releases and closes a descriptor >= 0.
int file_lock(const char *path);
void file_unlock(int fd);

// Writes all `size` bytes to `fd`; false on a write error.
bool write_fd_data(int fd, const void *data, size_t size);

// The whole file in a new buffer (malloc, not terminated) and its size;
// nullptr with size 0 for a null path, a file that does not open, an empty
// file or a failed allocation. The caller frees it.
char *kx_get_file_data(const char *path, size_t *size);
// Creates or truncates the file and writes `size` bytes; 0 when all were
// written, else -1.
int kx_wirte_file_data(const char *path, const char *data, size_t size);

// True for the licence-plate camera types 11 to 14.
bool on_cgi_is_kx_lpr(int type);

// The text behind `key` up to the next '?' or the end, cut to size - 1
// characters; 0, or -1 for a missing argument, an empty key, size < 1 or a
// key that does not occur.
int get_section_info(const char *text, const char *key, char *out, int size);

// 0 when the path names a directory (links not followed); -1 otherwise.
int IsDirExisted(const char *path);
// 0 when the path exists; -1 otherwise.
int IsFileExisted(const char *path);
// Moves a file with mv, removes one with rm: each path is one argument of
// the program, no shell. 0 on success, -1 for a null argument or a failure.
int RemoveFile(const char *src, const char *dst);
int DeleteFile(const char *path);
