// The video module: its request table, registration and reply dispatcher.
#include "cgi_ipc.h"
#include "dispatchreq.h"
#include "req_codes.h"
#include "video/video.h"
#include "video_records.h"

// Pages that only read need a session; the others change camera settings
// or event actions.
static const web_res web_res_video[] = {
    {"/6000", on_get_osd_info, WEB_SESSION},
    {"/6001", on_set_osd_info, WEB_RIGHT_CAMERA},
    {"/6002", OnSetOSDName, WEB_RIGHT_CAMERA},
    {"/6018", on_get_privacy_masks, WEB_SESSION},
    {"/6019", on_set_privacy_mask, WEB_RIGHT_CAMERA},
    {"/6115", on_get_privacy_mask_ovf, WEB_SESSION},
    {"/6116", on_get_ipc_model_type, WEB_SESSION},
    {"/6173", on_delete_privacy_mask, WEB_RIGHT_CAMERA},
    {"/6160", on_set_ptz_params, WEB_RIGHT_EVENT},
    {"/6161", on_get_ptz_params, WEB_SESSION},
    {"/6162", on_delete_ptz_params, WEB_RIGHT_EVENT},
    {"/6163", on_update_ptz_params, WEB_RIGHT_EVENT},
    {"/6164", on_delete_ptz_params_batch, WEB_RIGHT_EVENT},
    {"/6130", on_get_fisheye_info, WEB_SESSION},
    {"/6131", on_cgi_set_fisheye_mode, WEB_RIGHT_CAMERA},
    {"/6196", on_cgi_check_fisheye_info, WEB_RIGHT_CAMERA},
    {"/6197", on_cgi_set_fisheye_info, WEB_RIGHT_CAMERA},
    {"/6198", on_cgi_set_privacy_edit, WEB_RIGHT_CAMERA},
    {"/6999", on_get_exception, WEB_SESSION},
    {"/6998", on_set_exception, WEB_RIGHT_EVENT},
    {"/6997", on_get_osdconfig, WEB_SESSION},
    {"/6996", on_set_osdconfig, WEB_RIGHT_CAMERA},
    {"/6090", on_get_cameraio, WEB_SESSION},
    {"/6091", on_set_cameraio, WEB_RIGHT_CAMERA},
    {"/6092", on_get_volumedetect, WEB_SESSION},
    {"/6093", on_set_volumedetect, WEB_RIGHT_CAMERA},
};

WEB_RES_MODULE(video, web_res_video, WEB_RES_ORDER_VIDEO)

static const cgi_reply_route video_routes[] = {
    {req_reply_code(REQ_GET_IPC_PRIVACY_MASK), sizeof(ipc_privacy_mask_reply), on_get_ipc_privacy_mask_cb},
    {req_reply_code(REQ_GET_IPC_MODEL_TYPE), sizeof(int32_t), on_get_ipc_model_type_cb},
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

const cgi_reply_routes video_reply_routes = {video_routes, sizeof video_routes / sizeof video_routes[0]};

int on_video_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply(video_reply_routes, value, header, payload);
}
