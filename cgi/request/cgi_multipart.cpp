// The multipart/form-data reader.
#include "request/cgi_multipart.h"

#include "request/cgi_env.h"
#include "sysroot.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Reads a multipart/form-data body from cgiIn and appends an entry to cgiEntryList for each part
// whose disposition is form-data. All input goes through mpRead, which serves given-back bytes
// first and stops at cgiContentLength; mpPutBack lets the boundary scan and the part loop look
// ahead and then rewind. The part loop relies on a fixed order: skip to the first delimiter, test
// for the closing "--", read the header lines, then read the body up to the next delimiter. A part
// with a file name is written to a temporary file, another stored part is collected in memory, and
// a failure stops the parse with the earlier entries still listed.
#define CGI_MP_FIELD_SIZE 1024

// The unsigned char parameter keeps bytes above 127 from reaching isspace as negative values,
// which it does not accept.
static bool is_space(unsigned char c)
{
    return isspace(c) != 0;
}

// Equal positions mean an empty ring, so one slot has to stay unused and at most CGI_MP_RING_SIZE
// - 1 bytes fit. Adding the size before the modulo keeps the result non-negative after readPos has
// wrapped below writePos.
static int ring_count(const cgiMultipartStream *mp)
{
    return (mp->writePos - mp->readPos + CGI_MP_RING_SIZE) % CGI_MP_RING_SIZE;
}

// Returns the number of bytes delivered, which may be less than n, or -1 when none are left; a
// request for zero or fewer bytes gives 0. Callers that need an exact count must compare against
// it.
int mpRead(cgiMultipartStream *mp, void *buf, int n)
{
    if (n <= 0)
        return 0;
    unsigned char *out = static_cast<unsigned char *>(buf);
    int got = 0;
    while (got < n && mp->readPos != mp->writePos) {
        out[got++] = mp->putback[mp->readPos];
        mp->readPos = (mp->readPos + 1) % CGI_MP_RING_SIZE;
    }
    if (got < n) {
        // The ring is empty now, so everything taken from cgiIn so far has
        // been handed out: the consumed count plus this call's bytes.
        long long taken = static_cast<long long>(mp->offset) + got;
        // The limit is needed because reading past the declared length could block on an input
        // that stays open. With a length of 100 and 95 bytes taken, a request for 10 is cut to 5.
        long long room = static_cast<long long>(cgiContentLength) - taken;
        if (room > 0) {
            size_t want = static_cast<size_t>(n - got);
            if (static_cast<long long>(want) > room)
                want = static_cast<size_t>(room);
            got += static_cast<int>(fread(out + got, 1, want, cgiIn));
        }
    }
    mp->offset += got;
    return got > 0 ? got : -1;
}

// Gives back bytes that were just read, all or none: if they don't fit, the ring is unchanged and
// -1 is returned.
int mpPutBack(cgiMultipartStream *mp, const void *bytes, int n)
{
    if (n < 0 || n > CGI_MP_RING_SIZE - 1 - ring_count(mp))
        return -1;
    // Put in front of what the ring still holds: those bytes come later in
    // the body than the ones given back now.
    const unsigned char *in = static_cast<const unsigned char *>(bytes);
    // Runs backwards because each step moves readPos one slot down. Giving back "ab" stores 'b'
    // first and 'a' before it, so the next reads return 'a' and then 'b'.
    for (int i = n - 1; i >= 0; --i) {
        mp->readPos = (mp->readPos + CGI_MP_RING_SIZE - 1) % CGI_MP_RING_SIZE;
        mp->putback[mp->readPos] = in[i];
    }
    // Returned bytes no longer count as consumed; without this, mpRead would count them twice
    // against the content length and end the body early.
    mp->offset -= n;
    return 0;
}

namespace {
// Where the bytes of one part body go: a file, a growing text, or nowhere.
class PartSink {
public:
    // A file takes precedence over text. With neither, bytes are only counted, which is how
    // preambles and skipped parts are passed over.
    PartSink(FILE *file, bool wantText) : file_(file), wantText_(wantText && !file) {}
    ~PartSink() { free(text_); }
    PartSink(const PartSink &) = delete;
    PartSink &operator=(const PartSink &) = delete;

