// The camera module: handlers and reply printers of its pages, by the file
// that holds them (OnCamera.cpp holds the table, the routes and the
// dispatcher).
#pragma once

#include "camera_image_records.h"
#include "nvr_limits.h"
#include "page/page_read.h"

#include <json-c/json.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

struct cgi_reply_routes;

// Replies the dispatcher routes that no request of the module asks for by
// its own code.
#define IMAGE_ENHANCEMENT_SET_REPLY 8222
#define RECORD_DAYS_STR_REPLY 8100
#define GUI_COMMAND_OTHER_REPLY 9003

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
// True when member `key` holds a text of at least one character.
bool camera_text_set(json_object *req, const char *key);
// A request's management port: any value from 0 on.
inline constexpr page_int_rule camera_manage_port = {"managePort", PAGE_INT_PRESENT, 0, INT_MAX};
// A request's camera protocol under `key`: 0-7.
constexpr page_int_rule camera_protocol(const char *key)
{
    return {key, PAGE_INT_PRESENT, 0, 7};
}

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

// Image enhancement and display (camera_image.cpp).
int on_get_ipc_ipcimage_enhancement(char *arg);
int on_set_ipc_ipcimage_enhancement(char *arg);
int on_get_ipc_ipcimage_display(char *arg);
int on_set_ipc_ipcimage_display(char *arg);
void on_get_ipc_ipcimage_enhancement_cb(int count, const void *payload);
void on_set_ipc_ipcimage_enhancement_cb(int count, const void *payload);
void on_get_ipc_ipcimage_display_cb(int count, const void *payload);
void on_set_ipc_ipcimage_display_cb(int count, const void *payload);
// The values of a JSON list (null or not a list: none) in order, at most
// IMAGE_CHANNEL_LIST, every other entry -1; an element that is not an
// integer reads as 0.
void image_channel_list(json_object *list, int32_t (&channels)[IMAGE_CHANNEL_LIST]);
// The first element of the body's "scenes" list; nullptr when the list is
// missing or empty.
json_object *image_first_scene(json_object *req);

// Image templates and scenes (camera_templates.cpp).
int on_get_ipc_image_templates(char *arg);
int on_set_ipc_image_template(char *arg);
int on_set_ipc_image_templates(char *arg);
void on_get_ipc_image_templates_cb(int count, const void *payload);

// Areas (camera_areas.cpp).
int on_get_ipc_areas(char *arg);
int on_set_ipc_areas(char *arg);
int on_set_ipc_area_id(char *arg);
void on_get_ipc_areas_cb(int count, const void *payload);

// The camera's week schedules and the exposure table (camera_schedules.cpp).
int on_get_ipc_schedule_a(char *arg);
int on_set_ipc_schedule_a(char *arg);
int on_get_ipc_schedule_b(char *arg);
int on_set_ipc_schedule_b(char *arg);
int on_get_ipc_schedule_c(char *arg);
int on_set_ipc_schedule_c(char *arg);
void on_get_ipc_schedule_a_cb(int count, const void *payload);
void on_get_ipc_schedule_b_cb(int count, const void *payload);
void on_get_ipc_schedule_c_cb(int count, const void *payload);
int on_set_ipc_exposure(char *arg);
int on_get_ipc_exposure(char *arg);

// Information pages (camera_info.cpp).
int on_get_ipc_protocols(char *arg);
int on_get_have_ipv6(char *arg);
int on_get_poe_password(char *arg);
int on_get_max_poe_num(char *arg);
int on_search_record_days(char *arg);
int on_web_get_ipc_model_type(char *arg);
int on_web_get_channels_model(char *arg);
int on_web_get_motion_status(char *arg);
int on_web_get_chip_code(char *arg);
int on_web_sendto_qt_cmd(char *arg);
// 0 when a recording-days body has "time", "chnid" and "streamType", else -1.
int check_record_days_info(json_object *req);
void on_search_record_days_cb(int count, const void *payload);
void on_search_record_days_str_cb(int count, const void *payload);
void on_web_get_ipc_model_type_cb(int count, const void *payload);
void on_web_get_channels_model_cb(int count, const void *payload);
void on_web_get_motion_status_cb(int count, const void *payload);
// Get the reply's byte length: a text (the command's from byte 16 on).
void on_get_get_chip_code_cb(int length, const void *payload);
void on_get_qt_cmd_result_cb(int length, const void *payload);
// The JSON answer {key: text}.
void camera_reply_text_member(const char *key, const std::string &text);
// The '0'/'1' text of the first `n` bits of `mask`, bit 0 first.
std::string camera_mask_text(uint64_t mask, int n);

