// The live login sessions, shared by all request processes.
//
// One file per session in a folder of mode 0700 ("/var/run/websession"),
// named by the 32-digit id and holding the user name. Entries are written to
// a temporary name and renamed, under the folder's lock, so a look-up sees a
// whole entry or none. A session that has not been used for
// SESSION_IDLE_SECONDS is no longer live; every successful look-up renews it.
// The store holds at most SESSION_STORE_MAX sessions.
#pragma once

#include <cstddef>

#define SESSION_ID_LEN 32
#define SESSION_IDLE_SECONDS (30 * 60)
#define SESSION_STORE_MAX 128

// A new id of 32 decimal digits from the system's random source, NUL-terminated
// in a buffer of at least 33 bytes. Returns 0, or -1 when no random bytes came.
int get_session_id(char *buffer);

// Adds the session of a login: first removes the idle sessions and, when the
// store is full, the least recently used ones, so that the new one fits.
// 0, or -1 for an id not of 32 digits, a null name or a store that cannot
// be written.
int session_store_add(const char *session_id, const char *user_name);
bool session_store_is_live(const char *session_id);
int session_store_remove(const char *session_id);

// Copies the user name of a live session into `user` (size bytes); 0, or -1
// when the id names no live session.
int session_store_user(const char *session_id, char *user, size_t size);

// Ends every session of `user_name` (account deleted, password changed).
int session_store_remove_user(const char *user_name);

// The value of the request's "sessionId" cookie into `out` (64 bytes);
// false when it is missing, empty or longer than 63 characters.
bool get_request_session_id(char *out, size_t size);

