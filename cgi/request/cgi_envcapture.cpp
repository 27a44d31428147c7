// Saving a whole request to a capture file and restoring it, so that a
// request can be replayed later: the environment, then every form entry
// with the bytes of its temporary file.
#include "request/cgi_env.h"
#include "request/cgi_form.h"
#include "request/cgi_multipart.h"
#include "sysroot.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Writes the request globals and form entries to one binary file and rebuilds them from it. The
// file is a plain sequence without field names: this version text, the texts of capture_texts, the
// content length, the host, then entries up to the end of the file. Writer and reader must
// therefore keep the same order. Restoring first releases the current request, then fills the
// globals as one step and appends entries one by one; a failure at any stage releases whatever was
// restored.
static const char capture_version[] = "CGIC2.0";
#define CAPTURE_PIECE 1024
#define CAPTURE_TEXTS 20

// The texts saved before the content length, in file order; CONTENT_TYPE
// is the media type and is kept in cgiContentTypeData.
static const char **const capture_texts[CAPTURE_TEXTS] = {
    &cgiServerSoftware, &cgiServerName, &cgiGatewayInterface, &cgiServerProtocol,
    &cgiServerPort, &cgiRequestMethod, &cgiPathInfo, &cgiPathTranslated, &cgiScriptName,
    &cgiQueryString, &cgiRemoteHost, &cgiRemoteAddr, &cgiAuthType, &cgiRemoteUser,
    &cgiRemoteIdent, &cgiContentType, &cgiAccept, &cgiUserAgent, &cgiReferrer, &cgiCookie};
// Index of &cgiContentType in the table above, counted from 0. It has to move with that entry,
// because read_globals treats this text differently from the others.
#define CAPTURE_CONTENT_TYPE 15

// ---- writing ---------------------------------------------------------------

static bool write_int(FILE *out, int32_t v)
{
    // Shifting the unsigned value puts the lowest byte first on any host, so 258 is stored as 02
    // 01 00 00.
    uint32_t u = static_cast<uint32_t>(v);
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    return fwrite(b, 1, 4, out) == 4;
}

static bool write_string(FILE *out, const char *s)
{
    // The terminator is not stored. "POST" becomes 04 00 00 00 followed by its four letters, and
    // an empty text is just four zero bytes.
    size_t n = strlen(s);
    return write_int(out, static_cast<int32_t>(n)) && fwrite(s, 1, n, out) == n;
}

// Integer 1 and the entry's file bytes, or integer 0 when it has no file
// that can be opened.
static bool write_entry_file(FILE *out, const cgiEntryRecord *e)
{
    FILE *in = e->tfileName[0] ? fopen(sysroot_path(e->tfileName).c_str(), "rb") : nullptr;
    if (!in)
        return write_int(out, 0);
    // No length is written after this flag. The reader relies on valueLength, which write_capture
    // stores just before it.
    bool ok = write_int(out, 1);
    // Exactly the part's byte count, which the reader takes back.
    long left = e->valueLength;
    char piece[CAPTURE_PIECE];
    while (ok && left > 0) {
        // A part of 2500 bytes goes through in pieces of 1024, 1024 and 452.
        size_t want = left < CAPTURE_PIECE ? static_cast<size_t>(left) : sizeof piece;
        size_t got = fread(piece, 1, want, in);
        // A file shorter than valueLength fails the capture, since the reader would otherwise take
        // the next entry's bytes for file content.
        ok = got == want && fwrite(piece, 1, got, out) == got;
        left -= static_cast<long>(got);
    }
    fclose(in);
    return ok;
}

static bool write_capture(FILE *out)
{
    if (!write_string(out, capture_version))
        return false;
    for (const char **text : capture_texts)
        if (!write_string(out, *text))
            return false;
    if (!write_int(out, cgiContentLength) || !write_string(out, cgiServerAddr))
        return false;
    // No entry count is stored; the reader goes on until the file ends, so nothing may follow the
    // entries.
    for (const cgiEntryRecord *e = cgiEntryList; e; e = e->next) {
        if (!write_string(out, e->attr) || !write_string(out, e->value) ||
            !write_string(out, e->fileName) || !write_string(out, e->contentType) ||
            !write_int(out, e->valueLength) || !write_entry_file(out, e))
            return false;
    }
    return true;
}

cgiEnvironmentResultType cgiWriteEnvironment(const char *filename)
{
    std::string path = sysroot_path(filename);
    FILE *out = fopen(path.c_str(), "wb");
    if (!out)
        return cgiEnvironmentIO;
    bool ok = write_capture(out);
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // because buffered bytes may only reach the disk here.
    ok = fclose(out) == 0 && ok;
    if (!ok) {
        // A partial capture is removed, so a failed save leaves no file that looks complete.
        unlink(path.c_str());
        return cgiEnvironmentIO;
    }
    return cgiEnvironmentSuccess;
}

