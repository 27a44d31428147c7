// Wire formats of the recording search and the playback sessions, shared by
// webcgi and the daemon substitute. Little-endian 32-bit ints; texts are
// NUL-terminated within their fields.
#pragma once

#include <cstddef>
#include <cstdint>

#define PLAYBACK_MAX_IDS 64

// Reply codes that answer no request code of their own.
enum : int {
    PLAYBACK_REPLY_STATE = 6148,
    PLAYBACK_REPLY_DAY_MAP = 8101,
    PLAYBACK_REPLY_PLAY_TIME = 8102,
    PLAYBACK_REPLY_SESSION = 8103,    // the answer to REQ_OPEN_PLAYBACK_MASK
    PLAYBACK_REPLY_JUMP_TIME = 8104,
    PLAYBACK_REPLY_JUMP_TIMES = 8115,
    PLAYBACK_REPLY_PLAY_TIMES = 8116,
    PLAYBACK_REPLY_DAY_MAP_EX = 8501,
};

// The payload of REQ_SEARCH_RECORD.
struct search_record_req {
    char chnMask[64];          // '1' at the searched channel, '0' at the others
    int32_t reserved0;         // 0
    int32_t always_one;        // 1
    int32_t mainStream;        // 1 for the main stream, else 0
    int32_t always_minus_one[2];   // -1, -1
    char startTime[32];
    char endTime[32];
    uint8_t reserved1[68];
};

static_assert(sizeof(search_record_req) == 216, "search_record_req layout");
static_assert(offsetof(search_record_req, always_one) == 68, "search_record_req layout");
static_assert(offsetof(search_record_req, mainStream) == 72, "search_record_req layout");
static_assert(offsetof(search_record_req, always_minus_one) == 76, "search_record_req layout");
static_assert(offsetof(search_record_req, startTime) == 84, "search_record_req layout");
static_assert(offsetof(search_record_req, endTime) == 116, "search_record_req layout");

// The payload of REQ_SEARCH_RECORD_PAGE.
struct search_record_page_req {
    int32_t sid;
    int32_t page;
    uint8_t reserved[12];
};

static_assert(sizeof(search_record_page_req) == 20, "search_record_page_req layout");

// One section of a search reply (replies of REQ_SEARCH_RECORD and
// REQ_SEARCH_RECORD_PAGE).
struct record_section_reply {
    int32_t camId;
    int32_t sid;
    int32_t reserved0;
    int32_t lock;
    int32_t reserved1;
    int32_t recordType;
    char startTime[20];
    char endTime[36];
};

static_assert(sizeof(record_section_reply) == 80, "record_section_reply layout");
static_assert(offsetof(record_section_reply, sid) == 4, "record_section_reply layout");
static_assert(offsetof(record_section_reply, lock) == 12, "record_section_reply layout");
static_assert(offsetof(record_section_reply, recordType) == 20, "record_section_reply layout");
static_assert(offsetof(record_section_reply, startTime) == 24, "record_section_reply layout");
static_assert(offsetof(record_section_reply, endTime) == 44, "record_section_reply layout");

// The payload of REQ_OPEN_PLAYBACK.
struct playback_open_req {
    int32_t ch;
    int32_t sid;
    uint8_t reserved[8];
    char startTime[32];
    char endTime[32];
    char playTime[32];
};

static_assert(sizeof(playback_open_req) == 112, "playback_open_req layout");
static_assert(offsetof(playback_open_req, sid) == 4, "playback_open_req layout");
static_assert(offsetof(playback_open_req, startTime) == 16, "playback_open_req layout");
static_assert(offsetof(playback_open_req, endTime) == 48, "playback_open_req layout");
static_assert(offsetof(playback_open_req, playTime) == 80, "playback_open_req layout");

// The reply of REQ_GET_PLAYBACK_URL (payload: int sid).
struct playback_url_reply {
    int32_t sessionId;
    int32_t port;
    int32_t external_port;
    int32_t external_http_port;
    int32_t ddns_port;
    int32_t ddns_http_port;
    char sourcePath[128];
};

static_assert(sizeof(playback_url_reply) == 152, "playback_url_reply layout");
static_assert(offsetof(playback_url_reply, port) == 4, "playback_url_reply layout");
static_assert(offsetof(playback_url_reply, external_port) == 8, "playback_url_reply layout");
static_assert(offsetof(playback_url_reply, external_http_port) == 12, "playback_url_reply layout");
static_assert(offsetof(playback_url_reply, ddns_port) == 16, "playback_url_reply layout");
static_assert(offsetof(playback_url_reply, ddns_http_port) == 20, "playback_url_reply layout");
static_assert(offsetof(playback_url_reply, sourcePath) == 24, "playback_url_reply layout");

