// Recording search and playback sessions: every search finds three
// sections of the asked channel and opens a search session; playback
// sessions open and report their stream address and play time: where the
// session started plus the time since it was opened, less the time it was
// paused. The controls are notifications without an answer; the transcoding
// state is kept by the daemon's table (keep.h).
#include "daemon_defaults.h"
#include "playback_records.h"
#include "req_codes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>

#define FIRST_SEARCH_SID 1
#define FIRST_PLAYBACK_SID 100

// The channel of each search session, for its next pages.
static std::map<int32_t, int32_t> g_search_channels;
static int32_t g_next_search_sid = FIRST_SEARCH_SID;
static int32_t g_next_playback_sid = FIRST_PLAYBACK_SID;

namespace {
using Clock = std::chrono::steady_clock;

// An open playback session's clock.
struct PlaySession {
    time_t start;              // the recording time it opened at
    Clock::time_point opened;
    Clock::duration paused_for{};
    bool paused = false;
    Clock::time_point paused_at{};
};
} // namespace

static std::map<int32_t, PlaySession> g_play_sessions;

// A session opened at `start`, or at the current time when that is none.
static void open_session(int32_t sid, time_t start)
{
    g_play_sessions[sid] = PlaySession{start > 0 ? start : time(nullptr), Clock::now()};
}

// The recording time a session has reached; the current time for a session
// that is not open.
static time_t session_play_time(int32_t sid)
{
    const auto it = g_play_sessions.find(sid);
    if (it == g_play_sessions.end())
        return time(nullptr);
    const PlaySession &s = it->second;
    const Clock::time_point now = s.paused ? s.paused_at : Clock::now();
    return s.start + std::chrono::duration_cast<std::chrono::seconds>(now - s.opened - s.paused_for).count();
}

static void pause_session(int32_t sid)
{
    const auto it = g_play_sessions.find(sid);
    if (it == g_play_sessions.end() || it->second.paused)
        return;
    it->second.paused = true;
    it->second.paused_at = Clock::now();
}

static void resume_session(int32_t sid)
{
    const auto it = g_play_sessions.find(sid);
    if (it == g_play_sessions.end() || !it->second.paused)
        return;
    it->second.paused = false;
    it->second.paused_for += Clock::now() - it->second.paused_at;
}

// Three sections of `channel` on the day of `start` (its first ten
// characters "YYYY-MM-DD"; today when it holds no date).
static void put_sections(std::vector<daemon_frame> &replies, const daemon_request &req, int32_t channel,
                         int32_t sid, const char *start)
{
    char day[11];
    if (strlen(start) >= 10) {
        memcpy(day, start, 10);
        day[10] = '\0';
    } else {
        const time_t now = time(nullptr);
        struct tm tm;
        localtime_r(&now, &tm);
        strftime(day, sizeof day, "%Y-%m-%d", &tm);
    }
    const struct {
        int from, to, type, lock;
    } spans[] = {{1, 2, 1, 0}, {8, 9, 2, 1}, {20, 22, 1, 0}};
    record_section_reply sections[3];
    memset(sections, 0, sizeof sections);
    for (size_t i = 0; i < 3; ++i) {
        record_section_reply &s = sections[i];
        s.camId = channel;
        s.sid = sid;
        s.lock = spans[i].lock;
        s.recordType = spans[i].type;
        snprintf(s.startTime, sizeof s.startTime, "%s %02d:00:00", day, spans[i].from);
        snprintf(s.endTime, sizeof s.endTime, "%s %02d:00:00", day, spans[i].to);
    }
    daemon_put(replies, req, sections);
}

static void on_search(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    search_record_req search;
    if (!daemon_request_read(req, &search))
        return;
    int32_t channel = 0;
    for (int32_t i = 0; i < 64; ++i)
        if (search.chnMask[i] == '1')
            channel = i;
    search.startTime[sizeof search.startTime - 1] = '\0';
    const int32_t sid = g_next_search_sid++;
    g_search_channels[sid] = channel;
    put_sections(replies, req, channel, sid, search.startTime);
}

static void on_search_page(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    search_record_page_req page;
    if (!daemon_request_read(req, &page))
        return;
    const auto it = g_search_channels.find(page.sid);
    put_sections(replies, req, it == g_search_channels.end() ? 0 : it->second, page.sid, "");
}

