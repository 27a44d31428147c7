// The alarm module: the recorder's own alarm outputs and inputs and the
// alarm inputs and outputs of its cameras. OnAlarm.cpp holds the request
// table, the reply routes and the dispatcher; the pages are in the files
// named below.
#pragma once

#include <cstdint>

struct cgi_reply_routes;

// The module's reply dispatcher; every daemon request of the module names it.
int on_alarm_ipc_callback(int value, const uint32_t *header, const void *payload);
extern const cgi_reply_routes alarm_reply_routes;

// NVR alarm outputs (alarm_outputs.cpp).
int on_get_alarm_outputs(char *arg);
int on_get_alarm_output(char *arg);
int on_set_alarm_output(char *arg);
int on_set_alarm_output_state(char *arg);
int on_get_all_alarmout_names(char *arg);

// NVR alarm inputs: the older pages, the action dialog and the name list
// (alarm_inputs.cpp).
int on_get_alarm_inputs(char *arg);
int on_get_alarm_input(char *arg);
int on_set_alarm_input(char *arg);
int on_set_alarm_input_name(char *arg);
int on_set_alarm_input_info(char *arg);
int on_get_nvr_alarm_input(char *arg);
int on_set_nvr_alarm_input(char *arg);
int on_get_all_alarmin_names(char *arg);

struct json_object;
// 0 when `obj` holds "id" 0-15, "enable" 0-2, "type" 0 or 1, "triChannels"
// (any value), "triAlarms" >= 0 and "interval" >= 0; -1 at the first key
// that is missing or out of range.
int check_alarm_input_info(json_object *obj);

// Camera alarm inputs and outputs (camera_alarms.cpp).
int on_get_camera_alarm_input(char *arg);
int on_set_camera_alarm_input(char *arg);
int on_get_camera_alarm_output(char *arg);
int on_set_camera_alarm_output(char *arg);
int on_set_camera_alarm_output_state(char *arg);
void on_get_camera_alarm_input_cb(int count, const void *payload);
void on_get_camera_alarm_output_cb(int count, const void *payload);