// The payload of REQ_OPEN_PLAYBACK_MASK: 256 channel bits, bit i of mask[k]
// is channel 32 k + i.
struct playback_mask_open_req {
    int32_t playTime;          // seconds since the epoch
    char playTimeText[32];     // the text as received
    uint32_t mask[8];
};

static_assert(sizeof(playback_mask_open_req) == 68, "playback_mask_open_req layout");
static_assert(offsetof(playback_mask_open_req, playTimeText) == 4, "playback_mask_open_req layout");
static_assert(offsetof(playback_mask_open_req, mask) == 36, "playback_mask_open_req layout");

// The session a REQ_OPEN_PLAYBACK_MASK opened.
struct playback_session_reply {
    int32_t sid;
    char playTime[32];
    int32_t result;            // 0 = success
};

static_assert(sizeof(playback_session_reply) == 40, "playback_session_reply layout");
static_assert(offsetof(playback_session_reply, playTime) == 4, "playback_session_reply layout");
static_assert(offsetof(playback_session_reply, result) == 36, "playback_session_reply layout");

// The payload of the session controls (close, stop, pause, step, batch
// step, fast play). Entries beyond the listed ones are 0.
struct playback_sessions_req {
    int32_t sid[PLAYBACK_MAX_IDS];
    int32_t reserved;
    int32_t speed[PLAYBACK_MAX_IDS];
    uint8_t reserved1[256];
    int32_t num;
};

static_assert(sizeof(playback_sessions_req) == 776, "playback_sessions_req layout");
static_assert(offsetof(playback_sessions_req, reserved) == 256, "playback_sessions_req layout");
static_assert(offsetof(playback_sessions_req, speed) == 260, "playback_sessions_req layout");
static_assert(offsetof(playback_sessions_req, num) == 772, "playback_sessions_req layout");

// The payload of REQ_SLOW_PLAYBACK (ids are channels) and
// REQ_SET_PLAYBACK_SPEED (ids are sessions).
struct playback_speed_req {
    int32_t speed;
    int32_t flag;
    int32_t ids[PLAYBACK_MAX_IDS];
    int32_t count;
};

static_assert(sizeof(playback_speed_req) == 268, "playback_speed_req layout");
static_assert(offsetof(playback_speed_req, ids) == 8, "playback_speed_req layout");
static_assert(offsetof(playback_speed_req, count) == 264, "playback_speed_req layout");

// The payload of REQ_JUMP_PLAYBACK.
struct jump_playback_req {
    int32_t chnid[PLAYBACK_MAX_IDS];
    int32_t sid[PLAYBACK_MAX_IDS];
    int32_t num;
    char jumpTime[64];
};

static_assert(sizeof(jump_playback_req) == 580, "jump_playback_req layout");
static_assert(offsetof(jump_playback_req, sid) == 256, "jump_playback_req layout");
static_assert(offsetof(jump_playback_req, num) == 512, "jump_playback_req layout");
static_assert(offsetof(jump_playback_req, jumpTime) == 516, "jump_playback_req layout");

// The payload of REQ_RESUME_PLAYBACK.
struct resume_playback_req {
    int32_t sid;
    int32_t direction;
};

static_assert(sizeof(resume_playback_req) == 8, "resume_playback_req layout");

// The payload of REQ_SET_TRANSCODING.
struct transcoding_set_req {
    int32_t ch;
    int32_t sid;
    int32_t trancodingmode;
    int32_t framesize;
    int32_t bitrate;
    int32_t framerate;
};

static_assert(sizeof(transcoding_set_req) == 24, "transcoding_set_req layout");

// The payload of REQ_GET_TRANSCODING.
struct transcoding_get_req {
    int32_t ch;
    int32_t sid;
};

static_assert(sizeof(transcoding_get_req) == 8, "transcoding_get_req layout");

// The replies of both transcoding requests.
struct transcoding_state_reply {
    int32_t ch;
    int32_t sid;
    int32_t state;
};

static_assert(sizeof(transcoding_state_reply) == 12, "transcoding_state_reply layout");

// One session's time in the play-time and jump-time lists.
struct playback_time_entry {
    int32_t sid;
    int32_t time;              // seconds since the epoch
};

static_assert(sizeof(playback_time_entry) == 8, "playback_time_entry layout");

#define DAY_MAP_MINUTES 1440

// A channel's day of recordings: one record type per minute after the day's
// midnight, 0 for none.
struct day_map_reply {
    int32_t channel;
    uint8_t types[DAY_MAP_MINUTES];
};

static_assert(sizeof(day_map_reply) == 1444, "day_map_reply layout");
