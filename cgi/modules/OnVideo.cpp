// The video module: its request table, registration and reply dispatcher.
#include "cgi_ipc.h"
#include "dispatchreq.h"
#include "regional_pcnt_records.h"
#include "req_codes.h"
#include "video/video.h"
#include "video_records.h"

// In the order of the module's table; pages that only read need a session,
// the others change camera settings or event actions.
static const web_res web_res_video[] = {
    {"/6000", on_get_osd_info, WEB_SESSION},
    {"/6001", on_set_osd_info, WEB_RIGHT_CAMERA},
    {"/6002", OnSetOSDName, WEB_RIGHT_CAMERA},
    {"/6010", on_get_movedetect_info, WEB_SESSION},
    {"/6011", OnGetMotionSchedule, WEB_SESSION},
    {"/6012", on_set_movedetect_info, WEB_RIGHT_EVENT},
    {"/6013", OnSetMotionSchedule, WEB_RIGHT_EVENT},
    {"/6014", on_get_videolost_info, WEB_SESSION},
    {"/6015", on_get_videolost_schedule, WEB_SESSION},
    {"/6016", on_set_videolost_info, WEB_RIGHT_EVENT},
    {"/6017", on_set_videolost_schedule, WEB_RIGHT_EVENT},
    {"/6018", on_get_privacy_masks, WEB_SESSION},
    {"/6019", on_set_privacy_mask, WEB_RIGHT_CAMERA},
    {"/6098", on_get_motion_map, WEB_SESSION},
    {"/6999", on_get_exception, WEB_SESSION},
    {"/6998", on_set_exception, WEB_RIGHT_EVENT},
    {"/6997", on_get_osdconfig, WEB_SESSION},
    {"/6996", on_set_osdconfig, WEB_RIGHT_CAMERA},
    {"/6090", on_get_cameraio, WEB_SESSION},
    {"/6091", on_set_cameraio, WEB_RIGHT_CAMERA},
    {"/6092", on_get_volumedetect, WEB_SESSION},
    {"/6093", on_set_volumedetect, WEB_RIGHT_CAMERA},
    {"/6112", on_set_motion_dialog, WEB_RIGHT_EVENT},
    {"/6113", on_set_motion_with_schedule, WEB_RIGHT_EVENT},
    {"/6114", on_set_motion_params, WEB_RIGHT_EVENT},
    {"/6115", on_get_privacy_mask_ovf, WEB_SESSION},
    {"/6116", on_get_ipc_model_type, WEB_SESSION},
    {"/6117", on_set_move_action, WEB_RIGHT_EVENT},
    {"/6118", on_set_move_email_sche, WEB_RIGHT_EVENT},
    {"/6120", on_get_move_email_sche, WEB_SESSION},
    {"/6119", on_set_move_others, WEB_RIGHT_EVENT},
    {"/6122", on_set_videolost_email_sche, WEB_RIGHT_EVENT},
    {"/6124", on_get_videolost_email_sche, WEB_SESSION},
    {"/6126", on_set_alarmin_email_sche, WEB_RIGHT_EVENT},
    {"/6128", on_get_alarmin_email_sche, WEB_SESSION},
    {"/6121", on_set_videolost_audible_sche, WEB_RIGHT_EVENT},
    {"/6125", on_set_alarmin_audible_sche, WEB_RIGHT_EVENT},
    {"/6129", on_get_alarmin_audible_sche, WEB_SESSION},
    {"/6123", on_set_videolost_others, WEB_RIGHT_EVENT},
    {"/6127", on_set_alarm_others, WEB_RIGHT_EVENT},
    {"/6130", on_get_fisheye_info, WEB_SESSION},
    {"/6152", on_set_move_effective_sche, WEB_RIGHT_EVENT},
    {"/6153", on_get_move_effective_sche, WEB_SESSION},
    {"/6158", on_get_move_ptz_sche, WEB_SESSION},
    {"/6159", on_set_move_ptz_sche, WEB_RIGHT_EVENT},
    {"/6160", on_set_ptz_params, WEB_RIGHT_EVENT},
    {"/6161", on_get_ptz_params, WEB_SESSION},
    {"/6162", on_delete_ptz_params, WEB_RIGHT_EVENT},
    {"/6163", on_update_ptz_params, WEB_RIGHT_EVENT},
    {"/6164", on_delete_ptz_params_batch, WEB_RIGHT_EVENT},
    {"/6165", on_set_videoloss_ptz_sche, WEB_RIGHT_EVENT},
    {"/6166", on_get_videoloss_ptz_sche, WEB_SESSION},
    {"/6167", on_set_alarmin_ptz_sche, WEB_RIGHT_EVENT},
    {"/6168", on_get_alarmin_ptz_sche, WEB_SESSION},
    {"/6170", on_set_alarmin_effective_sche, WEB_RIGHT_EVENT},
    {"/6169", on_get_alarmin_effective_sche, WEB_SESSION},
    {"/6173", on_delete_privacy_mask, WEB_RIGHT_CAMERA},
    {"/6174", on_get_snapshot_schedule, WEB_SESSION},
    {"/6175", on_set_snapshot_schedule, WEB_RIGHT_EVENT},
    {"/6176", on_get_snapshot_setting_params, WEB_SESSION},
    {"/6177", on_set_snapshot_setting_params, WEB_RIGHT_EVENT},
    {"/6178", on_set_snapshot_batch_setting, WEB_RIGHT_EVENT},
    {"/6183", on_set_anpr_del_lpr_plate, WEB_RIGHT_SMART_ANALYSIS},
    {"/6184", on_set_anpr_add_lpr_plate, WEB_RIGHT_SMART_ANALYSIS},
    {"/6185", on_set_anpr_update_lpr_plate, WEB_RIGHT_SMART_ANALYSIS},
    {"/6131", on_cgi_set_fisheye_mode, WEB_RIGHT_CAMERA},
    {"/6196", on_cgi_check_fisheye_info, WEB_RIGHT_CAMERA},
    {"/6197", on_cgi_set_fisheye_info, WEB_RIGHT_CAMERA},
    {"/6198", on_cgi_set_privacy_edit, WEB_RIGHT_CAMERA},
    {"/6096", on_cgi_get_ipc_regional_info, WEB_SESSION},
    {"/6097", on_cgi_set_ipc_regional_info, WEB_RIGHT_SMART_ANALYSIS},
};