// ---- reading ---------------------------------------------------------------

namespace {
// Reads the basic items of a capture, integers and length-prefixed texts, and knows the file's
// size so that a length can be checked before memory is allocated for it.
class CaptureReader {
public:
    explicit CaptureReader(FILE *in) : in_(in)
    {
        struct stat st;
        // If the size cannot be found it counts as 0, and any text that is not empty is then
        // refused.
        size_ = fstat(fileno(in), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    }

    bool at_end()
    {
        // The end shows only after a read attempt, so one byte is taken and pushed back. A read
        // error also counts as the end.
        int c = fgetc(in_);
        if (c == EOF)
            return true;
        ungetc(c, in_);
        return false;
    }

    bool read_int(int32_t *v)
    {
        unsigned char b[4];
        if (fread(b, 1, 4, in_) != 4)
            return false;
        *v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                  static_cast<uint32_t>(b[2]) << 16 |
                                  static_cast<uint32_t>(b[3]) << 24);
        return true;
    }

    // A string into a new allocation; a length beyond the file's end is a
    // read error, not an allocation of that size.
    cgiEnvironmentResultType read_string(char **out)
    {
        *out = nullptr;
        int32_t len;
        // remaining() is measured after the four length bytes. With a file of 100 bytes and the
        // position at 40, a length of 60 passes and 61 is refused.
        if (!read_int(&len) || len < 0 || len > remaining())
            return cgiEnvironmentIO;
        char *s = static_cast<char *>(malloc(static_cast<size_t>(len) + 1));
        if (!s)
            return cgiEnvironmentMemory;
        if (fread(s, 1, static_cast<size_t>(len), in_) != static_cast<size_t>(len)) {
            free(s);
            return cgiEnvironmentIO;
        }
        s[len] = '\0';
        *out = s;
        return cgiEnvironmentSuccess;
    }

    FILE *file() const { return in_; }

private:
    long long remaining() const
    {
        long pos = ftell(in_);
        return pos < 0 ? 0 : size_ - pos;
    }
    FILE *in_;
    long long size_;
};
} // namespace

// Copies `length` saved bytes into a new temporary file named in `name`.
static cgiEnvironmentResultType restore_file(FILE *in, int length, char *name, size_t size)
{
    if (cgiMakeTempName(name, size) != 0)
        return cgiEnvironmentIO;
    FILE *out = fopen(sysroot_path(name).c_str(), "wb");
    if (!out) {
        // The name is removed and emptied together, so that read_entry, which unlinks any name
        // still set, does not try again.
        unlink(sysroot_path(name).c_str());
        name[0] = '\0';
        return cgiEnvironmentIO;
    }
    cgiEnvironmentResultType r = cgiEnvironmentSuccess;
    char piece[CAPTURE_PIECE];
    for (int left = length; left > 0 && r == cgiEnvironmentSuccess;) {
        size_t want = left < CAPTURE_PIECE ? static_cast<size_t>(left) : sizeof piece;
        size_t got = fread(piece, 1, want, in);
        if (got != want)
            r = cgiEnvironmentMemory;   // the entry is cut short
        else if (fwrite(piece, 1, got, out) != got)
            r = cgiEnvironmentIO;
        left -= static_cast<int>(got);
    }
    // The file is closed in every case, but a failing close does not replace an error found
    // earlier.
    if (fclose(out) != 0 && r == cgiEnvironmentSuccess)
        r = cgiEnvironmentIO;
    return r;
}

// Reads one entry after its name; any shortfall counts as an entry cut short.
static cgiEnvironmentResultType read_entry(CaptureReader &rd, cgiEntryRecord *e)
{
    // Texts read before a failure stay in the entry, and read_entries frees them with it.
    if (rd.read_string(&e->value) != cgiEnvironmentSuccess ||
        rd.read_string(&e->fileName) != cgiEnvironmentSuccess ||
        rd.read_string(&e->contentType) != cgiEnvironmentSuccess)
        return cgiEnvironmentMemory;
    int32_t length, hasFile;
    if (!rd.read_int(&length) || !rd.read_int(&hasFile) || length < 0)
        return cgiEnvironmentMemory;
    e->valueLength = length;
    char name[sizeof CGI_TEMP_TEMPLATE] = "";
    if (hasFile == 1) {
        cgiEnvironmentResultType r = restore_file(rd.file(), length, name, sizeof name);
        if (r != cgiEnvironmentSuccess) {
            // The name is not yet stored in the entry, so cgiFreeEntry would not find this
            // half-written file; it has to be removed here.
            if (name[0])
                unlink(sysroot_path(name).c_str());
            return r;
        }
    }
    // An entry without a file gets an allocated empty string, not null, because the form functions
    // read tfileName[0] without a null test.
    e->tfileName = strdup(name);
    if (!e->tfileName) {
        if (name[0])
            unlink(sysroot_path(name).c_str());
        return cgiEnvironmentMemory;
    }
    return cgiEnvironmentSuccess;
}

