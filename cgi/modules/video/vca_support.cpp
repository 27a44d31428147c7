// Whether a channel's camera runs video content analysis, and of which kind.
#include "vca.h"

#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"
#include "vca_support_records.h"
#include "video.h"

int on_get_vca_support(char *arg)
{
    // The daemon answers for whatever channel it is asked.
    return video_ask_member(arg, "channel", REQ_GET_VCA_SUPPORT, PAGE_JSON_ERROR);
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
