// The playback module: handlers and reply printers of its pages, by the file
// that holds them (OnPlayback.cpp holds the table, the routes and the
// dispatcher).
#pragma once

#include "access/dispatchreq.h"
#include "page/page_read.h"

#include <cstdint>
#include <ctime>
#include <string>

struct cgi_reply_routes;

// The module's reply dispatcher; every daemon request of the module names it.
int on_stream_callback(int value, const uint32_t *header, const void *payload);
extern const cgi_reply_routes playback_reply_routes;

// The channels of the live-view, image, playback and download pages.
#define PLAYBACK_PAGE_CHANNELS 16

// Member `key` of a body as one of these channels: present, 0..15.
constexpr page_int_rule playback_page_channel(const char *key)
{
    return page_member_index(key, PAGE_INT_PRESENT, PLAYBACK_PAGE_CHANNELS);
}

// A time text "%Y-%m-%d %H:%M:%S" as local time; false when it does not match.
bool playback_parse_time(const char *text, time_t *out);
// Seconds since the epoch as local "%Y-%m-%d %H:%M:%S".
std::string playback_time_text(time_t t);

// The JSON answer {"status": status} ("OK", "ERROR", ...).
void playback_reply_status(const char *status);

// The current session of this request: set by /4001 and by a
// playback_session_reply.
struct playback_session {
    int32_t sid;
    char playTime[32];
};
extern playback_session g_playback_session;

// Recording search (search.cpp).
int on_search_record(char *arg);
int on_search_record_page(char *arg);
void on_search_record_cb(int count, const void *payload);
void on_day_map_cb(int count, const void *payload);
// The day map of one reply record: its channel, then 1440 minute types.
// Runs of one type other than 0 are sections; minute m is m minutes after
// `midnight`.
std::string day_map_json(const void *record, time_t midnight);

// Playback sessions (sessions.cpp).
int on_start_playback(char *arg);
int on_start_playback_mask(char *arg);
int on_get_play_time(char *arg);
int check_start_playback_info(struct json_object *obj);
int check_start_playback_mask(struct json_object *obj);
void on_open_playback_cb(int count, const void *payload);
void on_playback_session_cb(int count, const void *payload);
void on_playback_url_cb(int count, const void *payload);
void on_play_time_cb(int count, const void *payload);
void on_jump_time_cb(int count, const void *payload);
void on_jump_times_cb(int count, const void *payload);
void on_play_times_cb(int count, const void *payload);

// Playback controls (controls.cpp).
int on_stop_playback(char *arg);
int on_pause_playback(char *arg);
int on_resume_playback(char *arg);
int on_step_foward_playback(char *arg);
int on_step_playback_batch(char *arg);
int on_fastforward_playback(char *arg);
int on_slowforward_playback(char *arg);
int on_set_speed_playback(char *arg);
int on_jump_playback(char *arg);
int on_set_transcoding(char *arg);
int on_get_transcoding(char *arg);
void on_playback_state_cb(int count, const void *payload);
void on_jump_playback_cb(int count, const void *payload);
void on_set_transcoding_cb(int count, const void *payload);
void on_get_transcoding_cb(int count, const void *payload);

// Live view (live.cpp).
int on_start_live(char *arg);
int on_stop_live(char *arg);
int on_stop_all_live(char *arg);
int on_get_rtsp_addr(char *arg);
int on_get_extern_port(char *arg);
int on_get_busy_state(char *arg);
int check_live_info(struct json_object *obj);
void on_start_live_cb(int count, const void *payload);
void on_get_rtsp_addr_cb(int count, const void *payload);
void on_extern_port_cb(int count, const void *payload);
void on_busy_state_cb(int count, const void *payload);

// Image adjustment and channel notices (image.cpp).
int on_get_image_param(char *arg);
int on_set_image_param(char *arg);
int on_reset_image_param(char *arg);
int on_live_view_notice(char *arg);
int on_channel_notice(char *arg);
int on_channel_ack(char *arg);
int on_remote_user_notice(char *arg);
int check_image_param_info(struct json_object *obj);
int check_channel_id(int channel);
void on_get_image_param_cb(int count, const void *payload);
// v x 100 / 255, rounded half up.
int image_value_to_percent(int value);


// Recording download (download.cpp).
int on_download_record(char *arg);
int on_get_download_status(char *arg);
int on_clear_download_status(char *arg);
// 0 when "id" is 0..15 and "startTime" and "endTime" read whole as
// "%Y-%m-%dT%H:%M:%SZ", else -1.
int check_download_info(struct json_object *obj);
// Reply 6173: the chunks of the stream, fed to the download writer; a chunk
// of len -1 (or a reply without a whole chunk) ends the download, -2 also
// stops the writer. Never marks the reply handled.
void on_get_download_playtime_cb(int count, const void *payload);
