// The PTZ module: handlers and reply printers of its pages, by the file that
// holds them (OnPtz.cpp holds the table, the routes and the dispatcher).
#pragma once

#include <json-c/json.h>

#include <cstddef>
#include <cstdint>

struct cgi_reply_routes;

// The module's reply dispatcher; every daemon request of the module names it.
int on_ptz_ipc_callback(int value, const uint32_t *header, const void *payload);
extern const cgi_reply_routes ptz_reply_routes;

// The operation-log entry (OP_LOG_PTZ) of a page's channel `chn`, logged
// from 1, with the parameter of a steering command (OP_LOG_PARAM_GENERAL) or
// of a changed setting (OP_LOG_PARAM_PTZ_SETTING) (ptz_control.cpp).
void ptz_log(int parameter, int chn);
// Sends `size` bytes of `cmd` with `code` without waiting, answers "OK" and
// logs `parameter` on `chn`: 0 (ptz_control.cpp).
int ptz_notify_ok(int code, const void *cmd, size_t size, int parameter, int chn);

// Steering, presets, patterns and the camera's PTZ information
// (ptz_control.cpp).
int on_send_ptz_cmd(char *arg);
int on_preset_op(char *arg);
int on_set_ptz_pattern(char *arg);
int on_get_ptz_info(char *arg);
int on_set_ptz_preset_call(char *arg);
int on_set_ptz_zomm(char *arg);
int on_set_ipc_speed(char *arg);
int on_get_ptzsupport_info(char *arg);
// 0 when a command body (check_ptz_cmd_info) or a preset body
// (check_preset_info) passes, else -1.
int check_ptz_cmd_info(json_object *req);
int check_preset_info(json_object *req);
void on_ptz_reply_info(int count, const void *payload);
void on_set_ipc_common_cb(int count, const void *payload);
void on_ip_ptzsupport_cb(int count, const void *payload);

// Direct control, the LED state and the basic settings (ptz_basic.cpp).
int on_cgi_set_ptz_control(char *arg);
int on_cgi_get_led_status(char *arg);
int on_cgi_get_ptz_basic(char *arg);
int on_cgi_set_ptz_basic(char *arg);
void on_cgi_set_ptz_control_cb(int count, const void *payload);
void on_cgi_get_led_status_cb(int count, const void *payload);
void on_cgi_get_ptz_basic_cb(int count, const void *payload);
void on_cgi_set_ptz_basic_cb(int count, const void *payload);

// Tours of a channel (stored, then announced), tours of a fisheye stream,
// tour start and stop (ptz_tours.cpp). A tour number outside 1-8, or a
// stored tour's channel outside 0-63, gets no answer and changes nothing.
int on_set_ptz_tour_set(char *arg);
int on_set_ptz_tour_clear(char *arg);
int on_set_fish_ptz_tour_set(char *arg);
int on_set_ptz_tour_run(char *arg);
int on_set_ptz_tour_stop(char *arg);

// The serial PTZ port of a channel (ptz_ports.cpp). check_ptzport_info: 0
// when "cnt" and "chnid" are present and every port setting is present and
// in its range, else -1.
int on_get_ptzport_info(char *arg);
int on_set_ptzport_info(char *arg);
int check_ptzport_info(json_object *req);

// The manual PTZ speeds of a channel (ptz_speeds.cpp).
int on_get_ptz_speed(char *arg);
int on_set_ptz_speed(char *arg);
