// The playback module: its request table, registration and reply dispatcher.
#include "access/dispatchreq.h"
#include "download_records.h"
#include "link/cgi_ipc.h"
#include "live_records.h"
#include "page/page.h"
#include "playback/playback.h"
#include "playback_records.h"
#include "req_codes.h"

// Pages that read state need a session; searches need the retrieve right,
// playback and its controls the playback right, live view and the image
// controls the live-view right (the pages check the channel's character).
static const web_res web_res_playback[] = {
    {"/4000", on_search_record, WEB_RIGHT_RETRIEVE},
    {"/4001", on_start_playback, WEB_RIGHT_PLAYBACK},
    {"/4002", on_get_play_time, WEB_SESSION},
    {"/4003", on_stop_playback, WEB_RIGHT_PLAYBACK},
    {"/4004", on_pause_playback, WEB_RIGHT_PLAYBACK},
    {"/4005", on_resume_playback, WEB_RIGHT_PLAYBACK},
    {"/4006", on_step_foward_playback, WEB_RIGHT_PLAYBACK},
    {"/4007", on_fastforward_playback, WEB_RIGHT_PLAYBACK},
    {"/4008", on_slowforward_playback, WEB_RIGHT_PLAYBACK},
    {"/4009", on_jump_playback, WEB_RIGHT_PLAYBACK},
    {"/4010", on_start_live, WEB_RIGHT_LIVE_VIEW},
    {"/4011", on_stop_live, WEB_RIGHT_LIVE_VIEW},
    {"/3000", on_get_image_param, WEB_SESSION},
    {"/3001", on_set_image_param, WEB_RIGHT_LIVE_VIEW},
    {"/3002", on_reset_image_param, WEB_RIGHT_LIVE_VIEW},
    {"/4012", on_stop_all_live, WEB_RIGHT_LIVE_VIEW},
    {"/4013", on_download_record, WEB_RIGHT_PLAYBACK},
    {"/4014", on_channel_notice, WEB_RIGHT_LIVE_VIEW},
    {"/4015", on_channel_ack, WEB_SESSION},
    {"/4016", on_channel_ack, WEB_SESSION},
    {"/4017", on_remote_user_notice, WEB_RIGHT_LIVE_VIEW},
    {"/4018", on_get_rtsp_addr, WEB_SESSION},
    {"/4019", on_get_download_status, WEB_SESSION},
    {"/4020", on_start_playback_mask, WEB_RIGHT_PLAYBACK},
    {"/3003", on_step_playback_batch, WEB_RIGHT_PLAYBACK},
    {"/4022", on_set_speed_playback, WEB_RIGHT_PLAYBACK},
    {"/4023", on_search_record_page, WEB_RIGHT_RETRIEVE},
    {"/4021", on_get_extern_port, WEB_SESSION},
    {"/4024", on_live_view_notice, WEB_RIGHT_LIVE_VIEW},
    {"/4027", on_clear_download_status, WEB_RIGHT_PLAYBACK},
    {"/4025", on_set_transcoding, WEB_RIGHT_PLAYBACK},
    {"/4026", on_get_transcoding, WEB_SESSION},
    {"/3004", on_get_busy_state, WEB_SESSION},
};

// A path's leading digit does not tell its module: this table holds /3000 to /3004 beside the
// /4000 rows, while /3300 to /3304 belong to the aging page. A new number therefore has to be
// checked against the tables of the other modules too. Two paths may share a handler, as /4015 and
// /4016 do with on_channel_ack.
WEB_RES_MODULE(playback, web_res_playback, WEB_RES_ORDER_PLAYBACK)

// A search reply shorter than one section holds no section.
static constexpr page_answer search_no_matches = {CGI_KIND_JSON, "{ \"status\": \"NO MATCHES\" }"};

