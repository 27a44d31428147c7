// Form fields, cookies, header lines and escapes.
#include "request/cgi_form.h"

#include "request/cgi_env.h"
#include "sysroot.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// ---- form entries ----------------------------------------------------------

static cgiEntryRecord *find_from(cgiEntryRecord *e, const char *name)
{
    // Names are compared exactly, including case, and the first match in arrival order wins.
    for (; e; e = e->next)
        if (strcmp(e->attr, name) == 0)
            return e;
    return nullptr;
}

static cgiEntryRecord *find_first(const char *name)
{
    return find_from(cgiEntryList, name);
}

static cgiEntryRecord *find_next(cgiEntryRecord *last, const char *name)
{
    // Starts behind the last match, so repeated calls walk through the fields that share a name.
    return find_from(last->next, name);
}

// Each run of CR and LF becomes as many LFs as the larger of its two counts,
// or nothing when line breaks are not wanted.
static std::string normalise_newlines(const char *value, bool keep)
{
    std::string out;
    const char *p = value;
    while (*p) {
        if (*p != '\r' && *p != '\n') {
            out += *p++;
            continue;
        }
        // Counting both characters treats the usual line ends alike: "\r\n\r\n" has two of each
        // and gives two line feeds, and so does "\n\n". Without keep, "a\r\nb" becomes "ab".
        size_t cr = 0, lf = 0;
        for (; *p == '\r' || *p == '\n'; ++p)
            (*p == '\r' ? cr : lf)++;
        if (keep)
            out.append(cr > lf ? cr : lf, '\n');
    }
    return out;
}

// Copies `text` into `result` (size bytes): 1 when cut, 3 when nothing was
// copied, else 0.
static cgiFormResultType copy_result(const std::string &text, char *result, int size)
{
    // There is no room even for a terminator, so nothing is written and only the result code tells
    // whether text was lost.
    if (size < 1)
        return text.empty() ? cgiFormEmpty : cgiFormTruncated;
    size_t room = static_cast<size_t>(size - 1);
    size_t n = text.size() < room ? text.size() : room;
    memcpy(result, text.data(), n);
    result[n] = '\0';
    // Tested before the empty case: with size 1 and the text "a" nothing is copied, yet the result
    // is truncated, not empty. With size 4, "hello" gives "hel" and truncated.
    if (text.size() > room)
        return cgiFormTruncated;
    return n == 0 ? cgiFormEmpty : cgiFormSuccess;
}

static void empty_buffer(char *result, int size)
{
    // Lets a caller that ignores the result code still find a terminated string.
    if (result && size > 0)
        result[0] = '\0';
}

static cgiFormResultType form_string(const char *name, char *result, int size, bool newlines)
{
    cgiEntryRecord *e = find_first(name);
    if (!e) {
        empty_buffer(result, size);
        return cgiFormNotFound;
    }
    // The size limit applies to the normalised text, so a value whose line breaks shrink may fit
    // although its raw form would not.
    return copy_result(normalise_newlines(e->value, newlines), result, size);
}

cgiFormResultType cgiFormString(const char *name, char *result, int size)
{
    return form_string(name, result, size, true);
}

cgiFormResultType cgiFormStringNoNewlines(const char *name, char *result, int size)
{
    return form_string(name, result, size, false);
}

cgiFormResultType cgiFormStringSpaceNeeded(const char *name, int *length)
{
    cgiEntryRecord *e = find_first(name);
    // An absent field still needs one byte, for the terminator of an empty string.
    if (!e) {
        *length = 1;
        return cgiFormNotFound;
    }
    *length = static_cast<int>(strlen(e->value)) + 1;
    // The length is that of the raw value. Normalising never makes a text longer, so a buffer of
    // this size also holds what cgiFormString returns.
    return cgiFormSuccess;
}

void cgiStringArrayFree(char **stringArray)
{
    if (!stringArray)
        return;
    // The first null ends the walk, so the array must be null-terminated and its strings must come
    // from malloc or strdup.
    for (char **p = stringArray; *p; ++p)
        free(*p);
    free(stringArray);
}

