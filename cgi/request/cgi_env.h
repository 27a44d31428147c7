// The request's globals: the CGI environment of the one request this
// process serves and the form entries of an upload, with the case-blind
// compares and the release at the end of the request. Everything of the
// request library and above reads the request through these.
#pragma once

#include <cstdio>

// Text globals from the environment; each points to the environment string
// or to a shared empty string and is never written through.
extern const char *cgiServerSoftware;
extern const char *cgiServerName;
extern const char *cgiGatewayInterface;
extern const char *cgiServerProtocol;
extern const char *cgiServerPort;
extern const char *cgiRequestMethod;
extern const char *cgiPathInfo;
extern const char *cgiPathTranslated;
extern const char *cgiScriptName;
extern const char *cgiQueryString;
extern const char *cgiRemoteHost;
extern const char *cgiRemoteAddr;
extern const char *cgiAuthType;
extern const char *cgiRemoteUser;
extern const char *cgiRemoteIdent;
extern const char *cgiServerAddr;   // HTTP_HOST
extern const char *cgiAccept;
extern const char *cgiUserAgent;
extern const char *cgiReferrer;
extern const char *cgiCookie;

// CONTENT_TYPE is copied: the boundary is split off inside the copy.
extern char cgiContentTypeData[1024];
extern const char *cgiContentType;          // the media type alone
extern const char *cgiMultipartBoundary;    // inside cgiContentTypeData, or ""
extern int cgiContentLength;

extern FILE *cgiIn;
extern FILE *cgiOut;

// One form field of a multipart body, in arrival order.
struct cgiEntryRecord {
    char *attr;          // field name
    char *value;         // "" for a file part
    int valueLength;     // body bytes of the part
    char *fileName;      // client file name, "" for a plain field
    char *contentType;   // "" when the part had none
    char *tfileName;     // temporary file, "" when kept in memory
    cgiEntryRecord *next;
};

extern cgiEntryRecord *cgiEntryList;
// Set only by cgiReadEnvironment: the text globals were allocated.
extern bool cgiEnvRestored;

// Sets *global to the value of `name`, or to the shared empty string.
void cgiEnvOrEmpty(const char **global, const char *name);

// Reads the whole CGI environment into the globals (steps 1 to 6 of the
// request entry).
void cgiReadRequestEnvironment();

// Equal / begins with, letters compared without regard to case.
bool cgiSameNoCase(const char *a, const char *b);
bool cgiPrefixNoCase(const char *text, const char *prefix);

// Frees one entry and removes its temporary file, if it has one.
void cgiFreeEntry(cgiEntryRecord *e);
// Frees the form entries and removes their temporary files; after a
// restored capture also frees the text globals.
void cgiReleaseAll();
