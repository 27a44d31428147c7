// Small helpers of the handlers: the plate-camera check, text sections, URLs without a password.
#include "base/web_utils.h"

#include <cstring>

bool on_cgi_is_kx_lpr(int type)
{
    return type >= 11 && type <= 14;
}

int get_section_info(const char *text, const char *key, char *out, int size)
{
    if (!text || !key || !*key || !out || size < 1)
        return -1;
    const char *p = strstr(text, key);
    if (!p)
        return -1;
    p += strlen(key);
    // With "a=1?b=2" and key "a=" this yields "1". A longer value is cut so the NUL fits; size 1
    // leaves just the empty text.
    size_t n = strcspn(p, "?");
    if (n > static_cast<size_t>(size - 1))
        n = static_cast<size_t>(size - 1);
    memcpy(out, p, n);
    out[n] = '\0';
    return 0;
}

std::string url_without_password(const std::string &url)
{
    const size_t slashes = url.find("//");
    if (slashes == std::string::npos)
        return url;
    const size_t start = slashes + 2;
    const size_t at = url.rfind('@');
    if (at == std::string::npos || at < start)
        return url;
    const size_t colon = url.find(':', start);
    // A colon behind the '@', as in "u@host:554", belongs to the host part.
    if (colon == std::string::npos || colon > at)
        return url;
    return url.substr(0, colon + 1) + url.substr(at);
}
