// The overlay a camera draws itself on its main stream and sub-stream, read
// and set through the core daemon.
#include "video.h"

#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "video_records.h"

#include <cstring>

// The keys of the get page, in reply order (the font sizes are not shown).
static constexpr record_field<osd_config_req> osd_config_shown_fields[] = {
    RECORD_INT(osd_config_req, "enable_text", enable_text),
    RECORD_TEXT(osd_config_req, "text_name", text_name),
    RECORD_INT(osd_config_req, "textpos", textpos),
    RECORD_INT(osd_config_req, "enable_date", enable_date),
    RECORD_INT(osd_config_req, "datepos", datepos),
    RECORD_INT(osd_config_req, "dateformat", dateformat),
    RECORD_INT(osd_config_req, "enable_text_sub", enable_text_sub),
    RECORD_TEXT(osd_config_req, "text_name_sub", text_name_sub),
    RECORD_INT(osd_config_req, "textpos_sub", textpos_sub),
    RECORD_INT(osd_config_req, "enable_date_sub", enable_date_sub),
    RECORD_INT(osd_config_req, "datepos_sub", datepos_sub),
    RECORD_INT(osd_config_req, "dateformat_sub", dateformat_sub),
};

// The keys the set page takes besides those.
static constexpr record_field<osd_config_req> osd_config_set_fields[] = {
    RECORD_INT(osd_config_req, "ch", ch),
    RECORD_INT(osd_config_req, "fontSize", fontSize),
    RECORD_INT(osd_config_req, "fontSizeSub", fontSizeSub),
    RECORD_INT(osd_config_req, "type", type),
};

// Only the main stream's keys and the channel are required. The sub-stream keys, "fontSizeSub" and
// "type" may be missing, and values are not looked at here. Returns 0 when all the listed keys
// exist, otherwise -1.
int check_osdconfig_info(json_object *body)
{
    return video_has_keys(body, {"ch", "enable_text", "text_name", "textpos", "enable_date", "datepos",
                                 "dateformat", "fontSize"})
               ? 0
               : -1;
}

// The channel is named "id" in this request, whereas the set body calls it "ch".
int on_get_osdconfig(char *arg)
{
    return video_ask_member(arg, "id", REQ_GET_OSD_CONFIG, PAGE_TEXT_ERROR);
}

void on_get_osdconfig_cb(int count, const void *payload)
{
    page_print_record<osd_config_req>(count, payload, [](const osd_config_req &r) {
        // A negative ch in the answer means there is no overlay to show: the reply is then just
        // "disconnect" with 0. Otherwise the overlay fields come first and "disconnect" is 1, so
        // page code must test for 1 as the good case.
        JsonPtr o(json_object_new_object());
        if (r.ch >= 0)
            record_print(o.get(), osd_config_shown_fields, r);
        cgi_json_add_int(o.get(), "disconnect", r.ch >= 0 ? 1 : 0);
        reply_json(o.get());
    });
}

int on_set_osdconfig(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || check_osdconfig_info(body.get()) != 0)
        return -1;
    osd_config_req req;
    memset(&req, 0, sizeof req);
    // Both passes fill the same request: the first takes the keys shared with the get page, the
    // second the channel, font sizes and type. A failure in either returns before anything is
    // sent.
    if (!record_take(body.get(), osd_config_shown_fields, req, RECORD_CLEAR_ABSENT) ||
        !record_take(body.get(), osd_config_set_fields, req, RECORD_CLEAR_ABSENT))
        return -1;
    // No success reply is written here, unlike the event setters, because the outcome depends on
    // the result code that on_set_osdconfig_cb handles.
    page_exchange(on_video_ipc_callback, REQ_SET_OSD_CONFIG, &req, sizeof req, PAGE_TEXT_ERROR);
    return 0;
}

void on_set_osdconfig_cb(int count, const void *payload)
{
    // Three outcomes: 0 replies OK, -1 replies NO_SUPPORT, and any other code, such as -2, gives
    // the general error text.
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        if (result == -1)
            reply_text("NO_SUPPORT");
        else
            reply_ok_or(result == 0, REPLY_ERROR_CAPS);
    });
}
