// The storage module: handlers and reply printers of its pages, by the file
// that holds them (OnStorage.cpp holds the table, the routes and the
// dispatcher).
#pragma once

#include "link/cgi_ipc.h"
#include "page/page.h"

#include <cstdint>

struct json_object;

// The module's reply dispatcher; every daemon request of the module names it.
int on_storage_ipc_callback(int value, const uint32_t *header, const void *payload);
extern const cgi_reply_routes storage_reply_routes;

// Shared by the pages of the module.
// The printers of a reply of one int result. "OK" for 0, else "Error": the
// page's exchange returns CGI_REPLY_DONE for "OK" and CGI_REPLY_REFUSED for
// "Error".
void storage_print_ok_or_error(int count, const void *payload);
// {"result": result}.
void storage_print_result(int count, const void *payload);

// Disks (disks.cpp).
int on_get_disk_info(char *arg);
int on_set_disk_info(char *arg);
int on_format_disk(char *arg);
int on_get_format_progress(char *arg);
int on_set_recycle_mode(char *arg);
int on_get_recycle_mode(char *arg);
int on_get_smart_attr(char *arg);
int on_del_disk(char *arg);
// 0 for {"portId": 0-35, "property": 0 or 1}, else -1.
int check_disk_info(json_object *obj);
// Gets the reply's byte length: whole records of 464 bytes are read.
void on_get_storage_info_cb(int length, const void *payload);
void on_format_disk_cb(int count, const void *payload);
void on_get_smart_attr_cb(int count, const void *payload);
void on_get_recycle_mode_cb(int count, const void *payload);
void on_set_recycle_cb(int count, const void *payload);
// Reply 8421: the pages' name for the shared printer.
inline constexpr cgi_reply_printer on_remove_raid_cb = storage_print_ok_or_error;
// Reply 8496: prints nothing; g_callback_done is CGI_REPLY_DONE when the
// disk was dropped, CGI_REPLY_REFUSED when the daemon keeps it.
void on_del_disk_cb(int count, const void *payload);

// RAID (raid.cpp).
int on_create_raid(char *arg);
int on_remove_raid(char *arg);
int on_set_hot_space(char *arg);
int on_rebuild_raid(char *arg);
int on_get_raid_mode(char *arg);
int on_set_raid_mode(char *arg);
// 0 for an "id" of 10 to 15, an "enable" member and "sata_port",
// "sata_cnt" and "level" present and not negative, else -1.
int check_raid_info(json_object *obj);
// Replies 8420, 8423, 8424 and 8425: the pages' names for the shared printer.
inline constexpr cgi_reply_printer on_create_raid_cb = storage_print_ok_or_error;
inline constexpr cgi_reply_printer on_create_space_cb = storage_print_ok_or_error;
inline constexpr cgi_reply_printer on_remove_space_cb = storage_print_ok_or_error;
inline constexpr cgi_reply_printer on_rebuild_raid_cb = storage_print_ok_or_error;

// Network disks (nas.cpp).
int on_del_disk_nas(char *arg);
int on_add_disk_nas(char *arg);
int on_search_disk_nas(char *arg);
int on_update_disk_nas(char *arg);
// Reply 8508: the page's name for the shared printer.
inline constexpr cgi_reply_printer on_del_disk_nas_cb = storage_print_ok_or_error;
void on_update_disk_nas_cb(int count, const void *payload);
void on_search_disk_nas_cb(int count, const void *payload);

// Disk groups and quotas (quotas.cpp).
int on_get_quota_info(char *arg);
int on_set_quota_info(char *arg);
int on_set_group_info(char *arg);
// Gets the reply's byte length: the head, then the whole entries it holds.
void on_get_quota_info_cb(int length, const void *payload);
// Reply 8530: the page's name for the shared printer.
inline constexpr cgi_reply_printer on_set_quota_info_cb = storage_print_ok_or_error;

// eSATA backup (esata.cpp).
int on_get_esata_auto_backup_status(char *arg);
int on_get_esata_auto_backup_info(char *arg);
int on_set_esata_auto_backup_info(char *arg);
int on_get_export_disk_info(char *arg);
int on_format_esata_disk_web(char *arg);
int on_cgi_get_auto_backup_status(char *arg);
int on_cgi_set_auto_backup_stop(char *arg);
int on_cgi_get_format_info(char *arg);
void on_get_esata_auto_backup_status_cb(int count, const void *payload);
void on_get_export_disk_info_cb(int count, const void *payload);
void on_cgi_get_format_info_cb(int count, const void *payload);
// Replies 6316, 8535 and 8537, {"result": n}: the pages' names for the
// shared printer.
inline constexpr cgi_reply_printer on_set_esata_auto_backup_info_cb = storage_print_result;
inline constexpr cgi_reply_printer on_format_esata_disk_web_cb = storage_print_result;
inline constexpr cgi_reply_printer on_cgi_set_auto_backup_stop_cb = storage_print_result;
// Reply 8536, {"status": n}: the page's name for the shared printer.
inline constexpr cgi_reply_printer on_cgi_get_auto_backup_status_cb = on_cgi_common_json_cb;