    int put(unsigned char c)
    {
        ++length_;
        if (file_)
            return putc(c, file_) == EOF ? CGI_PARSE_IO : CGI_PARSE_SUCCESS;
        if (!wantText_)
            return CGI_PARSE_SUCCESS;
        // Grows while one slot is still free, so a byte always fits along with room for a
        // terminator: 256 bytes at first, then 512 once 255 are used.
        if (size_ - used_ <= 1) {
            size_t bigger = size_ ? size_ * 2 : 256;
            char *p = static_cast<char *>(realloc(text_, bigger));
            // On failure the old block is still held by text_, and the destructor frees it.
            if (!p)
                return CGI_PARSE_MEMORY;
            text_ = p;
            size_ = bigger;
        }
        text_[used_++] = static_cast<char>(c);
        return CGI_PARSE_SUCCESS;
    }

    // Hands over the terminated text, shrunk to its length.
    int finish(char **text, int *length)
    {
        if (length)
            *length = length_;
        if (!wantText_ || !text)
            return CGI_PARSE_SUCCESS;
        // Also covers an empty body: text_ is still null, realloc acts as malloc(1), and the
        // caller gets an empty string rather than null.
        char *p = static_cast<char *>(realloc(text_, used_ + 1));
        if (!p)
            return CGI_PARSE_MEMORY;
        p[used_] = '\0';
        // Ownership passes to the caller here; leaving the pointer set would make the destructor
        // free the text just handed out.
        text_ = nullptr;
        *text = p;
        return CGI_PARSE_SUCCESS;
    }

private:
    FILE *file_;
    bool wantText_;
    char *text_ = nullptr;
    size_t size_ = 0;
    size_t used_ = 0;
    int length_ = 0;
};
} // namespace

static int read_until_boundary(cgiMultipartStream *mp, PartSink &sink, bool first)
{
    // Later delimiters include the line break before the dashes, so that CRLF is not stored as
    // part data. The first one may stand at the very start of the body, with no line break before
    // it.
    std::string delim = first ? "--" : "\r\n--";
    delim += cgiMultipartBoundary;
    // Number of delimiter bytes matched so far. Those bytes are held back from the sink until the
    // match either completes or fails.
    size_t m = 0;
    for (;;) {
        unsigned char c;
        if (mpRead(mp, &c, 1) != 1)
            return CGI_PARSE_IO;
        if (c == static_cast<unsigned char>(delim[m])) {
            if (++m == delim.size())
                break;
            continue;
        }
        if (m == 0) {
            if (int r = sink.put(c))
                return r;
            continue;
        }
        // A partial match: its first byte is data, the rest is scanned again.
        if (int r = sink.put(static_cast<unsigned char>(delim[0])))
            return r;
        // Only the first matched byte is surely data, since a real delimiter may start inside the
        // failed match. For "\r\r\n--" the second '\r' breaks the match at m = 1: one '\r' goes to
        // the sink, the other is given back and starts the match that succeeds.
        std::string again = delim.substr(1, m - 1);
        again += static_cast<char>(c);
        if (mpPutBack(mp, again.data(), static_cast<int>(again.size())) < 0)
            return CGI_PARSE_IO;
        m = 0;
    }
    unsigned char pair[2];
    // After an ordinary delimiter this consumes the CRLF, leaving the stream at the first header
    // line of the next part.
    if (mpRead(mp, pair, 2) != 2)
        return CGI_PARSE_IO;
    if (!(pair[0] == '\r' && pair[1] == '\n') && pair[0] == '-') {
        // The closing "--": left for the part loop to see.
        if (mpPutBack(mp, pair, 2) < 0)
            return CGI_PARSE_IO;
    }
    return CGI_PARSE_SUCCESS;
}

