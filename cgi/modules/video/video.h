// The video module: motion, video loss, OSD, privacy masks, snapshots,
// analytics, plates, fisheye, exceptions, the camera's own OSD, I/O event
// and volume detection, and the PTZ action rows of event sources.
// OnVideo.cpp holds the request table `web_res_video`, the reply routes and
// the dispatcher; the pages are in the files named below.
//
// A page of this module names on_video_ipc_callback with every daemon
// request it sends, waiting or not (cgi_send_log_batch too). A printer of a
// reply is added as one row of the routes in OnVideo.cpp:
//     record_route<motion_map_req>(req_reply_code(REQ_GET_MOTION_MAP), on_get_motion_map_cb),
// and receives the payload length divided by that record size (remainder
// dropped); a reply shorter than one record ends the page's wait with its
// error. Codes without a row are ignored: a waiting page runs into its
// time-out.
#pragma once

#include "kxdb.h"
#include "nvr_limits.h"
#include "page/page_read.h"
#include "video_records.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <json-c/json.h>

struct cgi_reply_routes;

// A channel given as decimal text (a page's whole body): its leading
// integer, 0-63; an empty or non-numeric text reads channel 0.
inline constexpr page_text_rule video_channel_text =
    page_text_index(PAGE_TEXT_LEADING, NVR_MAX_CHANNELS);
// A channel given as member `key` of a body: its integer (0 when absent), 0-63.
constexpr page_int_rule video_channel_member(const char *key)
{
    return page_member_index(key, PAGE_INT_OR_ZERO, NVR_MAX_CHANNELS);
}

// The module's reply dispatcher (cgi_dispatch_reply over video_reply_routes).
int on_video_ipc_callback(int value, const uint32_t *header, const void *payload);
extern const cgi_reply_routes video_reply_routes;

// The shared printers of a camera's result word (OnVideo.cpp): as {"res": n}
// (the fisheye info set, the privacy edit, the counting regions' set), and
// as "OK" for 0, else "FAILED" (the analytics, plate and fisheye mode sets;
// pages whose printer has its own name forward to it).
void on_video_res_cb(int count, const void *payload);
void on_vca_set_result_cb(int count, const void *payload);

// PTZ action rows of any event source (ptz_rows.cpp).
int on_set_ptz_params(char *arg);
int on_get_ptz_params(char *arg);
int on_delete_ptz_params(char *arg);
int on_update_ptz_params(char *arg);
int on_delete_ptz_params_batch(char *arg);

// The overlay and camera name of a channel (osd.cpp). check_osd_info: 0
// when every key of a set body is present and within its rule, else -1.
int check_osd_info(json_object *body);
int on_get_osd_info(char *arg);
int on_set_osd_info(char *arg);
int OnSetOSDName(char *arg);

// Stored and camera-side privacy masks (privacy_masks.cpp).
// check_privacy_mask_info: 0 when a set body has "cnt", "area" and "chnid".
int check_privacy_mask_info(json_object *body);
int on_get_privacy_masks(char *arg);
int on_set_privacy_mask(char *arg);
int on_get_privacy_mask_ovf(char *arg);
int on_get_ipc_model_type(char *arg);
int on_delete_privacy_mask(char *arg);
void on_get_ipc_privacy_mask_cb(int count, const void *payload);
void on_get_ipc_model_type_cb(int count, const void *payload);

// How the pages read their bodies (video_args.cpp).
//
// The checks of the set bodies: every rule of `rules` holds for `body`
// (page_int_in), and every key of `keys` is present (any value but null).
template <size_t N>
bool video_ints_in(json_object *body, const page_int_rule (&rules)[N])
{
    for (const page_int_rule &r : rules)
        if (!page_int_in(body, r))
            return false;
    return true;
}
bool video_has_keys(json_object *body, std::initializer_list<const char *> keys);
// The pages that ask the daemon about one member of the body: its integer
// (0 when absent, any value) sent as one int with request `code` and
// awaited, `error` written when no printer answered. A body that does not
// parse gets no answer (-1); else 0.
int video_ask_member(const char *arg, const char *key, int code, const page_answer &error);
// The target lists of the batch pages: the ids of the first "cnt" elements
// of array "chnid" (at most as many as the array holds) that are integers 0
// to `limit` - 1, in list order with duplicates; a missing or non-integer
// element is skipped.
std::vector<int> video_target_ids(json_object *body, const char *count_key, const char *array_key,
                                  int limit);
