// What the playback pages share: time texts, the current session and the
// status answer.
#include "playback.h"

#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"

#include <cstring>

playback_session g_playback_session;

// Text after the seconds is accepted, because strptime's end pointer is only tested for null.
bool playback_parse_time(const char *text, time_t *out)
{
    if (!text || !out)
        return false;
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    if (!strptime(text, "%Y-%m-%d %H:%M:%S", &tm))
        return false;
    // With -1, mktime works out itself whether daylight saving applies at that local time; the
    // zero left by memset would claim standard time.
    tm.tm_isdst = -1;
    *out = mktime(&tm);
    return true;
}

std::string playback_time_text(time_t t)
{
    struct tm tm;
    char text[32] = "";
    // A time that localtime_r cannot break down gives an empty text.
    if (localtime_r(&t, &tm))
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

void playback_reply_status(const char *status)
{
    JsonPtr page(json_object_new_object());
    cgi_json_add_text(page.get(), "status", status);
    reply_json(page.get());
}
