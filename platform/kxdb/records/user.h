// One user account of the configuration database, ids 0-99. The login reads
// it; the account pages create, change, list and free it.
#pragma once

#include <cstddef>
#include <cstdint>

#define USER_MAX_COUNT 100
#define USER_NAME_LEN 64
#define USER_PASSWORD_LEN 36
#define USER_CHANNELS_LEN 65

struct user {
    int32_t id;
    int32_t enable;                       // 1 in use, 0 a free (deleted) slot
    char name[USER_NAME_LEN];
    char password[USER_PASSWORD_LEN];     // MD5 of the password, 32 hex digits
    int32_t type;                         // 0-3; type 3 cannot log in through the web
    char localliveview[USER_CHANNELS_LEN];   // one '0'/'1' per channel
    char localplayback[USER_CHANNELS_LEN];
    char remoteliveview[USER_CHANNELS_LEN];
    char remoteplayback[USER_CHANNELS_LEN];
    uint8_t reserved[33];
    char short_text[19];                  // "0" for an added account
    int32_t localLiveView;
    int32_t localPlayback;
    int32_t localRetrieve;
    int32_t localSmartAnalysis;
    int32_t localEvent;
    int32_t localCamera;
    int32_t localStorage;
    int32_t localSettings;
    int32_t localStatus;
    int32_t localShutdown;
    int32_t remoteLiveView;
    int32_t remotePlayback;
    int32_t remoteRetrieve;
    int32_t remoteSmartAnalysis;
    int32_t remoteEvent;
    int32_t remoteCamera;
    int32_t remoteStorage;
    int32_t remoteSettings;
    int32_t remoteStatus;
    int32_t remoteShutdown;
    int32_t permission;
    int32_t remotePermission;
    // Bit i: character i of localliveview, localplayback, remoteliveview,
    // remoteplayback is '1'; channels 0-31 only.
    uint32_t channel_masks[4];
};

static_assert(sizeof(user) == 528, "user layout");
static_assert(offsetof(user, id) == 0, "user layout");
static_assert(offsetof(user, enable) == 4, "user layout");
static_assert(offsetof(user, name) == 8, "user layout");
static_assert(offsetof(user, password) == 72, "user layout");
static_assert(offsetof(user, type) == 108, "user layout");
static_assert(offsetof(user, localliveview) == 112, "user layout");
static_assert(offsetof(user, localplayback) == 177, "user layout");
static_assert(offsetof(user, remoteliveview) == 242, "user layout");
static_assert(offsetof(user, remoteplayback) == 307, "user layout");
static_assert(offsetof(user, reserved) == 372, "user layout");
static_assert(offsetof(user, short_text) == 405, "user layout");
static_assert(offsetof(user, localLiveView) == 424, "user layout");
static_assert(offsetof(user, remoteLiveView) == 464, "user layout");
static_assert(offsetof(user, permission) == 504, "user layout");
static_assert(offsetof(user, remotePermission) == 508, "user layout");
static_assert(offsetof(user, channel_masks) == 512, "user layout");

// The enabled account named exactly `name` (compared within the name field)
// into *r; KXDB_NO_ROW when there is none, -1 when the accounts cannot be
// read (also a database without the accounts' table); *r is then left as
// it was.
int read_user_by_name(const char *db, user *r, const char *name);
// The number of enabled accounts, or -1 when the database cannot be read.
int read_user_count(const char *db);
// Stores *r in the lowest free id (a slot never used or freed by a delete)
// and sets r->id to it, in one transaction. -1 when every id is in use or
// the database fails.
int add_user(const char *db, user *r);