// Bit n for each id n of the list.
uint64_t video_target_mask(const std::vector<int> &ids);

// Motion detection of a channel (motion.cpp): its event source and the
// action dialog pages. save_motion_dialog_data stores a dialog object and
// returns the changes it counted (0 for a missing object or a "chnid"
// outside 0-63, -1 when a read or write failed), with the dialog's channel
// in *chn (-1 when it stored none), for the caller to announce.
struct event_source;
event_source motion_source(int chn);
void fill_ipc_allday_schedule(ipc_motion_schedule_req *req);
int save_motion_dialog_data(json_object *dialog, int *chn);
int on_get_movedetect_info(char *arg);
int on_set_motion_dialog(char *arg);
int on_set_move_action(char *arg);
int on_set_move_others(char *arg);

// The older single-purpose motion pages (motion_old.cpp).
// check_movedetect_info, check_motion_map_info: 0 when the body's keys are
// present and in range, else -1.
int check_movedetect_info(json_object *obj);
int check_motion_map_info(json_object *obj);
int OnGetMotionSchedule(char *arg);
int on_set_movedetect_info(char *arg);
int OnSetMotionSchedule(char *arg);
int on_get_motion_map(char *arg);
int on_set_motion_with_schedule(char *arg);
int on_set_motion_params(char *arg);
void on_get_motion_map_cb(int count, const void *payload);

// The older video-loss pages (video_loss.cpp). check_videolost_info,
// check_videolost_schedule: 0 when the body's keys are present and in
// range, else -1.
int check_videolost_info(json_object *obj);
int check_videolost_schedule(json_object *obj);
int on_get_videolost_info(char *arg);
int on_get_videolost_schedule(char *arg);
int on_set_videolost_info(char *arg);
int on_set_videolost_schedule(char *arg);

// Every linked action of a channel's video loss in one exchange, the set
// copying them to other channels (videoloss_actions.cpp).
int on_get_videoloss_info(char *arg);
int on_set_videoloss_info(char *arg);

// One action kind of one event source, and batch pages over lists of
// channels or alarm inputs (event_schedules.cpp). OnSetMotionEmailSchedule
// writes the motion e-mail schedule of "camId", notifies and answers.
int on_get_move_effective_sche(char *arg);
int on_get_move_email_sche(char *arg);
int on_get_move_ptz_sche(char *arg);
int on_get_videolost_email_sche(char *arg);
int on_get_videoloss_ptz_sche(char *arg);
int on_get_alarmin_email_sche(char *arg);
int on_get_alarmin_audible_sche(char *arg);
int on_get_alarmin_ptz_sche(char *arg);
int on_get_alarmin_effective_sche(char *arg);
int on_set_move_effective_sche(char *arg);
int on_set_move_ptz_sche(char *arg);
int on_set_move_email_sche(char *arg);
int on_set_alarmin_effective_sche(char *arg);
int OnSetMotionEmailSchedule(char *arg);
int on_set_videolost_audible_sche(char *arg);
int on_set_videolost_email_sche(char *arg);
int on_set_videolost_others(char *arg);
int on_set_videoloss_ptz_sche(char *arg);
int on_set_alarmin_audible_sche(char *arg);
int on_set_alarmin_email_sche(char *arg);
int on_set_alarm_others(char *arg);
int on_set_alarmin_ptz_sche(char *arg);