// On success the caller owns *text and must free it. On any failure *text stays null and *length
// is 0, even though bytes may already have been written to the file.
int cgiReadUntilBoundary(cgiMultipartStream *mp, FILE *file, char **text, int *length,
                         bool first)
{
    if (text)
        *text = nullptr;
    if (length)
        *length = 0;
    PartSink sink(file, text != nullptr);
    int r = read_until_boundary(mp, sink, first);
    if (r == CGI_PARSE_SUCCESS)
        r = sink.finish(text, length);
    if (r != CGI_PARSE_SUCCESS && length)
        *length = 0;
    return r;
}

// Returns true only for a line with both a name and a value, so the blank line after the headers
// yields false and ends the caller's loop. Over-long names and values are cut to their buffers,
// but the line is still consumed to its end.
bool cgiReadPartHeaderLine(cgiMultipartStream *mp, char *name, int nameSize, char *value,
                           int valueSize)
{
    enum { IN_NAME, BEFORE_VALUE, IN_VALUE } state = IN_NAME;
    int nameLen = 0;
    int valueLen = 0;
    bool hadName = false;
    bool ended = false;
    for (;;) {
        unsigned char c;
        if (mpRead(mp, &c, 1) != 1) {
            ended = true;
            break;
        }
        if (c == '\n')
            break;
        if (c == '\r') {
            unsigned char next;
            // A lone '\r' also ends the line; the byte read after it belongs to what follows and
            // is given back.
            if (mpRead(mp, &next, 1) == 1 && next != '\n')
                mpPutBack(mp, &next, 1);
            break;
        }
        if (state == IN_NAME) {
            if (c == ':' && hadName) {
                state = BEFORE_VALUE;
            } else if (!is_space(c)) {
                hadName = true;
                if (nameLen < nameSize - 1)
                    name[nameLen++] = static_cast<char>(c);
            }
            continue;
        }
        // Every ':' of the value is dropped together with the white space
        // behind it.
        if (c == ':') {
            // Going back to this state is what drops the white space after the colon: a value of
            // "a: b" is stored as "ab".
            state = BEFORE_VALUE;
            continue;
        }
        if (state == BEFORE_VALUE && is_space(c))
            continue;
        state = IN_VALUE;
        if (valueLen < valueSize - 1)
            value[valueLen++] = static_cast<char>(c);
    }
    // A line cut off by the end of input is discarded whole, so a half-read header is not acted
    // on.
    if (ended)
        nameLen = valueLen = 0;
    if (nameSize > 0)
        name[nameLen] = '\0';
    if (valueSize > 0)
        value[valueLen] = '\0';
    return nameLen > 0 && valueLen > 0;
}

// Copies `n` bytes of `src` into `out` (size bytes), cut to fit.
static void store_cut(char *out, int size, const char *src, size_t n)
{
    // A null target is how cgiSplitDisposition skips a parameter nobody asked for while still
    // moving past its value.
    if (!out || size < 1)
        return;
    if (n > static_cast<size_t>(size - 1))
        n = static_cast<size_t>(size - 1);
    memcpy(out, src, n);
    out[n] = '\0';
}

// Reads a quoted value, or one that runs to ';'; returns what follows it.
static const char *split_value(const char *p, char *out, int size)
{
    const char *start;
    const char *end;
    if (*p == '"') {
        start = ++p;
        while (*p && *p != '"')
            ++p;
        end = p;
        // Text between the closing quote and the next ';' is ignored. Within quotes a ';' is kept,
        // so "a;b" remains one value.
        while (*p && *p != ';')
            ++p;
    } else {
        start = p;
        while (*p && *p != ';')
            ++p;
        end = p;
    }
    store_cut(out, size, start, static_cast<size_t>(end - start));
    return p;
}

