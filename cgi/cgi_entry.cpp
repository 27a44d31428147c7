// The request entry: reads the CGI environment, applies the session check,
// turns the request into one argument and hands it to its handler.
#include "cgi_entry.h"

#include "access/access.h"
#include "access/dispatchreq.h"
#include "base/text_field.h"
#include "cgi_upload.h"
#include "link/cgi_unit.h"
#include "request/cgi_env.h"
#include "request/cgi_multipart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The POST buffer: a handler sees at most 30719 characters and 128 lines.
#define CGI_POST_BUFFER_SIZE 30720
#define CGI_POST_MAX_LINES 128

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

// Copies PATH_INFO into `path` (128 bytes); false when it is empty.
static bool request_path(char *path, size_t size)
{
    snprintf(path, size, "%s", cgiPathInfo);
    return path[0] != '\0';
}

void cgiDealGet()
{
    char path[128];
    if (!request_path(path, sizeof path))
        return;
    char query[1024];
    copy_field(query, cgiQueryString);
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

// A request that passed the session check, by its method and media type:
// -1 for a multipart body that cannot be read, else 0.
static int serve_request()
{
    bool post = cgiSameNoCase(cgiRequestMethod, "post");
    if (post && (cgiSameNoCase(cgiContentType, "application/x-www-form-urlencoded") ||
                 cgiSameNoCase(cgiContentType, "application/json"))) {
        cgiDealPost();
    } else if (post && cgiSameNoCase(cgiContentType, "multipart/form-data")) {
        // Paths open to anyone take no file: nothing reaches /tmp
        // without a session.
        if (cgi_request_is_public())
            return 0;
        // The firmware upload of "/1010" takes the body itself.
        if (strcmp(cgiPathInfo, "/1010") != 0 && cgiParseMultipart() != 0)
            return -1;
        cgiDealUpload();
    } else if (cgiSameNoCase(cgiRequestMethod, "get")) {
        cgiContentLength = static_cast<int>(strlen(cgiQueryString));
        cgiDealGet();
    }
    return 0;
}

int cgiMain()
{
    cgiReadRequestEnvironment();
    int rc = 0;
    if (cgiCheckSession()) {
        // The request's database work is one unit: stored whole or not at
        // all, and no other request's change lost between a read and a write.
        cgi_begin_unit(cgi_request_unit());
        rc = serve_request();
        cgi_end_unit();
    }
    cgiRemoveUntakenUpload();
    cgiReleaseAll();
    return rc;
}
