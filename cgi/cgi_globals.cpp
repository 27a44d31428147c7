// The request globals of the one request this process serves.
#include "cgi_entry.h"

#include <cstdlib>

// One shared empty text: the pointers below start here rather than at null, so string functions
// can read them before the environment has been loaded.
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

// Writable storage behind the const pointer cgiContentType; being static, it starts zeroed and so
// reads as an empty text.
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
    // The global points straight at getenv's text, with no copy, so changing that environment
    // variable later can invalidate it.
    const char *v = getenv(name);
    *global = v ? v : cgiEmpty;
}