// A NULL-terminated array of copies of `texts`; NULL when memory runs out.
static char **make_string_array(const std::vector<std::string> &texts)
{
    // The extra zeroed slot is the terminator. The other slots are zero too, so if strdup fails
    // partway, cgiStringArrayFree stops at the first unfilled one.
    char **array = static_cast<char **>(calloc(texts.size() + 1, sizeof(char *)));
    if (!array)
        return nullptr;
    for (size_t i = 0; i < texts.size(); ++i) {
        array[i] = strdup(texts[i].c_str());
        if (!array[i]) {
            cgiStringArrayFree(array);
            return nullptr;
        }
    }
    return array;
}

cgiFormResultType cgiFormStringMultiple(const char *name, char ***result)
{
    std::vector<std::string> values;
    for (cgiEntryRecord *e = find_first(name); e; e = find_next(e, name))
        values.push_back(normalise_newlines(e->value, true));
    *result = make_string_array(values);
    if (!*result)
        return cgiFormMemory;
    // When nothing matched, the caller still receives an array holding only the terminator and has
    // to free it.
    return values.empty() ? cgiFormNotFound : cgiFormSuccess;
}

static bool is_number_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of a numeric field after its leading blanks, or the result code
// that replaces the number by the default.
static cgiFormResultType number_text(const char *name, bool dotStarts, const char **text)
{
    cgiEntryRecord *e = find_first(name);
    if (!e)
        return cgiFormNotFound;
    // Only a value of no characters counts as empty. One made of blanks goes on, finds no digit or
    // sign, and ends as a bad type.
    if (!e->value[0])
        return cgiFormEmpty;
    const char *p = e->value;
    while (is_number_blank(*p))
        ++p;
    // Only the first character is examined, and conversion stops at the first one that does not
    // fit: "12abc" is read as 12. The cast is needed because isdigit is undefined for negative
    // char values.
    bool starts = isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+' ||
                  (dotStarts && *p == '.');
    if (!starts)
        return cgiFormBadType;
    *text = p;
    return cgiFormSuccess;
}

cgiFormResultType cgiFormInteger(const char *name, int *result, int defaultV)
{
    // A leading dot is not accepted here, so ".5" is a bad type for an integer but 0.5 for
    // cgiFormDouble.
    const char *text = nullptr;
    cgiFormResultType r = number_text(name, false, &text);
    if (r != cgiFormSuccess) {
        *result = defaultV;
        return r;
    }
    // Held to the int range without an error: "99999999999" gives INT_MAX and still reports
    // success.
    long v = strtol(text, nullptr, 10);
    *result = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    return cgiFormSuccess;
}

cgiFormResultType cgiFormIntegerBounded(const char *name, int *result, int min, int max,
                                        int defaultV)
{
    cgiFormResultType r = cgiFormInteger(name, result, defaultV);
    // The default is returned as given and is not held to min and max.
    if (r != cgiFormSuccess)
        return r;
    // With bounds 1 to 10, a value of 0 becomes 1 and 25 becomes 10. The constrained result is the
    // caller's only sign that the number was changed.
    if (*result < min) {
        *result = min;
        return cgiFormConstrained;
    }
    if (*result > max) {
        *result = max;
        return cgiFormConstrained;
    }
    return cgiFormSuccess;
}

cgiFormResultType cgiFormDouble(const char *name, double *result, double defaultV)
{
    const char *text = nullptr;
    cgiFormResultType r = number_text(name, true, &text);
    if (r != cgiFormSuccess) {
        *result = defaultV;
        return r;
    }
    *result = strtod(text, nullptr);
    return cgiFormSuccess;
}

cgiFormResultType cgiFormDoubleBounded(const char *name, double *result, double min,
                                       double max, double defaultV)
{
    cgiFormResultType r = cgiFormDouble(name, result, defaultV);
    // As with integers, the bounds apply only to a number that was sent, not to the default.
    if (r != cgiFormSuccess)
        return r;
    if (*result < min) {
        *result = min;
        return cgiFormConstrained;
    }
    if (*result > max) {
        *result = max;
        return cgiFormConstrained;
    }
    return cgiFormSuccess;
}

static int choice_index(const char *value, const char *const *choicesText, int choicesTotal)
{
    // The match is exact, and if a text occurs twice among the choices the lower index is
    // returned.
    for (int i = 0; i < choicesTotal; ++i)
        if (strcmp(choicesText[i], value) == 0)
            return i;
    return -1;
}

