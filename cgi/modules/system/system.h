// The system module: handlers and reply printers of its pages.
#pragma once

#include <cstdint>

// The module's reply dispatcher; every daemon request of the module names it.
int on_system_ipc_callback(int value, const uint32_t *header, const void *payload);

// Pages of the module table itself.
int on_upload_ignored(char *arg);
int on_download_stub(char *arg);

// Firmware and camera upgrades (upgrade.cpp).
int on_upgrade_system(char *arg);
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
