// The live login sessions, shared by all request processes.
//
// One file per session in a folder of mode 0700 ("/var/run/websession"),
// named by the 32-digit id and holding the stamp of the credential the login
// accepted and the user name. Entries are written to a temporary name and
// renamed, under the folder's lock, so a look-up sees a whole entry or none.
// A session that has not been used for SESSION_IDLE_SECONDS is no longer
// live; every successful look-up renews it. Each account holds at most
// SESSION_USER_MAX sessions, so that with at most 100 accounts the store
// stays bounded and no login of one account ends another's session.
#pragma once

#include "kxdb.h"

#include <cstddef>
#include <cstdint>
#include <string>

#define SESSION_ID_LEN 32
#define SESSION_IDLE_SECONDS (30 * 60)
#define SESSION_USER_MAX 32
// The hexadecimal digits of a session's credential stamp.
#define SESSION_STAMP_LEN 16

// A new id of 32 decimal digits from the system's random source, NUL-terminated
// in a buffer of at least 33 bytes. Returns 0, or -1 when no random bytes came.
int get_session_id(char *buffer);

// Adds the session of a login of `account`: its entry holds the account's
// name and a stamp of its id, name and password hash (keyed by the session
// id; never the hash itself). First removes the idle sessions and, when the
// account holds SESSION_USER_MAX, its own least recently used ones, so that
// the new one fits; the sessions of other accounts stay. 0, or -1 for an id
// not of 32 digits or a store that cannot be written.
int session_store_add(const char *session_id, const user &account);
bool session_store_is_live(const char *session_id);
int session_store_remove(const char *session_id);

// Copies the user name of a live session into `user` (size bytes) and, when
// `stamp` is given, the stamp of the credential it was issued for
// (SESSION_STAMP_LEN + 1 bytes): one look-up, which renews the session. 0,
// or -1 when the id names no live session.
int session_store_user(const char *session_id, char *user, size_t size, char *stamp = nullptr);

// True when `stamp`, the one session_store_user gave for `session_id`, is
// that of the credential `account` holds now and the login would still
// accept the account: the same id, name and password hash (letter case
// aside), enabled and not of type 3.
bool session_store_issued_for(const char *session_id, const char *stamp, const user &account);

// Ends every session of `user_name` (account deleted, renamed, given a new
// password or made type 3).
int session_store_remove_user(const char *user_name);

// SipHash-2-4, a keyed digest made for short inputs, of `message` under the
// key whose 16 bytes are k0 and then k1, each in little-endian order: the
// digest of the credential stamps.
uint64_t session_store_siphash(uint64_t k0, uint64_t k1, const std::string &message);

// The value of the request's "sessionId" cookie into `out` (64 bytes);
// false when it is missing, empty or longer than 63 characters.
bool get_request_session_id(char *out, size_t size);