cgiFormResultType cgiFormSelectSingle(const char *name, const char *const *choicesText,
                                      int choicesTotal, int *result, int defaultV)
{
    cgiEntryRecord *e = find_first(name);
    if (!e) {
        *result = defaultV;
        return cgiFormNotFound;
    }
    int i = choice_index(e->value, choicesText, choicesTotal);
    // The value was sent but is not among the choices. The result code separates this from an
    // absent field, although both give the default.
    if (i < 0) {
        *result = defaultV;
        return cgiFormNoSuchChoice;
    }
    *result = i;
    return cgiFormSuccess;
}

cgiFormResultType cgiFormRadio(const char *name, const char *const *choicesText,
                               int choicesTotal, int *result, int defaultV)
{
    return cgiFormSelectSingle(name, choicesText, choicesTotal, result, defaultV);
}

cgiFormResultType cgiFormSelectMultiple(const char *name, const char *const *choicesText,
                                        int choicesTotal, int *result, int *invalid)
{
    // result must have room for choicesTotal numbers. It is cleared first, because the loop below
    // only ever sets ones.
    for (int i = 0; i < choicesTotal; ++i)
        result[i] = 0;
    int bad = 0;
    bool hit = false;
    // With choices "a", "b", "c" and the values "c", "x", "a" sent, result becomes 1, 0, 1 and bad
    // ends at 1.
    for (cgiEntryRecord *e = find_first(name); e; e = find_next(e, name)) {
        int i = choice_index(e->value, choicesText, choicesTotal);
        if (i < 0) {
            ++bad;
        } else {
            result[i] = 1;
            hit = true;
        }
    }
    if (invalid)
        *invalid = bad;
    // Values that match no choice do not count as a hit, so a field sent only with unknown values
    // is reported as not found. The count in invalid tells the two cases apart.
    return hit ? cgiFormSuccess : cgiFormNotFound;
}

cgiFormResultType cgiFormCheckboxMultiple(const char *name, const char *const *choicesText,
                                          int choicesTotal, int *result, int *invalid)
{
    return cgiFormSelectMultiple(name, choicesText, choicesTotal, result, invalid);
}

cgiFormResultType cgiFormCheckboxSingle(const char *name)
{
    // Presence alone decides; the value is not looked at.
    return find_first(name) ? cgiFormSuccess : cgiFormNotFound;
}

// A text of a file field: the field's text, or `missing` when it is empty.
static cgiFormResultType file_text(const char *name, char *cgiEntryRecord::*field,
                                   cgiFormResultType missing, char *result, int size)
{
    cgiEntryRecord *e = find_first(name);
    if (!e) {
        empty_buffer(result, size);
        return cgiFormNotFound;
    }
    // The pointer to member lets the file name and the content type share this code, with missing
    // as the result that sets them apart.
    const char *text = e->*field;
    if (!text[0]) {
        empty_buffer(result, size);
        return missing;
    }
    cgiFormResultType r = copy_result(text, result, size);
    // Empty text has been dealt with above, so the only result worth keeping apart is truncation.
    return r == cgiFormTruncated ? r : cgiFormSuccess;
}

cgiFormResultType cgiFormFileName(const char *name, char *result, int size)
{
    return file_text(name, &cgiEntryRecord::fileName, cgiFormNoFileName, result, size);
}

cgiFormResultType cgiFormFileContentType(const char *name, char *result, int size)
{
    return file_text(name, &cgiEntryRecord::contentType, cgiFormNoContentType, result, size);
}

cgiFormResultType cgiFormFileSize(const char *name, int *sizeP)
{
    cgiEntryRecord *e = find_first(name);
    // Set before any test, so the size is 0 on the error returns.
    if (sizeP)
        *sizeP = 0;
    if (!e)
        return cgiFormNotFound;
    // A plain field is known by its empty temporary file name, not by an empty client file name.
    if (!e->tfileName[0])
        return cgiFormNotAFile;
    if (sizeP)
        *sizeP = e->valueLength;
    return cgiFormSuccess;
}

cgiFormResultType cgiFormFileOpen(const char *name, cgiFilePtr *cfpp)
{
    *cfpp = nullptr;
    cgiEntryRecord *e = find_first(name);
    if (!e)
        return cgiFormNotFound;
    if (!e->tfileName[0])
        return cgiFormNotAFile;
    FILE *in = fopen(sysroot_path(e->tfileName).c_str(), "rb");
    if (!in)
        return cgiFormIO;
    cgiFilePtr cfp = static_cast<cgiFilePtr>(malloc(sizeof(cgiFileRecord)));
    if (!cfp) {
        // The stream has no owner until the handle exists, so it is closed here when the handle
        // cannot be allocated.
        fclose(in);
        return cgiFormMemory;
    }
    // The handle has its own stream and read position, so one field can be opened several times.
    // cgiFormFileClose has to release it.
    cfp->in = in;
    *cfpp = cfp;
    return cgiFormSuccess;
}