// The day maps are printed from their first record's channel and minutes:
// the record sizes are those of the replies.
static const cgi_reply_route playback_reply_route_rows[] = {
    record_route<int32_t>(PLAYBACK_REPLY_STATE, on_playback_state_cb),
    record_route<int32_t>(req_reply_code(REQ_GET_PLAY_TIME), on_play_time_cb),
    record_route<int32_t>(PLAYBACK_REPLY_PLAY_TIME, on_play_time_cb),
    record_route<record_section_reply>(req_reply_code(REQ_SEARCH_RECORD), on_search_record_cb,
                                       search_no_matches),
    record_route<record_section_reply>(req_reply_code(REQ_SEARCH_RECORD_PAGE), on_search_record_cb,
                                       search_no_matches),
    record_route<int32_t>(req_reply_code(REQ_OPEN_PLAYBACK), on_open_playback_cb),
    record_route<int32_t>(req_reply_code(REQ_JUMP_PLAYBACK), on_jump_playback_cb),
    record_route<download_chunk>(req_reply_code(REQ_DOWNLOAD_RECORD), on_get_download_playtime_cb),
    record_route<transcoding_state_reply>(req_reply_code(REQ_SET_TRANSCODING),
                                          on_set_transcoding_cb),
    record_route<transcoding_state_reply>(req_reply_code(REQ_GET_TRANSCODING),
                                          on_get_transcoding_cb),
    record_route<image_param_reply>(req_reply_code(REQ_GET_IMAGE_PARAM), on_get_image_param_cb),
    sized_route(PLAYBACK_REPLY_DAY_MAP, 2888, on_day_map_cb),
    record_route<playback_session_reply>(PLAYBACK_REPLY_SESSION, on_playback_session_cb),
    record_route<int32_t>(PLAYBACK_REPLY_JUMP_TIME, on_jump_time_cb),
    record_route<playback_time_entry>(PLAYBACK_REPLY_JUMP_TIMES, on_jump_times_cb),
    record_route<playback_time_entry>(PLAYBACK_REPLY_PLAY_TIMES, on_play_times_cb),
    record_route<live_start_reply>(req_reply_code(REQ_START_LIVE), on_start_live_cb),
    sized_route(PLAYBACK_REPLY_DAY_MAP_EX, 1448, on_day_map_cb),
    record_route<playback_url_reply>(req_reply_code(REQ_GET_PLAYBACK_URL), on_playback_url_cb),
    record_route<rtsp_addr_reply>(req_reply_code(REQ_GET_RTSP_ADDR), on_get_rtsp_addr_cb),
    record_route<extern_port_reply>(req_reply_code(REQ_GET_EXTERN_PORT), on_extern_port_cb),
    record_route<int32_t>(req_reply_code(REQ_GET_BUSY_STATE), on_busy_state_cb),
};

// Both day map routes end in on_day_map_cb, which reads a day_map_reply from the start of the
// record. The routes promise only 2888 and 1448 bytes, written as numbers, so nothing else ties
// them to the structure. If it grew to 1449 bytes, a reply of exactly 1448 would still count as
// one record and the printer would read past its end; here the build stops instead. The longer
// reply needs no check of its own, since what fits 1448 fits 2888. A change to the shorter route's
// size has to be made here as well.
static_assert(sizeof(day_map_reply) <= 1448, "a day map fits the shorter of its replies");

// The 22 rows mix two kinds of code: those derived from a request through req_reply_code, and the
// PLAYBACK_REPLY_ codes, which are named directly. One printer can serve both, as on_play_time_cb
// does for the reply to REQ_GET_PLAY_TIME and for PLAYBACK_REPLY_PLAY_TIME, so a change to such a
// printer or to its record type touches more than one row.
const cgi_reply_routes playback_reply_routes = {
    playback_reply_route_rows, sizeof playback_reply_route_rows / sizeof playback_reply_route_rows[0]};

// The playback module's reply callback, despite its different name: it differs from those of the
// other modules only in the table it hands over. Live view, image settings and downloads have
// their rows in that table too, so their pages are served by it as well.
int on_stream_callback(int value, const uint32_t *header, const void *payload)
{
    // The dispatcher's result is returned unchanged, so whatever the caller learns about the reply
    // comes from the matched route and its printer.
    return cgi_dispatch_reply(playback_reply_routes, value, header, payload);
}
