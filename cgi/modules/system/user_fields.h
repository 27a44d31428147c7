// The fields of the `user` record that the login reply and the account pages
// carry under their own JSON keys, in the order the pages list them.
#pragma once

#include "kxdb.h"

#include <cstdint>

struct user_int_field {
    const char *key;
    int32_t user::*field;
};

struct user_text_field {
    const char *key;
    char (user::*field)[USER_CHANNELS_LEN];
};

inline constexpr user_int_field user_local_rights[10] = {
    {"localLiveView", &user::localLiveView},
    {"localPlayback", &user::localPlayback},
    {"localRetrieve", &user::localRetrieve},
    {"localSmartAnalysis", &user::localSmartAnalysis},
    {"localEvent", &user::localEvent},
    {"localCamera", &user::localCamera},
    {"localStorage", &user::localStorage},
    {"localSettings", &user::localSettings},
    {"localStatus", &user::localStatus},
    {"localShutdown", &user::localShutdown},
};

inline constexpr user_int_field user_remote_rights[10] = {
    {"remoteLiveView", &user::remoteLiveView},
    {"remotePlayback", &user::remotePlayback},
    {"remoteRetrieve", &user::remoteRetrieve},
    {"remoteSmartAnalysis", &user::remoteSmartAnalysis},
    {"remoteEvent", &user::remoteEvent},
    {"remoteCamera", &user::remoteCamera},
    {"remoteStorage", &user::remoteStorage},
    {"remoteSettings", &user::remoteSettings},
    {"remoteStatus", &user::remoteStatus},
    {"remoteShutdown", &user::remoteShutdown},
};

// In the order of the record's channel masks.
inline constexpr user_text_field user_channel_strings[4] = {
    {"localliveview", &user::localliveview},
    {"localplayback", &user::localplayback},
    {"remoteliveview", &user::remoteliveview},
    {"remoteplayback", &user::remoteplayback},
};
