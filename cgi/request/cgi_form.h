// Form fields, cookies, CGI header lines and HTML escapes, over the request
// globals and the form entries of an upload. Output goes to cgiOut.
#pragma once

#include <cstddef>
#include <cstdio>
#include <ctime>

enum cgiFormResultType {
    cgiFormSuccess = 0,
    cgiFormTruncated = 1,
    cgiFormBadType = 2,
    cgiFormEmpty = 3,
    cgiFormNotFound = 4,
    cgiFormConstrained = 5,
    cgiFormNoSuchChoice = 6,
    cgiFormMemory = 7,
    cgiFormNoFileName = 8,
    cgiFormNoContentType = 9,
    cgiFormNotAFile = 10,
    cgiFormNoHandle = 11,
    cgiFormIO = 12,
    cgiFormEOF = 13,
};

// An open temporary file of a file field.
struct cgiFileRecord {
    FILE *in;
};
typedef cgiFileRecord *cgiFilePtr;

// Form fields: the first entry of the name unless said otherwise.
cgiFormResultType cgiFormString(const char *name, char *result, int size);
cgiFormResultType cgiFormStringNoNewlines(const char *name, char *result, int size);
cgiFormResultType cgiFormStringSpaceNeeded(const char *name, int *length);
cgiFormResultType cgiFormStringMultiple(const char *name, char ***result);
void cgiStringArrayFree(char **stringArray);
cgiFormResultType cgiFormInteger(const char *name, int *result, int defaultV);
cgiFormResultType cgiFormIntegerBounded(const char *name, int *result, int min, int max,
                                        int defaultV);
cgiFormResultType cgiFormDouble(const char *name, double *result, double defaultV);
cgiFormResultType cgiFormDoubleBounded(const char *name, double *result, double min,
                                       double max, double defaultV);
cgiFormResultType cgiFormSelectSingle(const char *name, const char *const *choicesText,
                                      int choicesTotal, int *result, int defaultV);
cgiFormResultType cgiFormRadio(const char *name, const char *const *choicesText,
                               int choicesTotal, int *result, int defaultV);
cgiFormResultType cgiFormSelectMultiple(const char *name, const char *const *choicesText,
                                        int choicesTotal, int *result, int *invalid);
cgiFormResultType cgiFormCheckboxMultiple(const char *name, const char *const *choicesText,
                                          int choicesTotal, int *result, int *invalid);
cgiFormResultType cgiFormCheckboxSingle(const char *name);
cgiFormResultType cgiFormFileName(const char *name, char *result, int size);
cgiFormResultType cgiFormFileContentType(const char *name, char *result, int size);
cgiFormResultType cgiFormFileSize(const char *name, int *sizeP);
cgiFormResultType cgiFormFileOpen(const char *name, cgiFilePtr *cfpp);
cgiFormResultType cgiFormFileRead(cgiFilePtr cfp, char *buffer, int bufferSize, int *gotP);
cgiFormResultType cgiFormFileClose(cgiFilePtr cfp);
cgiFormResultType cgiFormEntries(char ***result);

// Cookies of HTTP_COOKIE.
cgiFormResultType cgiCookieString(const char *name, char *result, int size);
cgiFormResultType cgiCookieInteger(const char *name, int *result, int defaultV);
cgiFormResultType cgiCookies(char ***result);

// The expiry text of a cookie header, "Thu, 01-Jan-2026 00:10:00 GMT", for
// the moment `when`.
void cgiCookieExpiry(time_t when, char *out, size_t size);

// Header lines. A null or empty domain leaves the cookie without one.
void cgiHeaderCookieSetString(const char *name, const char *value, int secondsToLive,
                              const char *path, const char *domain);
void cgiHeaderCookieSetInteger(const char *name, int value, int secondsToLive,
                               const char *path, const char *domain);
void cgiHeaderLocation(const char *redirectUrl);
void cgiHeaderStatus(int status, const char *statusMessage);
void cgiHeaderContentType(const char *mimeType);

// Escapes: '<', '&', '>' as HTML entities; '"' as &#34; in attribute values.
cgiFormResultType cgiHtmlEscapeData(const char *data, int len);
cgiFormResultType cgiHtmlEscape(const char *s);
cgiFormResultType cgiValueEscapeData(const char *data, int len);
cgiFormResultType cgiValueEscape(const char *s);

// Results of the environment capture.
enum cgiEnvironmentResultType {
    cgiEnvironmentIO = 0,
    cgiEnvironmentMemory = 1,
    cgiEnvironmentSuccess = 2,
    cgiEnvironmentWrongVersion = 3,
};

// Saves the whole request (environment and form entries with their files)
// to the capture file `filename` (a device path), or restores it from one.
cgiEnvironmentResultType cgiWriteEnvironment(const char *filename);
cgiEnvironmentResultType cgiReadEnvironment(const char *filename);
