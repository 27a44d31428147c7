// Hex coding of bytes, both ways.
#include "kxbase.h"

#include <cstring>

// Each byte becomes two lower-case digits, high half first, and decoding reads either case back
// through hex_digit, whose -1 sets a bad character apart from the value 0.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string hex_encode(const unsigned char *data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        s.push_back(digits[data[i] >> 4]);
        s.push_back(digits[data[i] & 0x0f]);
    }
    return s;
}

bool hex_decode(const char *text, std::vector<unsigned char> &out)
{
    out.clear();
    size_t len = strlen(text);
    if (len % 2 != 0)
        return false;
    for (size_t i = 0; i < len; i += 2) {
        int hi = hex_digit(text[i]);
        int lo = hex_digit(text[i + 1]);
        // Bytes decoded before a bad pair stay in out, so only the result tells success.
        if (hi < 0 || lo < 0)
            return false;
        // For "2f" this is 2 << 4 | 15 = 47.
        out.push_back(static_cast<unsigned char>(hi << 4 | lo));
    }
    return true;
}
