// The request's unit of work on the configuration database: its reads and
// writes are one transaction per database file (kxdb_unit_*), stored whole
// or not at all, and a changing request holds the write lock from its first
// read, so no other request's change falls between its read and its write.
// Whatever leaves the request while the unit holds changes not yet stored
// waits for them: its notifications to the core daemon and its reply.
#pragma once

#include "access/dispatchreq.h"
#include "kxsocket.h"

// Starts the unit on the request's thread, after the session check, as the
// request's row takes the database (web_res_unit).
void cgi_begin_unit(web_unit kind);

// For a request of a changing row that turns out to store nothing (an
// option that only reads): before its first database call, its unit
// becomes a reading one, so that it never waits for another's write lock.
void cgi_unit_reads_only();

// Stores what the unit holds. Then its held notifications are sent in the
// order of their sends, and its held reply is written. When a database call
// of the unit failed, nothing of the unit is stored and the notifications
// are dropped (the page has answered the failure: its reply is written).
// When the commit itself fails, the reply, written for changes that are
// not stored, is dropped as well: the request answers nothing. 0 when
// stored (or nothing was held), -1 when not. Later calls start the unit's
// next transaction. cgi_start_ipc calls it before every send.
int cgi_store_unit();

// cgi_store_unit, then the unit ends: at the end of the request.
int cgi_end_unit();

// A notification with its link (cgi_start_ipc with `nowait` 1, then
// cgi_stop_ipc), held while the unit holds changes not yet stored: sent when
// it stores them, never when it stores nothing.
void cgi_send_notice(kx_sock_callback callback, int code, int size, const void *data);
