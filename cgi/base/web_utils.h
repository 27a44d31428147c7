// Helpers of the request handlers that know no page: the program runner,
// lock files, whole-file reads and writes, small text tests.
// Paths are device paths; they are resolved under the path root here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

// `url` without its password: the user part runs from "//" to the last '@'
// (a password may hold '/', '?' or '#'), and everything after its first ':'
// goes. A URL without both is returned as it is; a later '@' in a path or
// query only hides more than it must.
std::string url_without_password(const std::string &url);

// 0 when the path names a directory (links not followed); -1 otherwise.
int IsDirExisted(const char *path);
// 0 when the path exists; -1 otherwise.
int IsFileExisted(const char *path);
// Moves a file with mv, removes one with rm: each path is one argument of
// the program, no shell. 0 on success, -1 for a null argument or a failure.
int RemoveFile(const char *src, const char *dst);
int DeleteFile(const char *path);
