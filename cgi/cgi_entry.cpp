// The request entry: reads the CGI environment, applies the session check,
// turns the request into one argument and hands it to its handler.
#include "cgi_entry.h"

#include "access.h"
#include "cgi_multipart.h"
#include "cgi_upload.h"
#include "dispatchreq.h"
#include "session_store.h"
#include "sysroot.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// The POST buffer: a handler sees at most 30719 characters and 128 lines.
#define CGI_POST_BUFFER_SIZE 30720
#define CGI_POST_MAX_LINES 128

static const char cgiNone[] = "";

// Copies `src` into `dst` (size bytes), cut to fit and always terminated.
static void copy_cut(char *dst, size_t size, const char *src)
{
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

static bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

static char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool cgiSameNoCase(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        if (lower(*a) != lower(*b))
            return false;
        if (!*a)
            return true;
    }
}

bool cgiPrefixNoCase(const char *text, const char *prefix)
{
    for (; *prefix; ++text, ++prefix) {
        if (lower(*text) != lower(*prefix))
            return false;
    }
    return true;
}

char *strrpl(char *dst, const char *src, const char *oldText, const char *newText)
{
    size_t oldLen = strlen(oldText);
    size_t newLen = strlen(newText);
    char *out = dst;
    while (*src) {
        if (oldLen > 0 && strncmp(src, oldText, oldLen) == 0) {
            memcpy(out, newText, newLen);
            out += newLen;
            src += oldLen;
        } else {
            *out++ = *src++;
        }
    }
    *out = '\0';
    return dst;
}