cgiFormResultType cgiFormFileRead(cgiFilePtr cfp, char *buffer, int bufferSize, int *gotP)
{
    if (gotP)
        *gotP = 0;
    if (!cfp)
        return cgiFormNoHandle;
    // fread would return 0 for an empty request anyway; the test keeps a negative size from
    // turning into a huge unsigned one.
    size_t got = bufferSize > 0 ? fread(buffer, 1, static_cast<size_t>(bufferSize), cfp->in) : 0;
    // A read error also ends up here and looks like the end of the file.
    if (got == 0)
        return cgiFormEOF;
    if (gotP)
        *gotP = static_cast<int>(got);
    return cgiFormSuccess;
}

cgiFormResultType cgiFormFileClose(cgiFilePtr cfp)
{
    if (!cfp)
        return cgiFormNoHandle;
    fclose(cfp->in);
    free(cfp);
    return cgiFormSuccess;
}

cgiFormResultType cgiFormEntries(char ***result)
{
    std::vector<std::string> names;
    for (cgiEntryRecord *e = cgiEntryList; e; e = e->next) {
        bool seen = false;
        // A name is kept at its first appearance, so the fields "a", "b", "a" give "a", "b". A
        // request without fields gives an array with only the terminator, and success.
        for (const std::string &n : names)
            seen = seen || n == e->attr;
        if (!seen)
            names.push_back(e->attr);
    }
    *result = make_string_array(names);
    return *result ? cgiFormSuccess : cgiFormMemory;
}

// ---- cookies ---------------------------------------------------------------

// Calls `item(begin, end)` for each ';'-separated item of HTTP_COOKIE, the
// white space after each ';' skipped; stops when it returns true.
template <typename Item>
static void each_cookie(Item item)
{
    const char *p = cgiCookie;
    for (;;) {
        const char *end = strchr(p, ';');
        if (!end)
            end = p + strlen(p);
        // The item is handed over before the end is tested, so the last one, which has no
        // semicolon after it, is seen as well. An empty cookie header leads to one call with an
        // empty range.
        if (item(p, end) || !*end)
            return;
        p = end + 1;
        while (*p == ' ' || *p == '\t')
            ++p;
    }
}

cgiFormResultType cgiCookieString(const char *name, char *result, int size)
{
    size_t nameLen = strlen(name);
    cgiFormResultType r = cgiFormNotFound;
    each_cookie([&](const char *begin, const char *end) {
        // The length test comes first and keeps begin[nameLen] inside the item. For the name "id",
        // the item "id=7" matches, "id" is too short, and "idx=7" fails because its third
        // character is not '='.
        if (static_cast<size_t>(end - begin) <= nameLen || strncmp(begin, name, nameLen) != 0 ||
            begin[nameLen] != '=')
            return false;
        // For "id=" both pointers are equal and the value is empty. That counts as found: the
        // empty result of copy_result becomes success below.
        std::string value(begin + nameLen + 1, end);
        r = copy_result(value, result, size) == cgiFormTruncated ? cgiFormTruncated
                                                                 : cgiFormSuccess;
        // Ends the walk, so the first cookie of that name wins.
        return true;
    });
    if (r == cgiFormNotFound)
        empty_buffer(result, size);
    return r;
}

cgiFormResultType cgiCookieInteger(const char *name, int *result, int defaultV)
{
    char text[256];
    cgiFormResultType r = cgiCookieString(name, text, sizeof text);
    // A truncated text is refused too, so a value of more than 255 characters gives the default
    // and not the number at its start.
    if (r != cgiFormSuccess) {
        *result = defaultV;
        return r;
    }
    long v = strtol(text, nullptr, 10);
    *result = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    return r;
}

cgiFormResultType cgiCookies(char ***result)
{
    std::vector<std::string> names;
    each_cookie([&](const char *begin, const char *end) {
        // An item without '=' is taken whole as a name. The search is bounded by the item's length
        // because the item is not terminated.
        const char *eq = static_cast<const char *>(memchr(begin, '=', static_cast<size_t>(end - begin)));
        std::string n(begin, eq ? eq : end);
        if (!n.empty())
            names.push_back(n);
        // Returning false keeps the walk going to the last item. Names that occur twice are listed
        // twice.
        return false;
    });
    *result = make_string_array(names);
    return *result ? cgiFormSuccess : cgiFormMemory;
}