// Timed snapshots (snapshots.cpp).
int on_get_snapshot_schedule(char *arg);
int on_set_snapshot_schedule(char *arg);
int on_get_snapshot_setting_params(char *arg);
int on_set_snapshot_setting_params(char *arg);
int on_set_snapshot_batch_setting(char *arg);
// Licence-plate cameras (anpr.cpp). save_anpr_dialog_data stores an action
// dialog of list mode `mode` (-1..2) of `channel`: its schedules and named
// tables, and its trigger keys and PTZ rows into `record`, which the caller
// writes; it returns the changes it counted in the record (0 for a missing
// dialog or record, a mode or channel outside the table, -1 when a write
// failed or a text is refused). get_anpr_schedule
// gives schedule `kind` of (channel, mode) as JSON: 0 audible, 1 mail,
// 2 PTZ, 3 effective, another kind the empty schedule; null when it cannot
// be read.
int save_anpr_dialog_data(json_object *dialog, anpr_event *record, int mode, int channel);
json_object *get_anpr_schedule(int channel, int mode, int kind);
int on_get_anpr_mode_params(char *arg);
int on_set_anpr_mode_params(char *arg);
int on_get_anpr_settings(char *arg);
int on_set_anpr_settings(char *arg);
int on_get_anpr_support_anpr(char *arg);
int on_get_ipc_zoom_state(char *arg);
int on_get_ipc_anpr_wildcards(char *arg);
int on_set_ipc_anpr_wildcards(char *arg);
// 8289 prints the settings, or, while a set fetches them, only gives the
// pending record the camera's post password.
void on_get_anpr_settings_cb(int count, const void *payload);
void on_set_anpr_settings_cb(int count, const void *payload);
void on_get_anpr_support_anpr_cb(int count, const void *payload);
void on_get_ipc_zoom_state_cb(int count, const void *payload);
void on_get_ipc_anpr_wildcards_cb(int count, const void *payload);
void on_set_ipc_anpr_wildcards_cb(int count, const void *payload);

// The plate lists of the plate database, changed in batches
// (plate_lists.cpp).
int on_set_anpr_del_lpr_plate(char *arg);
int on_set_anpr_add_lpr_plate(char *arg);
int on_set_anpr_update_lpr_plate(char *arg);
// Fisheye modes and the privacy-mask edit request (fisheye.cpp).
int on_get_fisheye_info(char *arg);
int on_cgi_set_fisheye_mode(char *arg);
int on_cgi_check_fisheye_info(char *arg);
int on_cgi_set_fisheye_info(char *arg);
int on_cgi_set_privacy_edit(char *arg);
void on_get_fisheye_info_cb(int count, const void *payload);
void on_cgi_set_fisheye_mode_cb(int count, const void *payload);
void on_cgi_check_fisheye_info_cb(int count, const void *payload);

// Regional people counting: the camera's settings and the actions of its
// four regions (regional_pcnt.cpp).
int on_cgi_get_ipc_regional_info(char *arg);
int on_cgi_set_ipc_regional_info(char *arg);
void on_cgi_get_ipc_regional_info_cb(int count, const void *payload);

// The recorder's exception actions and their HTTP notifications
// (exceptions.cpp).
int on_get_exception(char *arg);
int on_set_exception(char *arg);

// The camera's own overlay (camera_osd.cpp). check_osdconfig_info: 0 when
// every key the camera needs is present, else -1.
int check_osdconfig_info(json_object *body);
int on_get_osdconfig(char *arg);
int on_set_osdconfig(char *arg);
void on_get_osdconfig_cb(int count, const void *payload);
void on_set_osdconfig_cb(int count, const void *payload);

// The camera's I/O event and volume detection (camera_events.cpp). The
// validators: 0 when every key is present and within its rule, else -1.
int check_cameraio_info(json_object *body);
int check_volumedetect_info(json_object *body);
int on_get_cameraio(char *arg);
int on_set_cameraio(char *arg);
int on_get_volumedetect(char *arg);
int on_set_volumedetect(char *arg);
void on_get_cameraio_cb(int count, const void *payload);
void on_get_volumedetect_cb(int count, const void *payload);