// For form-data; name="a"; filename="b.txt" the main value is form-data and the two parameters go
// to the buffers matching their names. paramNames ends with a null pointer, and each paramValues
// buffer must hold at least one byte because all are emptied first.
void cgiSplitDisposition(const char *value, char *mainValue, int mainSize,
                         const char *const *paramNames, char **paramValues, int paramSize)
{
    for (int i = 0; paramNames && paramNames[i]; ++i)
        paramValues[i][0] = '\0';
    const char *p = value;
    while (is_space(static_cast<unsigned char>(*p)))
        ++p;
    p = split_value(p, mainValue, mainSize);
    while (*p == ';') {
        ++p;
        while (is_space(static_cast<unsigned char>(*p)))
            ++p;
        const char *name = p;
        while (isalnum(static_cast<unsigned char>(*p)))
            ++p;
        size_t nameLen = static_cast<size_t>(p - name);
        while (is_space(static_cast<unsigned char>(*p)))
            ++p;
        // A parameter without '=' ends the parse; values stored before it are kept.
        if (*p != '=')
            return;
        ++p;
        while (is_space(static_cast<unsigned char>(*p)))
            ++p;
        char *out = nullptr;
        for (int i = 0; paramNames && paramNames[i]; ++i) {
            // The lengths are compared first because name is not terminated at nameLen; otherwise
            // "name" would match the start of a longer word.
            if (strlen(paramNames[i]) == nameLen && strncasecmp(paramNames[i], name, nameLen) == 0) {
                out = paramValues[i];
                break;
            }
        }
        p = split_value(p, out, paramSize);
    }
}

