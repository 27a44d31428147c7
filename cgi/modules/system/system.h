// The system module: handlers and reply printers of its pages.
#pragma once

#include <cstdint>

// The module's reply dispatcher; every daemon request of the module names it.
int on_system_ipc_callback(int value, const uint32_t *header, const void *payload);

// Pages of the module table itself.
int on_upload_ignored(char *arg);
int on_download_stub(char *arg);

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
