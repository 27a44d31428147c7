// The status module: handlers and reply printers of its pages, by the file
// that holds them (OnStatus.cpp holds the table, the routes and the
// dispatcher).
#pragma once

#include <cstdint>

struct cgi_reply_routes;

// The module's reply dispatcher; every daemon request of the module names it.
int on_status_ipc_callback(int value, const uint32_t *header, const void *payload);
extern const cgi_reply_routes status_reply_routes;

// Status pages (status_pages.cpp). Each waiting page ignores its argument.
int on_get_network_status(char *arg);
int on_get_network_speed(char *arg);
int on_get_camera_status(char *arg);
int on_get_event_status(char *arg);
// Writes no reply.
int on_status_noop(char *arg);
int on_get_disk_summary(char *arg);
int on_get_vca_support_all(char *arg);
int on_get_group_status(char *arg);
int on_cgi_get_online_user_status(char *arg);
void on_get_network_status_cb(int count, const void *payload);
void on_get_network_speed_cb(int count, const void *payload);
// Lists every channel up to "max_cameras"; channels without a record of
// the reply get "--" fields.
void on_get_camera_status_cb(int count, const void *payload);
void on_get_event_status_cb(int count, const void *payload);
void on_get_disk_summary_cb(int count, const void *payload);
void on_get_vca_support_all_cb(int count, const void *payload);
void on_cgi_get_online_user_status_cb(int count, const void *payload);

// Packet capture (packet_capture.cpp): administrators only.
int on_start_packet_capture(char *arg);
int on_stop_packet_capture(char *arg);
int on_download_packet_capture(char *arg);
