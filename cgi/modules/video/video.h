// The video module: motion, video loss, OSD, privacy masks, snapshots,
// analytics, plates, fisheye and the PTZ action rows of event sources.
// OnVideo.cpp holds the request table `web_res_video`, the reply routes and
// the dispatcher; the pages are in the files named below.
//
// A page of this module names on_video_ipc_callback with every daemon
// request it sends, waiting or not (cgi_send_log_batch too). A printer of a
// reply is added as one row of the routes in OnVideo.cpp:
//     {req_reply_code(REQ_GET_MOTION_MAP), sizeof(motion_map_reply), on_get_motion_map_cb},
// and receives the payload length divided by that record size (remainder
// dropped); a reply shorter than one record ends the page's wait with its
// error. Codes without a row are ignored: a waiting page runs into its
// time-out.
#pragma once

#include <cstdint>

#include <json-c/json.h>

struct cgi_reply_routes;

// The module's reply dispatcher (cgi_dispatch_reply over video_reply_routes).
int on_video_ipc_callback(int value, const uint32_t *header, const void *payload);
extern const cgi_reply_routes video_reply_routes;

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
