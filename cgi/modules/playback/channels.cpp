// What the playback pages share: decimal bodies, time texts and the
// current session.
#include "playback.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

playback_session g_playback_session;

bool playback_body_number(const char *body, int *value)
{
    if (!body || !value || !*body)
        return false;
    const char *p = body;
    if (*p == '-' || *p == '+')
        ++p;
    if (*p < '0' || *p > '9')
        return false;
    char *end = nullptr;
    errno = 0;
    const long n = strtol(body, &end, 10);
    // The request core keeps a body's final newline.
    if (*end == '\n')
        ++end;
    if (*end != '\0' || errno == ERANGE || n < INT_MIN || n > INT_MAX)
        return false;
    *value = static_cast<int>(n);
    return true;
}

bool playback_parse_time(const char *text, time_t *out)
{
    if (!text || !out)
        return false;
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    if (!strptime(text, "%Y-%m-%d %H:%M:%S", &tm))
        return false;
    tm.tm_isdst = -1;
    *out = mktime(&tm);
    return true;
}

std::string playback_time_text(time_t t)
{
    struct tm tm;
    char text[32] = "";
    if (localtime_r(&t, &tm))
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}
