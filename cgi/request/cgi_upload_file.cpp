// The file an upload was moved to, and the query values of its argument.
#include "request/cgi_upload_file.h"

#include "sysroot.h"

#include <cstring>
#include <sys/stat.h>

// The upload moved into /tmp for its handler, until the request ends, and
// the file it was when it got there.
static std::string g_moved_upload;
static struct stat g_moved_stat;

int get_query_value(const char *query, const char *key, char *out, size_t size)
{
    if (!query || !key || !out || !*key || size < 1)
        return -1;
    const char *p = strstr(query, key);
    if (!p)
        return -1;
    p += strlen(key);
    size_t n = strcspn(p, "&");
    if (n > size - 1)
        n = size - 1;
    memcpy(out, p, n);
    out[n] = '\0';
    return 0;
}

void upload_file_moved(const std::string &path)
{
    if (stat(sysroot_path(path).c_str(), &g_moved_stat) == 0)
        g_moved_upload = path;
}

// True when the file at the host path `path` is the one the upload brought.
static bool is_moved_upload(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && st.st_dev == g_moved_stat.st_dev &&
           st.st_ino == g_moved_stat.st_ino;
}

bool upload_stored_file(std::string &path)
{
    if (g_moved_upload.empty() || !is_moved_upload(sysroot_path(g_moved_upload)))
        return false;
    path = g_moved_upload;
    return true;
}

void upload_file_forget()
{
    g_moved_upload.clear();
}
