// The kept changes of the video module's camera settings: overlays, fisheye
// modes, I/O events, volume detection, privacy masks, the
// analytics detection settings, the licence-plate cameras and regional
// people counting. The motion map is not among them: the daemon answers it
// from the motion settings the page stores before it sends the map.
#include "keep.h"

#include "anpr_records.h"
#include "regional_pcnt_records.h"
#include "req_codes.h"
#include "vca_records.h"
#include "video_records.h"

// A detection record but its channel: the record both ways.
template <typename T>
static keep_row vca_row(int set_code, int get_code, std::vector<keep_span> spans)
{
    return keep_whole<T>(set_code, get_code, KEEP_INT(T, chnid), std::move(spans));
}

// The privacy masks: switch, areas and mosaics; what the camera reports of
// itself (SDK, zoom ratio, colours) stays.
static std::vector<keep_span> privacy_mask_spans()
{
    using S = privacy_mask_req;
    using R = ipc_privacy_mask_reply;
    return {
        {offsetof(S, enable), offsetof(R, enable), offsetof(S, reserved1) - offsetof(S, enable)},
        {offsetof(S, areaMaskEnable), offsetof(R, areaEnable), sizeof(int32_t)},
        {offsetof(S, area), offsetof(R, area), offsetof(S, delMask) - offsetof(S, area)},
    };
}

static_assert(offsetof(privacy_mask_req, reserved1) - offsetof(privacy_mask_req, enable) ==
                  offsetof(ipc_privacy_mask_reply, sdkversion) - offsetof(ipc_privacy_mask_reply, enable),
              "switch, count and SDK flag in the change and the answer");
static_assert(offsetof(privacy_mask_req, delMask) - offsetof(privacy_mask_req, area) ==
                  offsetof(ipc_privacy_mask_reply, reserved) - offsetof(ipc_privacy_mask_reply, area),
              "areas and mosaics in the change and the answer");

