// Video content analysis of the cameras: the 460 x 260 web canvas, the
// action dialog of the nine analytics events of a channel (the smart events,
// index 0-8, PTZ type index + 5) and the analytics pages of the video module.
#pragma once

#include "page/event_action.h"
#include "vca_records.h"

#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The web side draws analytics geometry on a canvas of this size.
constexpr int VCA_CANVAS_WIDTH = 460;
constexpr int VCA_CANVAS_HEIGHT = 260;

struct vca_point {
    int x;
    int y;
};

// Canvas point (X, Y) to the pixel of a W x H picture: the nearest pixel,
// halves rounded up for non-negative values; a W (H) of 0 gives x (y) 0.
// Computed in 64 bits and clamped to the int range, so no value overflows.
vca_point vca_from_canvas_coords(int W, int H, int X, int Y);

// Pixel (x, y) of a W x H picture to the canvas: (0, 0) unless W and H are
// both non-zero; halves of W and H and the divisions truncate toward zero.
// Computed in 64 bits and clamped to the int range.
vca_point vca_to_canvas_coords(int W, int H, int x, int y);

// ---------------------------------------------------------------------------
// Actions of the events kept in the analytics record's layout: the smart
// events, and the plate-list modes and counting regions of the same record.

// Where one instance keeps its actions: `src` (key {channel, index}; the
// schedules, the white-LED, warning-light and HTTP table names, the PTZ type)
// and the library's read and write of its record. Another event of this
// layout (a plate-list mode, a counting region) fills one with its own
// tables, PTZ type and record calls and stores a dialog with
// save_smart_event_actions, or over a record it holds with
// event_save_tables, smart_event_take_triggers and event_save_ptz.
struct smart_event_store {
    event_source src;
    int (*read)(const event_key &key, smart_event *rec);
    int (*write)(const event_key &key, const smart_event *rec);
};

// The store of smart event `event` (0-8) of `channel`: its effective,
// audible, mail ("email") and PTZ schedules, the vca<event>_ tables and PTZ
// type event + 5. Callers check channel and event first.
smart_event_store smart_event_store_of(int channel, int event);

// The trigger keys of a dialog over `rec`: "triChnAlarms", "triAlarms",
// "interval", "audioId", "email_interval", "email_pic_enable",
// "tri_channels_pic", "ptz_interval", "alarmout_interval", "white_interval",
// "warning_light_interval", "http_notification_interval", "triChannels" (the
// mask rebuilt). The number of keys the dialog held, or -1 when a text is
// refused.
[[nodiscard]] int smart_event_take_triggers(json_object *dialog, smart_event &rec);

// The dialog steps shared by every store: the schedules and tables the
// dialog holds (event_save_tables), then over the stored record the trigger
// keys and the PTZ rows of the store's own type and instance ("ptzType" and
// "ptzChnId" never choose them); the record, its key set, is written when
// anything was counted; the record is read before anything is written. The
// count, or -1 when a read or write failed or a text is refused.
int save_smart_event_actions(json_object *dialog, const smart_event_store &store);

// The action dialog of smart event `event` for the dialog's "chnid": the
// steps above (event 7 keeps its effective schedule), then the stored
// actions copied to the channels of `copy_mask` (copy_smart_event_action)
// and REQ_SMART_EVENT_CHANGED_MASK sent with the copy mask and the
// channel's own bit. 0, nothing stored and nothing sent, for no dialog, an
// event outside 0-8 or a "chnid" outside 0-63; -1, nothing sent, when a
// read or write failed (the page answers its error); else the count.
int save_smart_event_dialog_data(int event, json_object *dialog, uint64_t copy_mask);

// ---------------------------------------------------------------------------
// Pages

// Analytics support of a channel's camera (vca_support.cpp).
int on_get_vca_support(char *arg);
void on_get_vca_support_cb(int count, const void *payload);

