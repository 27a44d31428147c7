// The multipart/form-data reader: splits the body on cgiIn into the form
// entries of cgiEntryList, each file part in a temporary file of its own.
#pragma once

#include <cstddef>
#include <cstdio>

#define CGI_MP_RING_SIZE 1024
// Template of the temporary files, a device path under the path root.
#define CGI_TEMP_TEMPLATE "/tmp/cgicXXXXXX"

// Results of the parse and of its steps.
#define CGI_PARSE_SUCCESS 0
#define CGI_PARSE_MEMORY 1
#define CGI_PARSE_IO 2

// Reading state of one body: a ring of pushed-back bytes (equal positions
// mean empty) and the body bytes consumed so far.
struct cgiMultipartStream {
    unsigned char putback[CGI_MP_RING_SIZE];
    int readPos;
    int writePos;
    int offset;     // handed out minus pushed back
};

// Up to n body bytes, pushed-back bytes first; never reads cgiIn past
// cgiContentLength bytes in all. The count, -1 when n > 0 and none came.
int mpRead(cgiMultipartStream *mp, void *buf, int n);
// Pushes n bytes back so that the next reads return them first, in order.
// -1 (nothing pushed) when they do not fit the ring.
int mpPutBack(cgiMultipartStream *mp, const void *bytes, int n);

// Moves one part body up to and past the next delimiter into `file`, or into
// a new NUL-terminated *text (when text is given) with its byte count in
// *length, or drops it. `first`: the delimiter has no leading CR LF.
int cgiReadUntilBoundary(cgiMultipartStream *mp, FILE *file, char **text, int *length,
                         bool first);

// One part header line; true when it had a name and a value.
bool cgiReadPartHeaderLine(cgiMultipartStream *mp, char *name, int nameSize, char *value,
                           int valueSize);

// Splits a header value into its main value and the parameters whose names
// (NULL-terminated list, compared without regard to case) are asked for;
// each value buffer holds paramSize bytes.
void cgiSplitDisposition(const char *value, char *mainValue, int mainSize,
                         const char *const *paramNames, char **paramValues, int paramSize);

// Creates a temporary file from CGI_TEMP_TEMPLATE with mode 0600 and leaves
// its device path in buffer (at least sizeof CGI_TEMP_TEMPLATE bytes).
int cgiMakeTempName(char *buffer, size_t size);

// Parses the body on cgiIn into cgiEntryList.
int cgiParseMultipart();
