// The system module: handlers and reply printers of its pages, by the file
// that holds them (OnSystem.cpp holds the table, the routes and the
// dispatcher).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct cgi_reply_routes;

// The module's reply dispatcher; every daemon request of the module names it.
int on_system_ipc_callback(int value, const uint32_t *header, const void *payload);
// The reply routes the dispatcher serves (besides the firmware upgrade's
// result, which it stores as the outcome).
extern const cgi_reply_routes system_reply_routes;

// Pages of the module table itself.
int on_upload_ignored(char *arg);
int on_download_stub(char *arg);

// Firmware and camera upgrades (upgrade.cpp).
int on_upgrade_system(char *arg);
// 6713: the upgrade's result is its outcome, 0 stored as 1 so that the page
// sees a reply at all.
void on_upgrade_firmware_cb(int count, const void *payload);
int on_clean_upgrade_files(char *arg);
int on_cgi_upgrade_system_init(char *arg);
int on_get_online_upgrade(char *arg);
int on_del_online_upgrade(char *arg);
int on_check_nvr_online_upgrade(char *arg);
int on_nvr_online_upgrade(char *arg);
int on_check_ipc_online_upgrade(char *arg);
int on_upgrade_camera(char *arg);
int on_start_upgrade_camera(char *arg);
int on_stop_upgrade_camera(char *arg);
void on_check_nvr_online_upgrade_cb(int count, const void *payload);
void on_get_online_upgrade_cb(int count, const void *payload);
void on_del_online_upgrade_cb(int count, const void *payload);
void on_start_upgrade_camera_cb(int count, const void *payload);
void on_check_ipc_online_upgrade_cb(int count, const void *payload);

// Language list and language pages (language.cpp).
int on_change_language(char *arg);
int on_get_lang_json(char *arg);
int check_language_list(const char *body);

// Branding package (oem.cpp).
int on_upload_oem(char *arg);

// Alarm audio files (audio_files.cpp).
int on_get_audio_file_list(char *arg);
int on_upload_audio_file(char *arg);
int on_add_audio_file(char *arg);
int on_del_audio_file(char *arg);
int on_rename_audio_file(char *arg);
int on_audio_file_action(char *arg);
void on_get_audio_file_list_cb(int count, const void *payload);
void on_add_audio_file_cb(int count, const void *payload);
void on_del_audio_file_cb(int count, const void *payload);
void on_rename_audio_file_cb(int count, const void *payload);
void on_audio_file_action_cb(int count, const void *payload);

// Login and sessions.
int on_user_login(char *arg);
int on_user_logout(char *arg);
// Makes sure the certificate folders exist; 0, or -1 when one could not be made.
int config_ssl_params();
// True for exactly 32 hexadecimal digits: a stored password hash.
bool is_md5_text(const char *text);

// User accounts.
int on_get_user_list(char *arg);
int on_add_new_user(char *arg);
int on_set_user_info(char *arg);
int on_del_user_info(char *arg);
int on_get_oem_user_list(char *arg);
int on_cgi_set_user_info(char *arg);

// E-mail link entry.
int on_user_login_from_mail(char *arg);
void on_user_login_from_mail_cb(int count, const void *payload);

// ---------------------------------------------------------------------------
// Log search, log detail and log export; restart, restore, configuration
// files and diagnosis; device information and general settings; maintenance
// settings.

struct json_object;

// Log search (/1002) and log detail (/1021).
int on_get_log_info(char *arg);
int on_get_log_details(char *arg);
void on_log_search_info_cb(int count, const void *payload);
// Gets the reply's byte length: the text is read within it.
void on_log_web_get_log_detail_cb(int length, const void *payload);
// 0 for a search or export object the pages accept (a plain "language"
// included), else -1.
int check_log_search_info(json_object *obj);
int log_main_type_to_key(int main_type);
// 1 when the entry's chanNo numbers a disk, else 0.
int log_channo_is_disk(int main_type, int sub_type);
// The client address of a log entry as the log pages show it; the stored
// text is read within its field of `size` bytes.
std::string log_display_ip(const char *ip, size_t size);
// The time text in `pattern` as local time, into *seconds; 0, or -1 when the
// text does not match.
int log_parse_time(const char *text, const char *pattern, int32_t *seconds);

// Log export (/1003), export state (/1022), log types (/1015).
int on_download_logfile(char *arg);
int on_check_download_log(char *arg);
int on_get_log_type_list(char *arg);
void on_log_web_export_info_cb(int count, const void *payload);
int log_extra_event_types_enabled();
// One CSV cell: RFC 4180 quoting, and a leading quote mark for
// a text a spreadsheet would read as a formula; `always_quote` for a cell
// that is quoted in any case.
std::string log_csv_text(const std::string &text, bool always_quote = false);

// Restart, restore, configuration files, diagnosis.
int on_restart_device(char *arg);
int on_get_restart_state(char *arg);
int on_restore_device(char *arg);
int on_export_config(char *arg);
int on_download_config(char *arg);
int on_import_config(char *arg);
int on_export_diagnosis(char *arg);
int on_download_diagnosis(char *arg);
// Gets the reply's byte length.
void on_export_diagnosis_cb(int length, const void *payload);
bool fix_motion_defaults();

// Device information and general settings.
int on_get_system_info(char *arg);
int on_set_system_info(char *arg);
int on_get_general_info(char *arg);
int on_set_general_info(char *arg);
void on_get_system_info_cb(int count, const void *payload);
int check_system_info(json_object *obj);
int check_general_info(json_object *obj);
int get_uptime_text(char *buffer, int size);
// Letters, digits, '-' and '.', labels of 1 to 63 characters.
bool is_valid_host_name(const char *name);

// Maintenance settings.
int on_get_auto_maintenance(char *arg);
int on_set_auto_maintenance(char *arg);
int on_get_auto_reboot(char *arg);
int on_set_auto_reboot(char *arg);
int on_get_access_filter(char *arg);
int on_set_access_filter(char *arg);
int on_get_upnp_info(char *arg);
int on_set_upnp_info(char *arg);
int on_clear_fs_dbup_flag(char *arg);
int on_clear_permission_update(char *arg);
int on_modify_poe_camera_pwd(char *arg);
int on_poe_camera_notify(char *arg);
int on_set_camera_ip_batch(char *arg);
void on_modify_poe_camera_pwd_cb(int count, const void *payload);
int check_auto_maintenance(json_object *obj);