// ---- header lines ----------------------------------------------------------

void cgiCookieExpiry(time_t when, char *out, size_t size)
{
    // Fixed English names, as a cookie date must not follow the locale.
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    struct tm gmt;
    // The conversion fails for a time whose year does not fit, and the date is then left empty.
    if (!gmtime_r(&when, &gmt)) {
        if (size > 0)
            out[0] = '\0';
        return;
    }
    // The time 0 gives "Thu, 01-Jan-1970 00:00:00 GMT".
    snprintf(out, size, "%s, %02d-%s-%04d %02d:%02d:%02d GMT", days[gmt.tm_wday], gmt.tm_mday,
             months[gmt.tm_mon], gmt.tm_year + 1900, gmt.tm_hour, gmt.tm_min, gmt.tm_sec);
}

void cgiHeaderCookieSetString(const char *name, const char *value, int secondsToLive,
                              const char *path, const char *domain)
{
    char expires[64];
    // The lifetime is counted from now. A negative one gives a date in the past, which makes the
    // browser drop the cookie. This line ends with a single line break, so cookies must be written
    // before the functions below that close the header.
    cgiCookieExpiry(time(nullptr) + secondsToLive, expires, sizeof expires);
    // An empty domain attribute is malformed: without a domain the cookie
    // belongs to the host that sent it.
    if (!domain || domain[0] == '\0')
        fprintf(cgiOut, "Set-Cookie: %s=%s; expires=%s; path=%s\r\n", name, value, expires, path);
    else
        fprintf(cgiOut, "Set-Cookie: %s=%s; domain=%s; expires=%s; path=%s\r\n", name, value,
                domain, expires, path);
}

void cgiHeaderCookieSetInteger(const char *name, int value, int secondsToLive,
                               const char *path, const char *domain)
{
    // The longest int, -2147483648, takes 11 characters and a terminator.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    cgiHeaderCookieSetString(name, text, secondsToLive, path, domain);
}

void cgiHeaderLocation(const char *redirectUrl)
{
    // The second line break is the blank line that ends the header block, as in the status and
    // content type functions below. One response can use only one of the three, after its cookies.
    fprintf(cgiOut, "Location: %s\r\n\r\n", redirectUrl);
}

void cgiHeaderStatus(int status, const char *statusMessage)
{
    fprintf(cgiOut, "Status: %d %s\r\n\r\n", status, statusMessage);
}

void cgiHeaderContentType(const char *mimeType)
{
    fprintf(cgiOut, "Content-type: %s\r\n\r\n", mimeType);
}

// ---- escapes ---------------------------------------------------------------

static cgiFormResultType escape_data(const char *data, int len, bool value)
{
    // The length alone ends the loop, so a NUL inside the data is written like any other
    // character.
    for (int i = 0; i < len; ++i) {
        const char *entity = nullptr;
        char c = data[i];
        // The two modes replace different characters. In text mode "a<b" is written as "a&lt;b"
        // and a double quote passes unchanged; in value mode only the double quote is replaced.
        if (value) {
            if (c == '"')
                entity = "&#34;";
        } else if (c == '<') {
            entity = "&lt;";
        } else if (c == '&') {
            entity = "&amp;";
        } else if (c == '>') {
            entity = "&gt;";
        }
        // putc returns the byte as an unsigned value, so a 0xFF in the data comes back as 255 and
        // is not mistaken for EOF.
        int r = entity ? fputs(entity, cgiOut) : putc(c, cgiOut);
        if (r == EOF)
            return cgiFormIO;
    }
    return cgiFormSuccess;
}

cgiFormResultType cgiHtmlEscapeData(const char *data, int len)
{
    return escape_data(data, len, false);
}

cgiFormResultType cgiHtmlEscape(const char *s)
{
    return escape_data(s, static_cast<int>(strlen(s)), false);
}

cgiFormResultType cgiValueEscapeData(const char *data, int len)
{
    return escape_data(data, len, true);
}

cgiFormResultType cgiValueEscape(const char *s)
{
    return escape_data(s, static_cast<int>(strlen(s)), true);
}
