// The camera module: handlers and reply printers of its pages, by the file
// that holds them (OnCamera.cpp holds the table, the routes and the
// dispatcher).
#pragma once

#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct cgi_reply_routes;

// The module's reply dispatcher; every daemon request of the module names it.
int on_camera_ipc_callback(int value, const uint32_t *header, const void *payload);
extern const cgi_reply_routes camera_reply_routes;

// The camera list, one slot and the camera names (camera_list.cpp).
int on_get_ipc_list(char *arg);
int on_get_ipc_list_ex(char *arg);
int on_get_ipc_info(char *arg);
int on_get_ipc_names(char *arg);
// Gets the reply's byte length: a list of camera_list_reply.
void on_get_ipc_list_cb(int length, const void *payload);
// A stream address as the pages show it: the password of its user-info
// removed ("rtsp://admin:secret@cam/live" gives "rtsp://admin:@cam/live");
// an address without one is returned as it is.
std::string rtsp_url_without_password(const std::string &url);

// Adding, editing and removing slots, their login and transport
// (camera_slots.cpp).
int on_add_ipc(char *arg);
int on_set_ipc_info(char *arg);
int on_delete_ipc(char *arg);
int on_set_ipc_user(char *arg);
int on_set_ipc_transport(char *arg);
// 0 when an add or edit body passes, else -1.
int check_digital_channel(json_object *req);
// 0 when a login body passes, else -1.
int check_ipc_user_info(json_object *req);

// Camera search, address changes and login tests (camera_search.cpp).
int on_search_ipc(char *arg);
int on_modify_ipc_ip(char *arg);
int on_modify_ipc_ip_batch(char *arg);
int on_get_modify_ip_result(char *arg);
int on_test_ipc(char *arg);
int on_test_ipc_ex(char *arg);
// Gets the reply's byte length: a list of camera_search_reply.
void on_search_ipc_cb(int length, const void *payload);
void on_modify_ipc_ip_cb(int count, const void *payload);
void on_get_modify_ip_result_cb(int count, const void *payload);
void on_test_ipc_result_cb(int count, const void *payload);
int check_ipc_modify_ip_info(json_object *req);
int check_test_ipc_info(json_object *req);
// True when a byte of the text (read within `size` bytes) is 0x80 or above.
bool has_non_ascii(const char *text, size_t size);

// Settings of a camera's own web interface (camera_params.cpp).
int on_get_ipc_common_param(char *arg);
int on_set_ipc_common_param(char *arg);
void on_get_ipc_common_param_cb(int count, const void *payload);
void on_set_ipc_common_param_cb(int count, const void *payload);

// Stream encoding (camera_stream.cpp).
int on_get_ipc_stream(char *arg);
int on_set_ipc_stream(char *arg);
int on_set_ipc_stream_batch(char *arg);
void on_get_ipc_stream_cb(int count, const void *payload);
void on_set_ipc_stream_cb(int count, const void *payload);
// 0 when a one-channel stream body passes, else -1.
int check_ipc_stream_info(json_object *req);

// The effective schedules of a channel's motion and analytics events
// (event_schedules.cpp).
int on_get_event_schedules(char *arg);
int on_set_event_schedules(char *arg);
// Stores kind `kind` (0 motion, 1-8 analytics events 0-7) of the channel
// from its key of `body` when the body holds it; other kinds do nothing.
void save_event_schedule_by_kind(int channel, json_object *body, int kind);

// Pages of settings that live in the camera itself share these
// (camera_motion.cpp).
#define CAMERA_FEATURE_CHANNELS 64
// The body's "chnid" when it is 0-63; -1 for a null body or another value.
int camera_body_chnid(json_object *body);
// The common getter: the body's chnid sent as one int, the module's printer
// answering; a body without a valid chnid, a short reply or a time-out
// answers {status:"CGI ERROR"}.
int camera_get_by_chnid(char *arg, int code);
// Prints a one-int reply as {"res": int}.
void camera_print_res(int count, const void *payload);
// The mask of the '0'/'1' text of member `key` (at most 64 characters) with
// the bit of `chnid` added.
uint64_t camera_channels_mask(json_object *body, const char *key, int chnid);

