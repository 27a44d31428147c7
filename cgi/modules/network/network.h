// The network module: handlers and reply printers of its pages, by the file
// that holds them (OnNetwork.cpp holds the table, the routes and the
// dispatcher).
#pragma once

#include "link/cgi_ipc.h"
#include "page/page.h"

#include <cstdint>

struct json_object;

// The module's reply dispatcher; every daemon request of the module names it.
int on_network_ipc_callback(int value, const uint32_t *header, const void *payload);
// The reply routes the dispatcher serves (besides the printers that take no
// payload, which it calls on their code alone).
extern const cgi_reply_routes network_reply_routes;

// Sends REQ_APPLY_SERVICE for the settings section `section` (cut to 31
// characters, NUL-padded), without waiting.
void network_apply_service(const char *section);

// The printer of a reply of one int result: {"res": result}.
void network_print_res(int count, const void *payload);

// Clock and NTP (time.cpp).
int on_get_time_info(char *arg);
int on_set_time_info(char *arg);
// 0 when the body holds the keys a time write needs, else -1.
int check_time_info(json_object *obj);
// Reply 6701: confirms the clock with REQ_SYSTEM_TIME_SET, writes nothing.
void on_set_systime_cb(int count, const void *payload);

// Interfaces and their bond (interfaces.cpp).
int on_get_network_info(char *arg);
int on_set_network_info(char *arg);
// 0 when "mode" is present and 0 to 2 and "enableNetwork1", "networkType",
// "enableNetwork2" and "networkType2" are each present and 0 or 1, else -1.
// The write stores what it is given and does not call it.
int check_network_info(json_object *obj);
int on_get_network_mode(char *arg);
int on_restart_network(char *arg);
int on_get_mac0(char *arg);
int on_cgi_set_default_route(char *arg);
// Reply 6724: the page's name for the shared printer.
inline constexpr cgi_reply_printer on_cgi_set_default_route_cb = network_print_res;

// Service ports and push messages (ports.cpp).
int on_get_port_info(char *arg);
int on_set_port_info(char *arg);
int on_get_access_info(char *arg);
int on_get_poe_max(char *arg);
// 0 when the body holds valid switches and ports, else -1.
int check_port_info(json_object *obj);
// 1 when `port` is reserved for the PoE cameras ("max_poe_num" 4, 8 or 16:
// 23001 up to 23000 + max_poe_num), else 0; -1 when the count cannot be read.
int is_poe_reserved_port(int port);
// 1 when a port other than the stored one may not be taken: reserved for
// PoE cameras, or in use by a local service (or not to be told); else 0;
// -1 when the PoE count cannot be read.
int network_port_refused(int port, int stored);

// SNMP agent (snmp.cpp).
int on_get_snmp_info(char *arg);
int on_set_snmp_info(char *arg);

// Multicast address of the live streams (multicast.cpp).
int on_cgi_get_multicast(char *arg);
int on_cgi_set_multicast(char *arg);
// Reply 6729: the page's name for the shared printer.
inline constexpr cgi_reply_printer on_cgi_set_multicast_cb = network_print_res;

// Address conflicts (ip_conflict.cpp).
int on_ip_conflict(char *arg);
int on_ip_conflict_by_dev(char *arg);
void on_ip_conflict_cb(int count, const void *payload);

// PPPoE dial-up (pppoe.cpp).
int on_get_pppoe_info(char *arg);
int on_set_pppoe_info(char *arg);
// 0 when "enable" is present and 0 or 1, else -1.
int check_pppoe_info(json_object *obj);

// Dynamic DNS (ddns.cpp).
int on_get_ddns_info(char *arg);
int on_set_ddns_info(char *arg);
int on_get_ddns_status(char *arg);
// Reply 8309, {"status": status}: the page's name for the shared printer.
inline constexpr cgi_reply_printer on_get_ddns_status_cb = on_cgi_common_json_cb;
// 0 when "enable" is 0 or 1 and "updateFreq" is not negative, else -1.
int check_ddns_info(json_object *obj);

// The alarm mail account and its test mail (email.cpp).
int on_get_email_info(char *arg);
int on_set_email_info(char *arg);
int on_test_email(char *arg);
void on_test_email_cb(int count, const void *payload);
// 0 when "smtpPort" and "captureInterval" are not negative, "enableTls" is
// 0..2 and "enableAttach" 0 or 1, else -1.
int check_email_info(json_object *obj);

// P2P access and its connection test (p2p.cpp).
int on_get_p2p_info(char *arg);
int on_set_p2p_info(char *arg);
int on_test_p2p(char *arg);
int on_cgi_p2p_unbind_device(char *arg);
void on_p2p_status_info_cb(int count, const void *payload);
void on_enable_p2p_cb(int count, const void *payload);
void on_disable_p2p_cb(int count, const void *payload);
void on_cgi_p2p_unbind_device_cb(int count, const void *payload);

// HTTPS certificates and the web server's switch (https.cpp).
int on_create_https_cert(char *arg);
int on_get_cert_info(char *arg);
int on_download_cert_req(char *arg);
int on_delete_cert_req(char *arg);
int on_install_cert(char *arg);
int on_delete_cert(char *arg);
int on_set_https_enable(char *arg);
int on_get_https_enable(char *arg);
int on_get_cert_req_info(char *arg);
// Reply 8316: the certificate or request is made ("OK").
void on_resp_create_cert(int count, const void *payload);
// Reply 8318: "OK" when the daemon accepts the installed certificate (1),
// else "Error".
void on_resp_install_cert(int count, const void *payload);
// Installs the private key of the upload argument `path` (as /7084 takes
// its certificate) as ssl_key.pem, readable by its owner only; "OK", or
// "Error" for a file that holds no private key (it is removed), or nothing
// for an argument that names no upload.
int on_install_key(char *path);
// Makes the CA working folder anew (demoCA with newcerts, index.txt and the
// serial 01) and the request folder, and takes away what other accounts
// could do in the ssl folder: nothing there is world-writable, the key is
// 0600, the daemon's folders are writable by owner and group.
void config_ssl_environment();
