// The upload argument of a multipart POST.
#include "cgi_upload.h"

#include "cgi_entry.h"
#include "cgi_form.h"
#include "dispatchreq.h"
#include "sysroot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#define CGI_UPLOAD_NAME_SIZE 128
#define CGI_UPLOAD_ARG_SIZE 1088
#define CGI_UPLOAD_PARAM_SIZE 256
#define CGI_UPLOAD_EXT_LIMIT 32

bool is_upload_temp_path()
{
    return strcmp(cgiPathInfo, "/1010") == 0 || strcmp(cgiPathInfo, "/6082") == 0 ||
           strcmp(cgiPathInfo, "/2079") == 0;
}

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

int sanitize_upload_name(char *out, size_t size, const char *name)
{
    if (!out || size < 1 || !name)
        return -1;
    out[0] = '\0';
    size_t len = strlen(name);
    // A leading '.' would let an upload replace a hidden marker file in /tmp.
    if (len == 0 || len >= size || strstr(name, "..") || name[0] == '.')
        return -1;
    size_t n = 0;
    for (const char *p = name; *p && n < size - 1; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' || c == '\\' || (c >= 1 && c <= 31))
            continue;
        out[n++] = static_cast<char>(c);
    }
    out[n] = '\0';
    return n > 0 ? 0 : -1;
}

// The first form entry named "file".
static cgiEntryRecord *file_entry()
{
    for (cgiEntryRecord *e = cgiEntryList; e; e = e->next)
        if (strcmp(e->attr, "file") == 0)
            return e;
    return nullptr;
}

// The name the upload gets in /tmp: the cleaned base name, or "upload_" and
// the time with the base name's extension when the cleaning refuses it.
static void clean_upload_name(const char *fileName, char *out, size_t size)
{
    const char *base = fileName;
    for (const char *p = fileName; *p; ++p)
        if (*p == '/' || *p == '\\')
            base = p + 1;
    if (sanitize_upload_name(out, size, base) == 0)
        return;
    long now = static_cast<long>(time(nullptr));
    const char *ext = strrchr(base, '.');
    if (ext && strlen(ext) < CGI_UPLOAD_EXT_LIMIT)
        snprintf(out, size, "upload_%ld%s", now, ext);
    else
        snprintf(out, size, "upload_%ld", now);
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
    char clean[CGI_UPLOAD_NAME_SIZE];
    clean_upload_name(fileName, clean, sizeof clean);
    std::string target = std::string("/tmp/") + clean;
    if (rename(sysroot_path(e->tfileName).c_str(), sysroot_path(target).c_str()) == 0) {
        // Moved: the name is free again and must not be removed at the end.
        e->tfileName[0] = '\0';
    }
    char param[CGI_UPLOAD_PARAM_SIZE];
    if (strstr(cgiQueryString, "param:") &&
        get_query_value(cgiQueryString, "param:", param, sizeof param) == 0)
        snprintf(arg, sizeof arg, "%s & %s", target.c_str(), param);
    else
        snprintf(arg, sizeof arg, "%s", target.c_str());
    DispatchWebReq(path, arg);
}