// Creates the file and leaves it in place, closed, so the name stays reserved until the caller
// opens or unlinks it. The buffer receives the device path, not the host path, so it has to go
// through sysroot_path again before use.
int cgiMakeTempName(char *buffer, size_t size)
{
    if (!buffer || size < sizeof CGI_TEMP_TEMPLATE)
        return CGI_PARSE_IO;
    std::string host = sysroot_path(CGI_TEMP_TEMPLATE);
    // mkstemp overwrites the end of its argument, so it needs a writable, terminated copy.
    std::vector<char> name(host.begin(), host.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        return CGI_PARSE_IO;
    close(fd);
    if (chmod(name.data(), 0600) != 0) {
        unlink(name.data());
        return CGI_PARSE_IO;
    }
    // The device path: the template with the six characters mkstemp chose.
    const size_t suffix = 6;
    memcpy(buffer, CGI_TEMP_TEMPLATE, sizeof CGI_TEMP_TEMPLATE);
    memcpy(buffer + sizeof CGI_TEMP_TEMPLATE - 1 - suffix, name.data() + host.size() - suffix,
           suffix);
    return CGI_PARSE_SUCCESS;
}

namespace {
// The texts of one part while its headers are read.
struct PartHeaders {
    char disposition[CGI_MP_FIELD_SIZE];
    char fieldName[CGI_MP_FIELD_SIZE];
    char fileName[CGI_MP_FIELD_SIZE];
    char contentType[CGI_MP_FIELD_SIZE];
};
} // namespace

static void read_part_headers(cgiMultipartStream *mp, PartHeaders &h)
{
    h.disposition[0] = h.fieldName[0] = h.fileName[0] = h.contentType[0] = '\0';
    char name[CGI_MP_FIELD_SIZE];
    char value[CGI_MP_FIELD_SIZE];
    while (cgiReadPartHeaderLine(mp, name, sizeof name, value, sizeof value)) {
        if (cgiSameNoCase(name, "Content-Disposition")) {
            static const char *const params[] = {"name", "filename", nullptr};
            char *out[] = {h.fieldName, h.fileName};
            cgiSplitDisposition(value, h.disposition, sizeof h.disposition, params, out,
                                CGI_MP_FIELD_SIZE);
        } else if (cgiSameNoCase(name, "Content-Type")) {
            cgiSplitDisposition(value, h.contentType, sizeof h.contentType, nullptr, nullptr, 0);
        }
    }
}

// Builds the entry of one read part and appends it to the list; takes `text`.
static int add_entry(const PartHeaders &h, char *text, int length, const char *tempName)
{
    // Zeroed memory leaves next null, so the new entry correctly ends the list.
    cgiEntryRecord *e = static_cast<cgiEntryRecord *>(calloc(1, sizeof(cgiEntryRecord)));
    if (!e) {
        free(text);
        return CGI_PARSE_MEMORY;
    }
    e->attr = strdup(h.fieldName);
    e->value = text ? text : strdup("");
    e->valueLength = length;
    e->fileName = strdup(h.fileName);
    e->contentType = strdup(h.contentType);
    e->tfileName = strdup(tempName);
    if (!e->attr || !e->value || !e->fileName || !e->contentType || !e->tfileName) {
        cgiFreeEntry(e);
        return CGI_PARSE_MEMORY;
    }
    // Walking the address of each link lets an empty list and a filled one be handled alike, and
    // appending keeps the entries in body order.
    cgiEntryRecord **tail = &cgiEntryList;
    while (*tail)
        tail = &(*tail)->next;
    *tail = e;
    return CGI_PARSE_SUCCESS;
}

// Reads one stored part body into a temporary file or a text and lists it.
static int read_part(cgiMultipartStream *mp, const PartHeaders &h)
{
    char tempName[sizeof CGI_TEMP_TEMPLATE] = "";
    FILE *file = nullptr;
    // Without a file name, or with an empty one, the part is kept as text and tempName stays
    // empty, which later means there is no file to remove.
    if (h.fileName[0]) {
        if (cgiMakeTempName(tempName, sizeof tempName) != CGI_PARSE_SUCCESS)
            return CGI_PARSE_IO;
        file = fopen(sysroot_path(tempName).c_str(), "r+b");
        if (!file) {
            unlink(sysroot_path(tempName).c_str());
            return CGI_PARSE_IO;
        }
    }
    char *text = nullptr;
    int length = 0;
    int r = cgiReadUntilBoundary(mp, file, file ? nullptr : &text, &length, false);
    // Buffered data may fail to reach the disk only at the close, so a failed fclose counts as a
    // failed read; an earlier error code is kept.
    if (file && fclose(file) != 0 && r == CGI_PARSE_SUCCESS)
        r = CGI_PARSE_IO;
    if (r == CGI_PARSE_SUCCESS)
        r = add_entry(h, text, length, tempName);
    else
        free(text);
    // No listed entry refers to the file after a failure, so it is removed here. On success it
    // remains, named by the entry's tfileName.
    if (r != CGI_PARSE_SUCCESS && tempName[0])
        unlink(sysroot_path(tempName).c_str());
    return r;
}

int cgiParseMultipart()
{
    cgiMultipartStream mp;
    // Zero positions mean an empty ring, and a zero offset means nothing has been consumed yet.
    memset(&mp, 0, sizeof mp);
    if (cgiContentLength == 0)
        return CGI_PARSE_SUCCESS;
    int r = cgiReadUntilBoundary(&mp, nullptr, nullptr, nullptr, true);
    if (r == CGI_PARSE_IO)
        return CGI_PARSE_SUCCESS;   // no delimiter at all: no entries
    if (r != CGI_PARSE_SUCCESS)
        return r;
    for (;;) {
        unsigned char two[2];
        // Running out of input right after a delimiter ends the list normally, just as the closing
        // "--" does.
        if (mpRead(&mp, two, 2) != 2 || (two[0] == '-' && two[1] == '-'))
            return CGI_PARSE_SUCCESS;
        // These two bytes begin the next part's headers, or are its blank line, so the header
        // reader must see them again.
        if (mpPutBack(&mp, two, 2) < 0)
            return CGI_PARSE_IO;
        PartHeaders h;
        read_part_headers(&mp, h);
        if (!cgiSameNoCase(h.disposition, "form-data")) {
            // Not stored; its body is passed over, so that nothing in it is
            // taken for the headers of a part.
            r = cgiReadUntilBoundary(&mp, nullptr, nullptr, nullptr, false);
        } else {
            r = read_part(&mp, h);
        }
        if (r != CGI_PARSE_SUCCESS)
            return r;
    }
}