static cgiEnvironmentResultType read_entries(CaptureReader &rd)
{
    // Points at the link to fill next, which keeps the saved order without a search for the last
    // entry. The list must be empty at this point.
    cgiEntryRecord **tail = &cgiEntryList;
    while (!rd.at_end()) {
        // Zeroed memory matters twice: cgiFreeEntry can take a partly filled entry, and next
        // already ends the list.
        cgiEntryRecord *e = static_cast<cgiEntryRecord *>(calloc(1, sizeof(cgiEntryRecord)));
        if (!e)
            return cgiEnvironmentMemory;
        cgiEnvironmentResultType r = rd.read_string(&e->attr) == cgiEnvironmentSuccess
                                         ? read_entry(rd, e)
                                         : cgiEnvironmentMemory;
        if (r != cgiEnvironmentSuccess) {
            // This entry is not linked yet, so it is freed here. Those already in the list are
            // left to cgiReadEnvironment.
            cgiFreeEntry(e);
            return r;
        }
        *tail = e;
        tail = &e->next;
    }
    return cgiEnvironmentSuccess;
}

// The environment part; the globals change only when all of it was read.
static cgiEnvironmentResultType read_globals(CaptureReader &rd)
{
    // Starts as null pointers, so the error path can free the whole array even when only the first
    // few texts were read.
    std::array<char *, CAPTURE_TEXTS> texts{};
    char *host = nullptr;
    int32_t length = 0;
    cgiEnvironmentResultType r = cgiEnvironmentSuccess;
    for (size_t i = 0; i < texts.size() && r == cgiEnvironmentSuccess; ++i)
        r = rd.read_string(&texts[i]);
    if (r == cgiEnvironmentSuccess && !rd.read_int(&length))
        r = cgiEnvironmentIO;
    if (r == cgiEnvironmentSuccess)
        r = rd.read_string(&host);
    if (r != cgiEnvironmentSuccess) {
        // host needs no free here: it is read last, and read_string leaves it null when it fails.
        for (char *t : texts)
            free(t);
        return r;
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i == CAPTURE_CONTENT_TYPE)
            continue;
        *capture_texts[i] = texts[i];
    }
    // The content type is copied into the static buffer, cut to 1023 characters, and the
    // allocation is freed, which keeps cgiContentType out of the pointers that cgiReleaseAll
    // frees.
    snprintf(cgiContentTypeData, sizeof cgiContentTypeData, "%s", texts[CAPTURE_CONTENT_TYPE]);
    free(texts[CAPTURE_CONTENT_TYPE]);
    cgiContentType = cgiContentTypeData;
    // The old boundary pointed into the buffer just overwritten, and the capture holds none: its
    // body is already split into entries.
    cgiMultipartBoundary = "";
    cgiContentLength = length;
    cgiServerAddr = host;
    // From here the texts belong to this process, and cgiReleaseAll has to free them.
    cgiEnvRestored = true;
    return cgiEnvironmentSuccess;
}

static cgiEnvironmentResultType read_capture(CaptureReader &rd)
{
    char *version = nullptr;
    cgiEnvironmentResultType r = rd.read_string(&version);
    if (r != cgiEnvironmentSuccess)
        return r;
    bool known = strcmp(version, capture_version) == 0;
    free(version);
    if (!known)
        return cgiEnvironmentWrongVersion;
    r = read_globals(rd);
    if (r != cgiEnvironmentSuccess)
        return r;
    return read_entries(rd);
}

cgiEnvironmentResultType cgiReadEnvironment(const char *filename)
{
    // Comes before the file is opened, so the current entries and their temporary files are gone
    // even when the capture cannot be read.
    cgiReleaseAll();
    FILE *in = fopen(sysroot_path(filename).c_str(), "rb");
    if (!in)
        return cgiEnvironmentIO;
    CaptureReader rd(in);
    cgiEnvironmentResultType r = read_capture(rd);
    fclose(in);
    // Entries restored before the failure are dropped again, and restored globals go back to the
    // shared empty string.
    if (r != cgiEnvironmentSuccess)
        cgiReleaseAll();
    return r;
}
