// What the playback pages share: the channel rights of the session's
// account, time texts and the current session.
#include "playback.h"

#include "access/access.h"
#include "request/cgi_reply.h"

#include <cstring>

playback_session g_playback_session;

bool playback_channel_allowed(web_access right, int channel)
{
    if (cgi_session_is_admin())
        return true;
    const user *account = cgi_session_account();
    if (account && channel >= 0 && channel < 64) {
        const char *text = right == WEB_RIGHT_LIVE_VIEW ? account->remoteliveview
                                                        : account->remoteplayback;
        const size_t size = sizeof account->remoteliveview;
        if (static_cast<size_t>(channel) < strnlen(text, size) && text[channel] == '1')
            return true;
    }
    CGI_LOG("refused: the account lacks channel %d", channel);
    return false;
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
