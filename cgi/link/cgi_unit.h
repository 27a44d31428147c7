// The request's unit of work on the configuration database: its reads and
// writes are one transaction per database file (kxdb_unit_*), stored whole
// or not at all, and a changing request holds the write lock from its first
// read, so no other request's change falls between its read and its write.
// Whatever leaves the request while the unit holds changes not yet stored
// waits for them: its reply, and what the floors above hand the unit to do
// after the store (the link's notifications to the core daemon).
#pragma once

#include "kxdb_engine.h"

#include <functional>

// Starts the unit on the request's thread, after the session check, as the
// request's row takes the database (web_res_unit).
void cgi_begin_unit(kxdb_unit_kind kind);

// For a request of a changing row that turns out to store nothing (an
// option that only reads): before its first database call, its unit
// becomes a reading one, so that it never waits for another's write lock.
void cgi_unit_reads_only();

// Stores what the unit holds. Then its held reply is written, and the
// actions that wait for the store run in the order they were handed over.
// When a database call of the unit failed, nothing of the unit is stored and
// the actions are dropped (the page has answered the failure: its reply is
// written). When the commit itself fails, the reply, written for changes
// that are not stored, is dropped as well: the request answers nothing. 0
// when stored (or nothing was held), -1 when not. Later calls start the
// unit's next transaction. cgi_start_ipc calls it before every send.
int cgi_store_unit();

// cgi_store_unit, then the unit ends: at the end of the request.
int cgi_end_unit();

// The request is refused (a text its reader refused): nothing the unit
// holds since its last store is stored, and nothing that waits for the
// store runs, as after a failed database call; the page answers its
// refusal.
void cgi_unit_refuse();

// Runs `action` once the changes the unit holds now are stored, never when
// the unit stores nothing; at once while it holds none.
void cgi_after_store(std::function<void()> action);
