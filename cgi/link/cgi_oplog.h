// The operation-log record a changing handler sends to the core daemon.
#pragma once

#include "kxfs.h"
#include "link/cgi_ipc.h"

// The codes of the operation log that the pages write and read: every page
// names its entry with these (the main types, OP_LOG_MAIN_*, are beside the
// record in op_log_record.h).
//
// In a search, the sub-type that stands for every sub-type of its main type.
inline constexpr int OP_LOG_SUB_ALL = 10;

// Sub-types of main type OP_LOG_MAIN_OPERATION.
inline constexpr int OP_LOG_RESTART = 200;
inline constexpr int OP_LOG_LOGIN = 201;
inline constexpr int OP_LOG_LOGOUT = 202;
inline constexpr int OP_LOG_UPGRADE = 203;
inline constexpr int OP_LOG_SETTINGS = 204;         // a settings change; the parameter says which
inline constexpr int OP_LOG_CHANNEL_NOTICE = 205;
inline constexpr int OP_LOG_PTZ = 206;
inline constexpr int OP_LOG_DISK_FORMAT = 207;
inline constexpr int OP_LOG_LIVE_VIEW = 208;
inline constexpr int OP_LOG_PLAYBACK = 209;
inline constexpr int OP_LOG_CAMERA_ADD = 210;
inline constexpr int OP_LOG_CAMERA_REMOVE = 211;
inline constexpr int OP_LOG_STREAM = 212;
inline constexpr int OP_LOG_CONFIG_EXPORT = 213;
inline constexpr int OP_LOG_CONFIG_IMPORT = 214;
inline constexpr int OP_LOG_RESTORE = 215;
inline constexpr int OP_LOG_IMAGE = 217;
inline constexpr int OP_LOG_NAS_ADD = 219;
inline constexpr int OP_LOG_NAS_DELETE = 220;
inline constexpr int OP_LOG_NAS_CHANGE = 221;
inline constexpr int OP_LOG_DISK_DELETE = 224;
inline constexpr int OP_LOG_TIME = 225;
inline constexpr int OP_LOG_REMOTE_USER = 227;

// Main type OP_LOG_MAIN_OPERATION has two blocks of sub-types: 101-144 and
// the block of those above, 200-228.
inline constexpr int OP_LOG_OPERATION_FIRST = 101;
inline constexpr int OP_LOG_OPERATION_LAST = 144;
inline constexpr int OP_LOG_OPERATION2_FIRST = OP_LOG_RESTART;
inline constexpr int OP_LOG_OPERATION2_LAST = 228;

// Sub-type of main type OP_LOG_MAIN_EXCEPTION: an address conflict found by
// a network change.
inline constexpr int OP_LOG_IP_CONFLICT = 406;

// Parameters: what an entry's sub-type was about.
inline constexpr int OP_LOG_PARAM_NONE = 0;
inline constexpr int OP_LOG_PARAM_GENERAL = 900;
inline constexpr int OP_LOG_PARAM_CAMERA_ADD = 901;
inline constexpr int OP_LOG_PARAM_CAMERA_REMOVE = 902;
inline constexpr int OP_LOG_PARAM_STREAM = 903;
inline constexpr int OP_LOG_PARAM_PTZ_SETTING = 904;
inline constexpr int OP_LOG_PARAM_RECORD_MODES = 905;
inline constexpr int OP_LOG_PARAM_RECORD_SETTINGS = 906;
inline constexpr int OP_LOG_PARAM_RECORD_SCHEDULE = 907;
inline constexpr int OP_LOG_PARAM_VIDEO_LOSS = 908;
inline constexpr int OP_LOG_PARAM_MOTION = 909;
inline constexpr int OP_LOG_PARAM_ALARM_IN = 910;
inline constexpr int OP_LOG_PARAM_ALARM_OUT = 911;
inline constexpr int OP_LOG_PARAM_DISPLAY = 913;
inline constexpr int OP_LOG_PARAM_NETWORK = 914;
inline constexpr int OP_LOG_PARAM_PPPOE = 915;
inline constexpr int OP_LOG_PARAM_DDNS = 916;
inline constexpr int OP_LOG_PARAM_EMAIL = 917;
inline constexpr int OP_LOG_PARAM_PORTS = 918;
inline constexpr int OP_LOG_PARAM_DISK = 919;
inline constexpr int OP_LOG_PARAM_HOLIDAY = 920;
inline constexpr int OP_LOG_PARAM_USER_ADD = 921;
inline constexpr int OP_LOG_PARAM_USER_DELETE = 922;
inline constexpr int OP_LOG_PARAM_CAMERA_IO = 923;
inline constexpr int OP_LOG_PARAM_VOLUME_DETECT = 924;
inline constexpr int OP_LOG_PARAM_AUDIO_FILES = 925;

// Starts a record: all bytes zeroed, mainType 4, remote 1, the request's user
// (get_current_username) and client address. 0, or -1 for a null record.
int cgi_init_log_info(op_log_record *record);

// Starts a batch record as cgi_init_log_info starts its leading record, with
// the main type, sub-type, parameter, channel (chanNo) and mask given. 0, or
// -1 for a null record.
int cgi_init_log_mask_info(op_log_mask_record *record, int main_type, int64_t sub_type,
                           int parameter, int channel, uint64_t mask);

// Sends one batch entry (REQ_LOG_WRITE_MASK) for the instances of `mask`,
// with chanNo 0, through the module's dispatcher.
void cgi_send_log_batch(kx_sock_callback dispatcher, int main_type, int64_t sub_type, int parameter,
                        uint64_t mask);

// The user of the request into `buffer` (64 bytes): the user of the session
// that the "sessionId" cookie names; without a live session, the value of the
// "userName" cookie. 0, or -1 when `buffer` is null or neither gives a name
// (the buffer is then empty).
int get_current_username(char *buffer);

// Sends the record with REQ_LOG_WRITE (672 bytes) or REQ_LOG_WRITE_MASK (680
// bytes) as a notification and closes the link again; the module's
// dispatcher is the link's callback (a null one sends nothing).
void cgi_send_log_info(kx_sock_callback dispatcher, const op_log_record *record);
void cgi_send_log_mask_info(kx_sock_callback dispatcher, const op_log_mask_record *record);
