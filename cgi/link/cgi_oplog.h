// The operation-log record a changing handler sends to the core daemon.
#pragma once

#include "kxfs.h"
#include "link/cgi_ipc.h"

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