// The decimal value of CONTENT_LENGTH: white space and a sign, then digits;
// 0 without digits, held to the range of the signed 32-bit global.
static int content_length(const char *text)
{
    long v = strtol(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Splits the boundary off the copied content type; afterwards the copy reads
// as the media type alone.
static void split_boundary()
{
    cgiMultipartBoundary = cgiNone;
    char *p = strchr(cgiContentTypeData, ';');
    while (p) {
        *p++ = '\0';
        while (is_blank(*p))
            ++p;
        if (cgiPrefixNoCase(p, "boundary=")) {
            char *b = p + strlen("boundary=");
            char *end = b;
            while (*end && !is_blank(*end))
                ++end;
            *end = '\0';
            cgiMultipartBoundary = b;
            return;
        }
        p = strchr(p, ';');
    }
}

void cgiReadRequestEnvironment()
{
    cgiEnvOrEmpty(&cgiServerSoftware, "SERVER_SOFTWARE");
    cgiEnvOrEmpty(&cgiServerName, "SERVER_NAME");
    cgiEnvOrEmpty(&cgiGatewayInterface, "GATEWAY_INTERFACE");
    cgiEnvOrEmpty(&cgiServerProtocol, "SERVER_PROTOCOL");
    cgiEnvOrEmpty(&cgiServerPort, "SERVER_PORT");
    cgiEnvOrEmpty(&cgiRequestMethod, "REQUEST_METHOD");
    cgiEnvOrEmpty(&cgiPathInfo, "PATH_INFO");
    cgiEnvOrEmpty(&cgiPathTranslated, "PATH_TRANSLATED");
    cgiEnvOrEmpty(&cgiScriptName, "SCRIPT_NAME");
    cgiEnvOrEmpty(&cgiQueryString, "QUERY_STRING");
    cgiEnvOrEmpty(&cgiRemoteHost, "REMOTE_HOST");
    cgiEnvOrEmpty(&cgiRemoteAddr, "REMOTE_ADDR");
    cgiEnvOrEmpty(&cgiAuthType, "AUTH_TYPE");
    cgiEnvOrEmpty(&cgiRemoteUser, "REMOTE_USER");
    cgiEnvOrEmpty(&cgiRemoteIdent, "REMOTE_IDENT");
    cgiEnvOrEmpty(&cgiServerAddr, "HTTP_HOST");

    const char *type = getenv("CONTENT_TYPE");
    copy_cut(cgiContentTypeData, sizeof cgiContentTypeData, type ? type : "");
    cgiContentType = cgiContentTypeData;
    split_boundary();

    const char *length = getenv("CONTENT_LENGTH");
    cgiContentLength = length ? content_length(length) : 0;

    cgiEnvOrEmpty(&cgiAccept, "HTTP_ACCEPT");
    cgiEnvOrEmpty(&cgiUserAgent, "HTTP_USER_AGENT");
    cgiEnvOrEmpty(&cgiReferrer, "HTTP_REFERER");
    cgiEnvOrEmpty(&cgiCookie, "HTTP_COOKIE");

    cgiEntryList = nullptr;
    cgiEnvRestored = false;
    cgiIn = stdin;
    cgiOut = stdout;
}

// Copies PATH_INFO into `path` (128 bytes); false when it is empty.
static bool request_path(char *path, size_t size)
{
    copy_cut(path, size, cgiPathInfo);
    return path[0] != '\0';
}

void cgiDealGet()
{
    char path[128];
    if (!request_path(path, sizeof path))
        return;
    char query[1024];
    copy_cut(query, sizeof query, cgiQueryString);
    // "%22" becomes a quote and is never longer than what it replaces.
    char edited[1024];
    strrpl(edited, query, "%22", "\"");
    DispatchWebReq(path, edited);
}

void cgiDealPost()
{
    char path[128];
    if (!request_path(path, sizeof path))
        return;
    char *body = static_cast<char *>(calloc(CGI_POST_BUFFER_SIZE, 1));
    if (!body)
        return;
    size_t used = 0;
    for (int lines = 0; lines < CGI_POST_MAX_LINES; ++lines) {
        int room = static_cast<int>(CGI_POST_BUFFER_SIZE - used);
        if (!fgets(body + used, room, cgiIn))
            break;
        used += strlen(body + used);
    }
    DispatchWebReq(path, body);
    free(body);
}

static void free_text_global(const char **global)
{
    if (*global != cgiNone)
        free(const_cast<char *>(*global));
    *global = cgiNone;
}

void cgiFreeEntry(cgiEntryRecord *e)
{
    if (e->tfileName && e->tfileName[0])
        unlink(sysroot_path(e->tfileName).c_str());
    free(e->attr);
    free(e->value);
    free(e->fileName);
    free(e->contentType);
    free(e->tfileName);
    free(e);
}

void cgiReleaseAll()
{
    cgiRemoveUntakenUpload();
    cgiEntryRecord *e = cgiEntryList;
    while (e) {
        cgiEntryRecord *next = e->next;
        cgiFreeEntry(e);
        e = next;
    }
    cgiEntryList = nullptr;
    if (cgiEnvRestored) {
        for (const char **g : {&cgiServerSoftware, &cgiServerName, &cgiGatewayInterface,
                               &cgiServerProtocol, &cgiServerPort, &cgiRequestMethod,
                               &cgiPathInfo, &cgiPathTranslated, &cgiScriptName,
                               &cgiQueryString, &cgiRemoteHost, &cgiRemoteAddr, &cgiAuthType,
                               &cgiRemoteUser, &cgiRemoteIdent, &cgiServerAddr, &cgiAccept,
                               &cgiUserAgent, &cgiReferrer, &cgiCookie})
            free_text_global(g);
    }
    cgiEnvRestored = false;
}

int cgiMain()
{
    cgiReadRequestEnvironment();
    if (cgiCheckSession()) {
        bool post = cgiSameNoCase(cgiRequestMethod, "post");
        if (post && (cgiSameNoCase(cgiContentType, "application/x-www-form-urlencoded") ||
                     cgiSameNoCase(cgiContentType, "application/json"))) {
            cgiDealPost();
        } else if (post && cgiSameNoCase(cgiContentType, "multipart/form-data")) {
            // Paths open to anyone take no file: nothing reaches /tmp
            // without a session.
            if (cgi_request_is_public()) {
                cgiReleaseAll();
                return 0;
            }
            // The firmware upload of "/1010" takes the body itself.
            if (strcmp(cgiPathInfo, "/1010") != 0 && cgiParseMultipart() != 0) {
                cgiReleaseAll();
                return -1;
            }
            cgiDealUpload();
        } else if (cgiSameNoCase(cgiRequestMethod, "get")) {
            cgiContentLength = static_cast<int>(strlen(cgiQueryString));
            cgiDealGet();
        }
    }
    cgiReleaseAll();
    return 0;
}
