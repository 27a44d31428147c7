// Fisheye modes of a channel and of a camera reached by its address, and the
// privacy-mask edit request: each page passes its values to the core daemon
// and prints what it answers.
#include "video.h"

#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "video_records.h"

#include <cstring>

static constexpr record_field<fisheye_mode> fisheye_mode_fields[] = {
    RECORD_INT(fisheye_mode, "chnid", chnid),
    RECORD_INT(fisheye_mode, "fishmount", fishmount),
    RECORD_INT(fisheye_mode, "fishdisplay", fishdisplay),
    RECORD_INT(fisheye_mode, "fishcorrect", fishcorrect),
};

static constexpr record_field<fisheye_mode> fisheye_info_fields[] = {
    RECORD_INT(fisheye_mode, "chnid", chnid),
    RECORD_INT(fisheye_mode, "result", result),
    RECORD_INT(fisheye_mode, "fishmount", fishmount),
    RECORD_INT(fisheye_mode, "fishdisplay", fishdisplay),
    RECORD_INT(fisheye_mode, "fishcorrect", fishcorrect),
};

// The password goes to the daemon only; nothing prints this record.
static constexpr record_field<fisheye_camera> fisheye_camera_fields[] = {
    RECORD_TEXT(fisheye_camera, "ddns", ddns),
    RECORD_TEXT(fisheye_camera, "ipaddr", ipaddr),
    RECORD_TEXT(fisheye_camera, "username", username),
    RECORD_TEXT(fisheye_camera, "password", password),
    RECORD_INT(fisheye_camera, "port", port),
};

static constexpr record_field<fisheye_info_req> fisheye_info_req_fields[] = {
    RECORD_INT(fisheye_info_req, "transfer", transfer),
    RECORD_INT(fisheye_info_req, "install", install),
    RECORD_INT(fisheye_info_req, "display", display),
};

static constexpr record_field<fisheye_check_reply> fisheye_check_fields[] = {
    RECORD_INT(fisheye_check_reply, "transfer", transfer),
    RECORD_INT(fisheye_check_reply, "install", install),
    RECORD_INT(fisheye_check_reply, "display", display),
    RECORD_INT(fisheye_check_reply, "streamCnt", streamCnt),
};

static constexpr record_field<privacy_edit_req> privacy_edit_fields[] = {
    RECORD_INT(privacy_edit_req, "chnid", chnid),
    RECORD_INT(privacy_edit_req, "maskid", maskid),
};

// The set pages: a cleared record of the body's keys of `fields` (after
// those `before` takes, when given), sent with `code` and awaited. A body
// that does not parse gets no answer, a silent daemon the JSON error.
template <typename T, size_t N>
static int send_fisheye_record(const char *arg, const record_field<T> (&fields)[N], int code,
                               bool (*before)(json_object *, T &) = nullptr)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER))
        return -1;
    T req;
    memset(&req, 0, sizeof req);
    if ((before && !before(body.get(), req)) || !record_take(body.get(), fields, req, RECORD_CLEAR_ABSENT))
        return -1;
    page_exchange(on_video_ipc_callback, code, &req, sizeof req, PAGE_JSON_ERROR);
    return 0;
}

int on_get_fisheye_info(char *arg)
{
    JsonPtr body;
    int32_t id;
    if (!page_body_int_or_reply(arg, body, video_channel_member("id"), &id, PAGE_NO_ANSWER))
        return -1;
    page_exchange(on_video_ipc_callback, REQ_GET_FISHEYE_INFO, &id, sizeof id, PAGE_TEXT_ERROR);
    return 0;
}

void on_get_fisheye_info_cb(int count, const void *payload)
{
    page_print_record<fisheye_mode>(count, payload, [](const fisheye_mode &r) {
        page_reply_record(fisheye_info_fields, r);
    });
}

int on_cgi_set_fisheye_mode(char *arg)
{
    return send_fisheye_record(arg, fisheye_mode_fields, REQ_SET_FISHEYE_MODE);
}

// The page's name for the shared printer of a set's result.
void on_cgi_set_fisheye_mode_cb(int count, const void *payload)
{
    on_vca_set_result_cb(count, payload);
}

int on_cgi_check_fisheye_info(char *arg)
{
    return send_fisheye_record(arg, fisheye_camera_fields, REQ_CHECK_FISHEYE_INFO);
}

void on_cgi_check_fisheye_info_cb(int count, const void *payload)
{
    page_print_record<fisheye_check_reply>(count, payload, [](const fisheye_check_reply &r) {
        JsonPtr o(json_object_new_object());
        cgi_json_add_int(o.get(), "support", r.support == 1 ? 1 : 0);
        record_print(o.get(), fisheye_check_fields, r);
        reply_json(o.get());
    });
}

int on_cgi_set_fisheye_info(char *arg)
{
    return send_fisheye_record<fisheye_info_req>(arg, fisheye_info_req_fields, REQ_SET_FISHEYE_INFO,
                                                 [](json_object *body, fisheye_info_req &req) {
        return record_take(body, fisheye_camera_fields, req.camera, RECORD_CLEAR_ABSENT);
    });
}

int on_cgi_set_privacy_edit(char *arg)
{
    return send_fisheye_record(arg, privacy_edit_fields, REQ_SET_PRIVACY_EDIT);
}