// The local time of a "YYYY-MM-DD hh:mm:ss" text; 0 for another text.
static time_t local_time_of(const char *text)
{
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    if (!strptime(text, "%Y-%m-%d %H:%M:%S", &tm))
        return 0;
    tm.tm_isdst = -1;
    return mktime(&tm);
}

static void on_open(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    playback_open_req open;
    const bool taken = daemon_request_read(req, &open);
    if (taken) {
        open.playTime[sizeof open.playTime - 1] = '\0';
        open_session(open.sid, local_time_of(open.playTime));
    }
    daemon_put(replies, req, static_cast<int32_t>(taken ? 0 : -1));
}

static void on_open_mask(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    playback_mask_open_req open;
    playback_session_reply session;
    memset(&session, 0, sizeof session);
    if (daemon_request_read(req, &open)) {
        session.sid = g_next_playback_sid++;
        open_session(session.sid, open.playTime);
        memcpy(session.playTime, open.playTimeText, sizeof session.playTime);
        session.playTime[sizeof session.playTime - 1] = '\0';
    } else {
        session.result = -1;
    }
    // The session comes back under a code of its own.
    daemon_put_frame(replies, PLAYBACK_REPLY_SESSION, &session, sizeof session);
}

static void on_playback_url(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    int32_t sid = 0;
    if (!daemon_request_read(req, &sid))
        return;
    playback_url_reply url;
    memset(&url, 0, sizeof url);
    url.sessionId = sid;
    url.port = 554;
    url.external_port = 10554;
    url.external_http_port = 10080;
    url.ddns_port = 20554;
    url.ddns_http_port = 20080;
    snprintf(url.sourcePath, sizeof url.sourcePath, "/playback/session%d", sid);
    daemon_put(replies, req, url);
}

static void on_play_time(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    int32_t sid = 0;
    if (daemon_request_read(req, &sid))
        daemon_put(replies, req, static_cast<int32_t>(session_play_time(sid)));
}

// The sessions of a control, the listed ones.
template <typename Each>
static void each_session(const daemon_request &req, Each each)
{
    playback_sessions_req sessions;
    if (!daemon_request_read(req, &sessions))
        return;
    const int32_t n = std::min<int32_t>(std::max<int32_t>(sessions.num, 0), PLAYBACK_MAX_IDS);
    for (int32_t i = 0; i < n; ++i)
        each(sessions.sid[i]);
}

static void on_pause(const daemon_request &req, std::vector<daemon_frame> &)
{
    each_session(req, pause_session);
}

static void on_resume(const daemon_request &req, std::vector<daemon_frame> &)
{
    resume_playback_req resume;
    if (daemon_request_read(req, &resume))
        resume_session(resume.sid);
}

static void on_close(const daemon_request &req, std::vector<daemon_frame> &)
{
    each_session(req, [](int32_t sid) { g_play_sessions.erase(sid); });
}

static void on_jump(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    jump_playback_req jump;
    daemon_put(replies, req, static_cast<int32_t>(daemon_request_read(req, &jump) ? 0 : -1));
}

static void on_set_transcoding(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    transcoding_set_req set;
    if (daemon_request_read(req, &set))
        daemon_put(replies, req, transcoding_state_reply{set.ch, set.sid, set.trancodingmode});
}

static void on_get_transcoding(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    transcoding_get_req get;
    if (!daemon_request_read(req, &get))
        return;
    daemon_put(replies, req, transcoding_state_reply{get.ch, get.sid, 0});
}

static const daemon_default playback_defaults[] = {
    {REQ_SEARCH_RECORD, on_search},
    {REQ_SEARCH_RECORD_PAGE, on_search_page},
    {REQ_OPEN_PLAYBACK, on_open},
    {REQ_OPEN_PLAYBACK_MASK, on_open_mask},
    {REQ_GET_PLAYBACK_URL, on_playback_url},
    {REQ_GET_PLAY_TIME, on_play_time},
    {REQ_PAUSE_PLAYBACK, on_pause},
    {REQ_RESUME_PLAYBACK, on_resume},
    {REQ_CLOSE_PLAYBACK, on_close},
    {REQ_JUMP_PLAYBACK, on_jump},
    {REQ_SET_TRANSCODING, on_set_transcoding},
    {REQ_GET_TRANSCODING, on_get_transcoding},
};

COREDAEMON_DEFAULTS(playback, playback_defaults)