static std::vector<keep_row> video_rows()
{
    return {
        keep_whole<osd_config_req>(REQ_SET_OSD_CONFIG, REQ_GET_OSD_CONFIG, KEEP_INT(osd_config_req, ch),
                                   {KEEP_SAME_TAIL(osd_config_req, enable_text)}),
        keep_whole<fisheye_mode>(REQ_SET_FISHEYE_MODE, REQ_GET_FISHEYE_INFO, KEEP_INT(fisheye_mode, chnid),
                                 {KEEP_SAME(fisheye_mode, fishmount, result)}),
        // Kept by the camera's address, which the check asks by.
        keep_fields<fisheye_info_req>(
            REQ_SET_FISHEYE_INFO, REQ_CHECK_FISHEYE_INFO,
            KEEP_TEXT(offsetof(fisheye_info_req, camera) + offsetof(fisheye_camera, ipaddr),
                      sizeof(fisheye_camera::ipaddr)),
            {{offsetof(fisheye_info_req, transfer), offsetof(fisheye_check_reply, transfer), 3 * sizeof(int32_t)}},
            KEEP_TEXT(offsetof(fisheye_camera, ipaddr), sizeof(fisheye_camera::ipaddr))),
        keep_fields<cameraio_req>(REQ_SET_CAMERAIO, REQ_GET_CAMERAIO, KEEP_INT(cameraio_req, camId),
                                  {{offsetof(cameraio_req, enable), offsetof(cameraio_reply, enable),
                                    sizeof(cameraio_req) - offsetof(cameraio_req, enable)}}),
        keep_fields<volumedetect_req>(REQ_SET_VOLUMEDETECT, REQ_GET_VOLUMEDETECT, KEEP_INT(volumedetect_req, camId),
                                      {{offsetof(volumedetect_req, enable), offsetof(volumedetect_reply, enable),
                                        sizeof(volumedetect_req) - offsetof(volumedetect_req, enable)}}),
        keep_whole<privacy_mask_req>(REQ_SET_PRIVACY_MASK, REQ_GET_IPC_PRIVACY_MASK,
                                     KEEP_FLAGS(privacy_mask_req, channels), privacy_mask_spans()),
        vca_row<vca_event_req>(REQ_SET_VCA_REGION_ENTRANCE, REQ_GET_VCA_REGION_ENTRANCE,
                               {KEEP_SAME_TAIL(vca_event_req, enable)}),
        vca_row<vca_event_req>(REQ_SET_VCA_REGION_EXIT, REQ_GET_VCA_REGION_EXIT,
                               {KEEP_SAME_TAIL(vca_event_req, enable)}),
        vca_row<vca_event_req>(REQ_SET_VCA_MOTION, REQ_GET_VCA_MOTION, {KEEP_SAME_TAIL(vca_event_req, enable)}),
        vca_row<vca_event_req>(REQ_SET_VCA_TAMPER, REQ_GET_VCA_TAMPER, {KEEP_SAME_TAIL(vca_event_req, enable)}),
        vca_row<vca_event_req>(REQ_SET_VCA_LOITERING, REQ_GET_VCA_LOITERING,
                               {KEEP_SAME_TAIL(vca_event_req, enable)}),
        vca_row<vca_event_req>(REQ_SET_VCA_HUMAN, REQ_GET_VCA_HUMAN, {KEEP_SAME_TAIL(vca_event_req, enable)}),
        vca_row<vca_leftremove_req>(REQ_SET_VCA_LEFTREMOVE, REQ_GET_VCA_LEFTREMOVE,
                                    {KEEP_SAME_TAIL(vca_leftremove_req, sensitivity)}),
        // The picture size is the camera's: a change leaves it 0.
        vca_row<vca_line_req>(REQ_SET_VCA_LINE, REQ_GET_VCA_LINE,
                              {KEEP_SAME(vca_line_req, enable, width), KEEP_SAME_TAIL(vca_line_req, line)}),
        vca_row<vca_line2_req>(REQ_SET_VCA_LINE2, REQ_GET_VCA_LINE2,
                               {KEEP_SAME(vca_line2_req, sensitivity, width), KEEP_SAME_TAIL(vca_line2_req, line)}),
        vca_row<vca_people_req>(REQ_SET_VCA_PEOPLE, REQ_GET_VCA_PEOPLE, {KEEP_SAME_TAIL(vca_people_req, width)}),
        // The analytics type is the camera's.
        vca_row<vca_settings_req>(REQ_SET_VCA_SETTINGS, REQ_GET_VCA_SETTINGS,
                                  {KEEP_SAME_TAIL(vca_settings_req, fps)}),
        vca_row<vca_settings2_req>(REQ_SET_VCA_SETTINGS2, REQ_GET_VCA_SETTINGS2,
                                   {KEEP_SAME_TAIL(vca_settings2_req, fps)}),
        // The night mode and the external light are the camera's.
        vca_row<anpr_settings_req>(REQ_SET_ANPR_SETTINGS, REQ_GET_ANPR_SETTINGS,
                                   {KEEP_SAME(anpr_settings_req, enable, in_night_mode),
                                    KEEP_SAME(anpr_settings_req, platecolorEnable, irLedExternalSupport),
                                    KEEP_SAME_TAIL(anpr_settings_req, vehicleEnhancement)}),
        vca_row<anpr_wildcards_req>(REQ_SET_ANPR_WILDCARDS, REQ_GET_ANPR_WILDCARDS,
                                    {KEEP_SAME_TAIL(anpr_wildcards_req, filter)}),
        // The result is the camera's.
        vca_row<regional_pcnt_req>(REQ_SET_REGIONAL_PCNT, REQ_GET_REGIONAL_PCNT,
                                   {KEEP_SAME_TAIL(regional_pcnt_req, sensitivity)}),
    };
}

const std::vector<keep_row> &keep_rows_video()
{
    static const std::vector<keep_row> rows = video_rows();
    return rows;
}
