// The field tables of the `user` record: the rights and channel strings that
// the login reply and the account pages carry under the same keys, in the
// order the pages list them.
#pragma once

#include "kxdb.h"
#include "page/record_json.h"

#define USER_RIGHT(key, member) RECORD_INT(user, key, member)
#define USER_TEXT(key, member) RECORD_TEXT(user, key, member)

inline constexpr record_field<user> user_local_fields[] = {
    USER_RIGHT("localLiveView", localLiveView),
    USER_RIGHT("localPlayback", localPlayback),
    USER_RIGHT("localRetrieve", localRetrieve),
    USER_RIGHT("localSmartAnalysis", localSmartAnalysis),
    USER_RIGHT("localEvent", localEvent),
    USER_RIGHT("localCamera", localCamera),
    USER_RIGHT("localStorage", localStorage),
    USER_RIGHT("localSettings", localSettings),
    USER_RIGHT("localStatus", localStatus),
    USER_RIGHT("localShutdown", localShutdown),
    USER_TEXT("localliveview", localliveview),
    USER_TEXT("localplayback", localplayback),
};

inline constexpr record_field<user> user_remote_fields[] = {
    USER_RIGHT("remoteLiveView", remoteLiveView),
    USER_RIGHT("remotePlayback", remotePlayback),
    USER_RIGHT("remoteRetrieve", remoteRetrieve),
    USER_RIGHT("remoteSmartAnalysis", remoteSmartAnalysis),
    USER_RIGHT("remoteEvent", remoteEvent),
    USER_RIGHT("remoteCamera", remoteCamera),
    USER_RIGHT("remoteStorage", remoteStorage),
    USER_RIGHT("remoteSettings", remoteSettings),
    USER_RIGHT("remoteStatus", remoteStatus),
    USER_RIGHT("remoteShutdown", remoteShutdown),
    USER_TEXT("remoteliveview", remoteliveview),
    USER_TEXT("remoteplayback", remoteplayback),
};

#undef USER_RIGHT
#undef USER_TEXT
