// How the video pages read their bodies: the keys a set needs, the one
// member a getter asks the daemon about, the target lists of the batch
// pages.
#include "video.h"

#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"

bool video_has_keys(json_object *body, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (!cgi_json_member(body, key))
            return false;
    return true;
}

int video_ask_member(const char *arg, const char *key, int code, const page_answer &error)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    const int32_t value = cgi_json_member_int(body.get(), key);
    page_exchange(on_video_ipc_callback, code, &value, sizeof value, error);
    return 0;
}

std::vector<int> video_target_ids(json_object *body, const char *count_key, const char *array_key,
                                  int limit)
{
    std::vector<int> ids;
    json_object *list = cgi_json_member(body, array_key);
    const int count = cgi_json_member_int(body, count_key);
    for (size_t i = 0; i < cgi_json_length(list) && count > 0 && i < static_cast<size_t>(count); ++i) {
        int id;
        if (cgi_json_int_value(cgi_json_element(list, i), &id) && id >= 0 && id < limit)
            ids.push_back(id);
    }
    return ids;
}

uint64_t video_target_mask(const std::vector<int> &ids)
{
    uint64_t mask = 0;
    for (int id : ids)
        if (id >= 0 && id < NVR_MAX_CHANNELS)
            mask |= uint64_t(1) << id;
    return mask;
}
