// The upload argument of a multipart POST.
#include "cgi_upload.h"

#include "access/dispatchreq.h"
#include "request/cgi_env.h"
#include "request/cgi_form.h"
#include "request/cgi_upload_file.h"
#include "sysroot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#define CGI_UPLOAD_NAME_SIZE 128
#define CGI_UPLOAD_ARG_SIZE 1088
#define CGI_UPLOAD_PARAM_SIZE 256
#define CGI_UPLOAD_EXT_LIMIT 32

bool is_upload_temp_path()
{
    return strcmp(cgiPathInfo, "/1010") == 0 || strcmp(cgiPathInfo, "/6082") == 0 ||
           strcmp(cgiPathInfo, "/2079") == 0;
}

int sanitize_upload_name(char *out, size_t size, const char *name)
{
    if (!out || size < 1 || !name)
        return -1;
    out[0] = '\0';
    size_t len = strlen(name);
    if (len == 0 || len >= size)
        return -1;
    size_t n = 0;
    for (const char *p = name; *p && n < size - 1; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' || c == '\\' || (c >= 1 && c <= 31))
            continue;
        out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
    // The rules hold for the name as it is stored: a leading '.' would reach
    // a hidden marker file in /tmp, whatever control bytes stood before it.
    if (n == 0 || strstr(out, "..") || out[0] == '.' || strstr(out, " & ")) {
        out[0] = '\0';
        return -1;
    }
    return 0;
}

// The first form entry named "file".
static cgiEntryRecord *file_entry()
{
    for (cgiEntryRecord *e = cgiEntryList; e; e = e->next)
        if (strcmp(e->attr, "file") == 0)
            return e;
    return nullptr;
}

// The client name's base name.
static const char *base_name(const char *fileName)
{
    const char *base = fileName;
    for (const char *p = fileName; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    return base;
}

// "upload_" and the time with the base name's extension; from the second
// try on also "_" and the try.
static void generated_upload_name(const char *base, int attempt, char *out, size_t size)
{
    long now = static_cast<long>(time(nullptr));
    const char *ext = strrchr(base, '.');
    if (!ext || strlen(ext) >= CGI_UPLOAD_EXT_LIMIT || strstr(ext, " & "))
        ext = "";
    if (attempt == 0)
        snprintf(out, size, "upload_%ld%s", now, ext);
    else
        snprintf(out, size, "upload_%ld_%d%s", now, attempt, ext);
}

// Moves `from` to `to` unless `to` exists; false with errno EEXIST when it does.
static bool move_no_replace(const std::string &from, const std::string &to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a new link fails on an existing name.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

// Moves the entry's temporary file into /tmp under the clean base name, or
// under a generated one when the clean name is refused or taken: an upload
// never replaces a file. The device path it got, or "" when it stays (the
// request core removes it at the end).
static std::string move_upload(cgiEntryRecord *e, const char *fileName)
{
    const char *base = base_name(fileName);
    char name[CGI_UPLOAD_NAME_SIZE];
    bool clean = sanitize_upload_name(name, sizeof name, base) == 0;
    const std::string from = sysroot_path(e->tfileName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int generated = clean ? attempt - 1 : attempt;
        if (generated >= 0)
            generated_upload_name(base, generated, name, sizeof name);
        const std::string target = std::string("/tmp/") + name;
        if (move_no_replace(from, sysroot_path(target))) {
            // Moved: the name is free again and must not be removed at the end.
            e->tfileName[0] = '\0';
            upload_file_moved(target);
            return target;
        }
        if (errno != EEXIST)
            break;
    }
    return "";
}

void cgiRemoveUntakenUpload()
{
    // Only the very file the upload brought: a handler may have moved it
    // away and another file taken its name since.
    std::string path;
    if (upload_stored_file(path))
        unlink(sysroot_path(path).c_str());
    upload_file_forget();
}

void cgiDealUpload()
{
    char path[128];
    snprintf(path, sizeof path, "%s", cgiPathInfo);
    if (!path[0])
        return;
    char arg[CGI_UPLOAD_ARG_SIZE];
    if (is_upload_temp_path()) {
        snprintf(arg, sizeof arg, "%s & %s", "temp", cgiQueryString);
        DispatchWebReq(path, arg);
        return;
    }
    char fileName[CGI_UPLOAD_NAME_SIZE];
    if (cgiFormFileName("file", fileName, sizeof fileName) != cgiFormSuccess)
        return;
    cgiEntryRecord *e = file_entry();
    if (strcmp(path, "/1019") == 0 || strcmp(path, "/oem") == 0) {
        snprintf(arg, sizeof arg, "%s & %s", e->tfileName, cgiQueryString);
        DispatchWebReq(path, arg);
        return;
    }
    // Without a free name the upload fails: any name the handler got would
    // hold some other file.
    const std::string target = move_upload(e, fileName);
    if (target.empty())
        return;
    char param[CGI_UPLOAD_PARAM_SIZE];
    if (strstr(cgiQueryString, "param:") &&
        get_query_value(cgiQueryString, "param:", param, sizeof param) == 0)
        snprintf(arg, sizeof arg, "%s & %s", target.c_str(), param);
    else
        snprintf(arg, sizeof arg, "%s", target.c_str());
    DispatchWebReq(path, arg);
}