// Registers the table under the module's name and order constant. The paths are not in numeric
// order: /6999 to /6996 run downwards in the middle, /6120 stands before /6119, and /6096 and
// /6097 come last, so search the whole table before adding a path. Besides the camera and event
// rights, four rows need WEB_RIGHT_SMART_ANALYSIS: the plate pages /6183 to /6185 and /6097. The
// fisheye check /6196 asks for the camera right, as the fisheye setters do, and not just for a
// session.
WEB_RES_MODULE(video, web_res_video, WEB_RES_ORDER_VIDEO)

static const cgi_reply_route video_routes[] = {
    {req_reply_code(REQ_GET_REGIONAL_PCNT), sizeof(regional_pcnt_req), on_cgi_get_ipc_regional_info_cb},
    {req_reply_code(REQ_SET_REGIONAL_PCNT), sizeof(int32_t), on_video_res_cb},
    {req_reply_code(REQ_GET_IPC_PRIVACY_MASK), sizeof(ipc_privacy_mask_reply), on_get_ipc_privacy_mask_cb},
    {req_reply_code(REQ_GET_IPC_MODEL_TYPE), sizeof(int32_t), on_get_ipc_model_type_cb},
    {req_reply_code(REQ_GET_MOTION_MAP), sizeof(motion_map_req), on_get_motion_map_cb},
    {req_reply_code(REQ_GET_FISHEYE_INFO), sizeof(fisheye_mode), on_get_fisheye_info_cb},
    {req_reply_code(REQ_SET_FISHEYE_MODE), sizeof(int32_t), on_cgi_set_fisheye_mode_cb},
    {req_reply_code(REQ_CHECK_FISHEYE_INFO), sizeof(fisheye_check_reply), on_cgi_check_fisheye_info_cb},
    {req_reply_code(REQ_SET_FISHEYE_INFO), sizeof(int32_t), on_video_res_cb},
    {req_reply_code(REQ_SET_PRIVACY_EDIT), sizeof(int32_t), on_video_res_cb},
    {req_reply_code(REQ_GET_OSD_CONFIG), sizeof(osd_config_req), on_get_osdconfig_cb},
    {req_reply_code(REQ_SET_OSD_CONFIG), sizeof(int32_t), on_set_osdconfig_cb},
    {req_reply_code(REQ_GET_CAMERAIO), sizeof(cameraio_reply), on_get_cameraio_cb},
    {req_reply_code(REQ_GET_VOLUMEDETECT), sizeof(volumedetect_reply), on_get_volumedetect_cb},
};

// Rows here are written out as code, size and callback, where the other modules use record_route,
// so the size and the type the callback reads must be kept in step by hand. Three replies are
// sized by a request struct (regional_pcnt_req, motion_map_req and osd_config_req): changing one
// of these also changes the size expected of the reply. The row count is computed from the array
// and follows its edits.
const cgi_reply_routes video_reply_routes = {video_routes, sizeof video_routes / sizeof video_routes[0]};

// Entry point for the replies to the video module's requests. It adds nothing to the dispatcher's
// work: the arguments pass through and the result is returned as it is. A page that sends a new
// request needs a row in video_routes for its reply code.
int on_video_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    // One callback can serve several codes: on_video_res_cb prints the int32_t result of setting
    // the regional data, the fisheye info and the privacy edit. A change made there for one of
    // these pages reaches the other two.
    return cgi_dispatch_reply(video_reply_routes, value, header, payload);
}