// Camera firmware upgrades (camera_upgrade.cpp).
int on_upgrade_ipc_by_file(char *arg);
int on_get_ipc_upgrade_status(char *arg);
int on_upgrade_ipc_by_url(char *arg);
int on_stop_ipc_upgrade(char *arg);
int on_ipc_upgrade_ack(char *arg);
void on_upgrade_ipc_by_file_cb(int count, const void *payload);
void on_get_ipc_upgrade_status_cb(int count, const void *payload);
void on_upgrade_ipc_by_url_cb(int count, const void *payload);
// The effective schedules of a channel's motion and analytics events
// (event_schedules.cpp).
int on_get_event_schedules(char *arg);
int on_set_event_schedules(char *arg);
// Stores kind `kind` (0 motion, 1-8 analytics events 0-7) of the channel
// from its key of `body` when the body holds it; other kinds do nothing.
// 0, or the library's result of a failed write, or -1 for a refused text.
int save_event_schedule_by_kind(int channel, json_object *body, int kind);

// Pages of settings that live in the camera itself share these
// (camera_motion.cpp).
// The body's "chnid": a whole number 0-63.
inline constexpr page_int_rule camera_chnid =
    page_member_index("chnid", PAGE_INT_WHOLE, NVR_MAX_CHANNELS);
// The common getter: the body's chnid sent as one int, the module's printer
// answering; a body without a valid chnid, a short reply or a time-out
// answers {status:"CGI ERROR"}.
int camera_get_by_chnid(char *arg, int code);
// The getters of a camera's block by the body's "id": 0-63, or any value
// (0 when absent).
inline constexpr page_int_rule camera_block_id =
    page_member_index("id", PAGE_INT_PRESENT, NVR_MAX_CHANNELS);
inline constexpr page_int_rule camera_any_id = {"id", PAGE_INT_OR_ZERO, INT_MIN, INT_MAX};
// The getter of a camera's block: the body's integer of `rule` sent as one
// int, the module's printer answering. A body that does not parse gets no
// answer; a value outside the rule, a short reply or a time-out answers
// `error`.
int camera_get_by_member(char *arg, int code, const page_int_rule &rule, page_answer error);
// Prints a one-int reply as {"res": int}.
void camera_print_res(int count, const void *payload);
// Prints a one-int reply as "OK" for 0, else "ERROR". A change the camera
// took is CGI_REPLY_APPLIED, any other answer CGI_REPLY_DONE: the camera
// pages have always told them apart so, though none of their handlers acts
// on it.
void camera_print_ok_or_error(int count, const void *payload);
// The mask of the '0'/'1' text of member `key` (at most 64 characters) with
// the bit of `chnid` added, into *mask; false when the text is refused.
[[nodiscard]] bool camera_channels_mask(json_object *body, const char *key, int chnid, uint64_t *mask);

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
// for another group number or when a table of the group cannot be read.
json_object *get_peoplecnt_action_json_object(int group);

// The actions of point-of-sale terminals and face channels, which share the
// analytics event record (camera_event_actions.cpp).
struct event_source;
struct smart_event;
// A new object of the source's action keys, in the pages' order; null when
// a table of the source cannot be read.
json_object *camera_source_action_json(const event_source &src, const smart_event &rec);
// Stores the schedules, parameter rows and PTZ rows that `action` holds in
// the source's tables and takes its trigger keys into `rec` (the caller
// writes it). 0, or -1 when a write failed or a text is refused.
[[nodiscard]] int camera_take_source_action(json_object *action, const event_source &src, smart_event &rec);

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
