// Video content analysis of the cameras: the 460 x 260 web canvas, the
// action dialog of the nine analytics events of a channel (the smart events,
// index 0-8, PTZ type index + 5) and the analytics pages of the video module.
#pragma once

#include "event_action.h"

#include <json-c/json.h>

#include <cstdint>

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
// mask rebuilt). The number of keys the dialog held.
int smart_event_take_triggers(json_object *dialog, smart_event &rec);

// The dialog steps shared by every store: the schedules and tables the
// dialog holds (event_save_tables), then over the stored record the trigger
// keys and the PTZ rows of the store's own type and instance ("ptzType" and
// "ptzChnId" never choose them); the record, its key set, is written when
// anything was counted. The count, or -1 when the record cannot be read or
// written (the tables are stored all the same).
int save_smart_event_actions(json_object *dialog, const smart_event_store &store);

// The action dialog of smart event `event` for the dialog's "chnid": the
// steps above (event 7 keeps its effective schedule), then the stored
// actions copied to the channels of `copy_mask` (copy_smart_event_action)
// and REQ_SMART_EVENT_CHANGED_MASK sent with the copy mask when that copy
// succeeded (else none) and the channel's own bit. 0, nothing stored and
// nothing sent, for no dialog, an event outside 0-8, a "chnid" outside
// 0-63 or a record that cannot be read or written; else the count.
int save_smart_event_dialog_data(int event, json_object *dialog, uint64_t copy_mask);