int on_get_ipc_motion(char *arg);
int on_set_ipc_motion(char *arg);
int on_ipc_type_query(char *arg);
int on_cgi_get_auto_tracking_status(char *arg);
int on_cgi_set_auto_tracking_status(char *arg);
int on_cgi_get_ptz_support(char *arg);
int on_cgi_get_ipc_type(char *arg);
void on_get_ipc_motion_cb(int count, const void *payload);
void on_set_ipc_motion_cb(int count, const void *payload);
// Gets the reply's byte length: the text is written whole, NULs included.
void on_ipc_type_query_cb(int length, const void *payload);
void on_cgi_get_auto_tracking_status_cb(int count, const void *payload);
void on_cgi_set_auto_tracking_status_cb(int count, const void *payload);
void on_cgi_get_ptz_support_cb(int count, const void *payload);
void on_cgi_get_ipc_type_cb(int count, const void *payload);

// Watermark, event stream, night mode, audio, capabilities and free
// parameters (camera_features.cpp).
int on_cgi_get_watermark(char *arg);
int on_cgi_set_watermark(char *arg);
int on_cgi_get_ipc_event_stream(char *arg);
int on_cgi_set_ipc_event_stream(char *arg);
int on_cgi_get_ipc_lpr_night_mode(char *arg);
int on_cgi_get_ipc_audio_info(char *arg);
int on_cgi_set_ipc_audio_info(char *arg);
int on_cgi_get_ipc_system_info(char *arg);
int on_cgi_get_ipc_custom_param(char *arg);
void on_cgi_get_watermark_cb(int count, const void *payload);
void on_cgi_set_watermark_cb(int count, const void *payload);
void on_cgi_get_ipc_event_stream_cb(int count, const void *payload);
void on_cgi_set_ipc_event_stream_cb(int count, const void *payload);
void on_cgi_get_ipc_lpr_night_mode_cb(int count, const void *payload);
void on_cgi_get_ipc_audio_info_cb(int count, const void *payload);
void on_cgi_set_ipc_audio_info_cb(int count, const void *payload);
void on_cgi_get_ipc_system_info_cb(int count, const void *payload);
void on_cgi_get_ipc_custom_param_cb(int count, const void *payload);

// People-counting groups and their actions (people_counting.cpp).
int on_cgi_get_peoplecnt_settings(char *arg);
int on_cgi_set_peoplecnt_settings(char *arg);
int on_cgi_get_peoplecnt_action(char *arg);
int on_cgi_set_peoplecnt_action(char *arg);
int on_cgi_set_peoplecnt_db_reset(char *arg);
int on_cgi_set_peoplecnt_liveview_reset(char *arg);
void on_cgi_set_peoplecnt_settings_cb(int count, const void *payload);
void on_cgi_set_peoplecnt_action_cb(int count, const void *payload);
void on_cgi_set_peoplecnt_db_reset_cb(int count, const void *payload);
void on_cgi_set_peoplecnt_liveview_reset_cb(int count, const void *payload);
// The action block of group 0-8 (a new object the caller owns); nullptr
// for another group number.
json_object *get_peoplecnt_action_json_object(int group);

// The actions of point-of-sale terminals and face channels, which share the
// analytics event record (camera_event_actions.cpp).
struct event_source;
struct smart_event;
// A new object of the source's action keys, in the pages' order.
json_object *camera_source_action_json(const event_source &src, const smart_event &rec);
// Stores the schedules, parameter rows and PTZ rows that `action` holds in
// the source's tables and takes its trigger keys into `rec` (the caller
// writes it).
void camera_take_source_action(json_object *action, const event_source &src, smart_event &rec);

// Point-of-sale terminals (pos.cpp), report backups (report_backup.cpp),
// face capture (face_capture.cpp).
int on_cgi_get_pos_info(char *arg);
int on_cgi_set_pos_info(char *arg);
void on_cgi_set_pos_info_cb(int count, const void *payload);
int on_cgi_get_report_auto_backup(char *arg);
int on_cgi_set_report_auto_backup(char *arg);
// Gets the reply's byte length; answers {"res": 0} whatever it holds.
void on_cgi_set_report_auto_backup_cb(int length, const void *payload);
int on_cgi_set_face_config(char *arg);
void on_cgi_set_face_config_cb(int count, const void *payload);