// The linked actions of one smart event of a channel (smart_event_actions.cpp).
int on_get_smart_event_schedule(char *arg);
int on_set_smart_event_schedule(char *arg);
int on_set_vca_allrtm_others(char *arg);
int on_get_vca_common_para(char *arg);
// Position texts "x1;y1;x2;y2" of the analytics pages (vca_position.cpp).
// vca_parse_position reads at most `limit` characters of `text`, split at
// ';' (empty pieces skipped), up to four integers read as atoi reads them
// but clamped to the int range, numbers not given 0, into out[0..3]: as
// they are, or with `convert` both points taken from the canvas to the
// picture of `width` x `height`. -1 without a text or an output, else 0.
// parse_line_position: the second line form's texts (63 characters, on the
// canvas).
#define VCA_LINE_POSITION_TEXT 63
#define VCA_LINE_SET_POSITION_TEXT 31
#define VCA_PEOPLE_POSITION_TEXT 127
int vca_parse_position(const char *text, size_t limit, bool convert, int width, int height, int *out);
int parse_line_position(int width, int height, const char *text, int *out);
// "%d;%d;%d;%d" of a line in picture pixels on the canvas, each number
// raised to `min` (INT_MIN: as converted).
std::string vca_canvas_position(int width, int height, int x1, int y1, int x2, int y2, int min);

// The camera-side detection settings of the smart events (vca_detection.cpp,
// vca_line.cpp, vca_people.cpp, vca_settings.cpp). The set pages store the
// body's action dialog first, then send the record and answer the camera's
// result with on_vca_set_result_cb (video.h): "OK" for 0, else "FAILED".
// cgi_set_vca_common_info and cgi_set_left_remove_info fill "regionType",
// "regionScene" and the region blocks of "regionInfo"; false when a text is
// refused.
[[nodiscard]] bool cgi_set_vca_common_info(json_object *body, vca_event_req *req);
[[nodiscard]] bool cgi_set_left_remove_info(json_object *body, vca_leftremove_req *req);
// The get pages of these: the body's "channel" (0 when absent, 0-63; else
// the JSON error, a body that does not parse no answer) sent as one int
// with request `code`, awaited.
int vca_ask_channel(const char *arg, int code);
int on_get_vca_region(char *arg);
int on_set_vca_region(char *arg);
int on_get_vca_motion(char *arg);
int on_set_vca_motion(char *arg);
int on_get_vca_tamper(char *arg);
int on_set_vca_tamper(char *arg);
int on_get_vca_line(char *arg);
int on_set_vca_line(char *arg);
int on_get_vca_loitering(char *arg);
int on_set_vca_loitering(char *arg);
int on_get_vca_human(char *arg);
int on_set_vca_human(char *arg);
int on_get_vca_people(char *arg);
int on_set_vca_people(char *arg);
int on_get_vca_settings(char *arg);
int on_set_vca_settings(char *arg);
int on_vca_clear_people_count(char *arg);
int on_set_vca_leftremove(char *arg);
int on_get_vca_leftremove(char *arg);
void on_get_vca_region_cb(int count, const void *payload);
void on_get_vca_motion_cb(int count, const void *payload);
void on_get_vca_tamper_cb(int count, const void *payload);
void on_get_vca_line_cb(int count, const void *payload);
void on_get_vca_loitering_cb(int count, const void *payload);
void on_get_vca_human_cb(int count, const void *payload);
void on_get_vca_people_cb(int count, const void *payload);
void on_get_vca_settings_cb(int count, const void *payload);
void on_get_vca_leftremove_cb(int count, const void *payload);
// Line crossing and the general settings in the second form
// (vca_form2.cpp).
int on_get_ipc_vca_line2(char *arg);
int on_set_ipc_vca_line2(char *arg);
int on_get_ipc_vca_settings2(char *arg);
int on_set_ipc_vca_settings2(char *arg);
void on_get_ipc_vca_line2_cb(int count, const void *payload);
void on_set_ipc_vca_line2_cb(int count, const void *payload);
void on_get_ipc_vca_settings2_cb(int count, const void *payload);
void on_set_ipc_vca_settings2_cb(int count, const void *payload);
