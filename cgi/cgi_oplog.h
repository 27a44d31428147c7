// The operation-log record a changing handler sends to the core daemon.
#pragma once

#include "cgi_ipc.h"
#include "kxfs.h"

// Starts a record: all bytes zeroed, mainType 4, remote 1, the request's user
// (get_current_username) and client address. 0, or -1 for a null record.
int cgi_init_log_info(op_log_record *record);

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
