// Whether a channel's camera runs video content analysis, and of which kind.
#include "vca.h"

#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"
#include "req_codes.h"
#include "vca_support_records.h"
#include "video.h"

int on_get_vca_support(char *arg)
{
    JsonPtr body(get_request_tokener_json_object(arg));
    if (!body)
        return -1;
    // The daemon answers for whatever channel it is asked.
    const int32_t channel = cgi_json_member_int(body.get(), "channel");
    page_exchange(on_video_ipc_callback, REQ_GET_VCA_SUPPORT, &channel, sizeof channel, PAGE_JSON_ERROR);
    return 0;
}

void on_get_vca_support_cb(int count, const void *payload)
{
    page_print_record<vca_support_reply>(count, payload, [](const vca_support_reply &r) {
        JsonPtr o(json_object_new_object());
        json_object_object_add(o.get(), "support", json_object_new_int(r.support));
        json_object_object_add(o.get(), "type", json_object_new_int(r.type));
        reply_json(o.get());
    });
}
