// The camera module: handlers and reply printers of its pages, by the file
// that holds them (OnCamera.cpp holds the table, the routes and the
// dispatcher).
#pragma once

#include <json-c/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct cgi_reply_routes;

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
// A stream address as the pages show it: the password of its user-info
// removed ("rtsp://admin:secret@cam/live" gives "rtsp://admin:@cam/live");
// an address without one is returned as it is.
std::string rtsp_url_without_password(const std::string &url);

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
