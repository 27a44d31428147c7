// Recording search and playback sessions: every search finds three
// sections of the asked channel and opens a search session; playback
// sessions open, report their stream address and play time, and keep a
// transcoding state. The controls are notifications without an answer.
#include "daemon_defaults.h"
#include "playback_records.h"
#include "req_codes.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <utility>

#define FIRST_SEARCH_SID 1
#define FIRST_PLAYBACK_SID 100

template <typename T>
static bool read_payload(const daemon_request &req, T *out)
{
    if (req.payload.size() != sizeof *out)
        return false;
    memcpy(out, req.payload.data(), sizeof *out);
    return true;
}

// The channel of each search session, for its next pages.
static std::map<int32_t, int32_t> g_search_channels;
static int32_t g_next_search_sid = FIRST_SEARCH_SID;
static int32_t g_next_playback_sid = FIRST_PLAYBACK_SID;
static std::map<std::pair<int32_t, int32_t>, int32_t> g_transcoding;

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
    if (!read_payload(req, &search))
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
    if (!read_payload(req, &page))
        return;
    const auto it = g_search_channels.find(page.sid);
    put_sections(replies, req, it == g_search_channels.end() ? 0 : it->second, page.sid, "");
}

static void on_open(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    playback_open_req open;
    daemon_put(replies, req, static_cast<int32_t>(read_payload(req, &open) ? 0 : -1));
}

static void on_open_mask(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    playback_mask_open_req open;
    playback_session_reply session;
    memset(&session, 0, sizeof session);
    if (read_payload(req, &open)) {
        session.sid = g_next_playback_sid++;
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
    if (!read_payload(req, &sid))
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
    if (read_payload(req, &sid))
        daemon_put(replies, req, static_cast<int32_t>(time(nullptr)));
}

static void on_jump(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    jump_playback_req jump;
    daemon_put(replies, req, static_cast<int32_t>(read_payload(req, &jump) ? 0 : -1));
}

static void on_set_transcoding(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    transcoding_set_req set;
    if (!read_payload(req, &set))
        return;
    g_transcoding[{set.ch, set.sid}] = set.trancodingmode;
    daemon_put(replies, req, transcoding_state_reply{set.ch, set.sid, set.trancodingmode});
}

static void on_get_transcoding(const daemon_request &req, std::vector<daemon_frame> &replies)
{
    transcoding_get_req get;
    if (!read_payload(req, &get))
        return;
    const auto it = g_transcoding.find({get.ch, get.sid});
    daemon_put(replies, req,
               transcoding_state_reply{get.ch, get.sid, it == g_transcoding.end() ? 0 : it->second});
}

static const daemon_default playback_defaults[] = {
    {REQ_SEARCH_RECORD, on_search},
    {REQ_SEARCH_RECORD_PAGE, on_search_page},
    {REQ_OPEN_PLAYBACK, on_open},
    {REQ_OPEN_PLAYBACK_MASK, on_open_mask},
    {REQ_GET_PLAYBACK_URL, on_playback_url},
    {REQ_GET_PLAY_TIME, on_play_time},
    {REQ_JUMP_PLAYBACK, on_jump},
    {REQ_SET_TRANSCODING, on_set_transcoding},
    {REQ_GET_TRANSCODING, on_get_transcoding},
};

COREDAEMON_DEFAULTS(playback, playback_defaults)
