// The request globals of the one request this process serves, read from
// the environment, and their release.
#include "request/cgi_env.h"

#include "sysroot.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Fills one set of process-wide globals from the CGI environment and releases what the request
// allocated. Text globals normally borrow the environment's own strings or share this one empty
// string, whose address marks a global with nothing to free. The content type is the exception: it
// is copied into a fixed buffer so that the boundary can be cut off in place. cgiEnvRestored tells
// cgiReleaseAll whether the texts are borrowed or were allocated by a restored capture.
static const char cgiEmpty[] = "";

const char *cgiServerSoftware = cgiEmpty;
const char *cgiServerName = cgiEmpty;
const char *cgiGatewayInterface = cgiEmpty;
const char *cgiServerProtocol = cgiEmpty;
const char *cgiServerPort = cgiEmpty;
const char *cgiRequestMethod = cgiEmpty;
const char *cgiPathInfo = cgiEmpty;
const char *cgiPathTranslated = cgiEmpty;
const char *cgiScriptName = cgiEmpty;
const char *cgiQueryString = cgiEmpty;
const char *cgiRemoteHost = cgiEmpty;
const char *cgiRemoteAddr = cgiEmpty;
const char *cgiAuthType = cgiEmpty;
const char *cgiRemoteUser = cgiEmpty;
const char *cgiRemoteIdent = cgiEmpty;
const char *cgiServerAddr = cgiEmpty;
const char *cgiAccept = cgiEmpty;
const char *cgiUserAgent = cgiEmpty;
const char *cgiReferrer = cgiEmpty;
const char *cgiCookie = cgiEmpty;

char cgiContentTypeData[1024];
const char *cgiContentType = cgiContentTypeData;
const char *cgiMultipartBoundary = cgiEmpty;
int cgiContentLength = 0;

FILE *cgiIn = stdin;
FILE *cgiOut = stdout;

cgiEntryRecord *cgiEntryList = nullptr;
bool cgiEnvRestored = false;

void cgiEnvOrEmpty(const char **global, const char *name)
{
    // The pointer is kept, not copied, so the global holds only while that environment variable is
    // left unchanged.
    const char *v = getenv(name);
    *global = v ? v : cgiEmpty;
}

// Copies `src` into `dst` (size bytes), cut to fit and always terminated.
static void copy_cut(char *dst, size_t size, const char *src)
{
    // One byte is held back for the terminator, so size must be at least 1. A 1024-byte buffer
    // takes 1023 characters.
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
    // Only ASCII letters are folded, whatever the locale; other bytes compare exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool cgiSameNoCase(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        if (lower(*a) != lower(*b))
            return false;
        // Both characters are equal at this point, so testing one string for its end covers both.
        if (!*a)
            return true;
    }
}

bool cgiPrefixNoCase(const char *text, const char *prefix)
{
    for (; *prefix; ++text, ++prefix) {
        // A text shorter than the prefix fails here, as its terminator differs from the prefix
        // character, and the loop never runs past its end. An empty prefix matches any text.
        if (lower(*text) != lower(*prefix))
            return false;
    }
    return true;
}

// The decimal value of CONTENT_LENGTH: white space and a sign, then digits;
// 0 without digits, held to the range of the signed 32-bit global.
static int content_length(const char *text)
{
    // The range is checked on the long before narrowing: "3000000000" gives 2147483647 instead of
    // a wrapped negative number.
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
    cgiMultipartBoundary = cgiEmpty;
    char *p = strchr(cgiContentTypeData, ';');
    // Each pass ends the piece before the semicolon and looks at the parameter after it. With
    // "multipart/form-data; charset=x; boundary=abc" the first pass skips charset, the second sets
    // the boundary to "abc", and the buffer then reads "multipart/form-data".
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
            // The boundary points into the buffer, so it is valid only until cgiContentTypeData is
            // written again.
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
    // The copy must precede split_boundary, which writes terminators into the text and must not do
    // so in the environment itself.
    copy_cut(cgiContentTypeData, sizeof cgiContentTypeData, type ? type : "");
    cgiContentType = cgiContentTypeData;
    split_boundary();

    const char *length = getenv("CONTENT_LENGTH");
    cgiContentLength = length ? content_length(length) : 0;

    cgiEnvOrEmpty(&cgiAccept, "HTTP_ACCEPT");
    cgiEnvOrEmpty(&cgiUserAgent, "HTTP_USER_AGENT");
    cgiEnvOrEmpty(&cgiReferrer, "HTTP_REFERER");
    cgiEnvOrEmpty(&cgiCookie, "HTTP_COOKIE");

    // The list is reset without being freed. A second call in the same process needs cgiReleaseAll
    // first, or the old entries are lost.
    cgiEntryList = nullptr;
    cgiEnvRestored = false;
    cgiIn = stdin;
    cgiOut = stdout;
}

static void free_text_global(const char **global)
{
    // The test is on the address, not the content: an empty text from a capture is its own
    // allocation and has to be freed.
    if (*global != cgiEmpty)
        free(const_cast<char *>(*global));
    *global = cgiEmpty;
}

void cgiFreeEntry(cgiEntryRecord *e)
{
    // Tests for null as well as empty, because an entry abandoned halfway through a restore has
    // fields that were never set.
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
    cgiEntryRecord *e = cgiEntryList;
    while (e) {
        // The link is read before the entry that holds it is freed.
        cgiEntryRecord *next = e->next;
        cgiFreeEntry(e);
        e = next;
    }
    cgiEntryList = nullptr;
    // Without a restored capture the texts belong to the environment and must not be passed to
    // free. cgiContentType is not in the list below, since it points to a static buffer.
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

