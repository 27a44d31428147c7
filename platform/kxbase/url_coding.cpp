// URL coding of texts, both ways.
#include "kxbase.h"

#include <cstring>

// Encodes into a caller's buffer and decodes in place, in one pass each. Encoding asks this test
// how much room a byte needs; decoding relies on hex_digit to recognise an escape.
static bool unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

int get_url_encode(const char *src, char *dst, int size)
{
    static const char hex[] = "0123456789ABCDEF";
    if (!src || !dst || size < 1)
        return -1;
    int n = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(src); *p; ++p) {
        int need = unreserved(*p) ? 1 : 3;
        // One byte is kept for the terminator, and an escape goes in whole or not at all: "a b"
        // with size 5 leaves "a%20" and returns -1.
        if (n + need > size - 1) {
            dst[n] = '\0';
            return -1;
        }
        if (need == 1) {
            dst[n++] = static_cast<char>(*p);
        } else {
            dst[n++] = '%';
            dst[n++] = hex[*p >> 4];
            dst[n++] = hex[*p & 15];
        }
    }
    dst[n] = '\0';
    return n;
}

int get_url_decode(char *text)
{
    if (!text)
        return -1;
    char *out = text;
    for (const char *p = text; *p;) {
        int hi, lo;
        // The tests run left to right, so a '%' at the end of the text stops at the terminator and
        // p[2] is not read.
        if (p[0] == '%' && (hi = hex_digit(p[1])) >= 0 && (lo = hex_digit(p[2])) >= 0) {
            *out++ = static_cast<char>(hi * 16 + lo);
            // Skipping the whole escape means its result is not decoded again: "%2541" becomes
            // "%41".
            p += 3;
        } else {
            *out++ = *p++;
        }
    }
    *out = '\0';
    // "%00" puts a zero byte inside the text, so this length can exceed what strlen gives.
    return static_cast<int>(out - text);
}
