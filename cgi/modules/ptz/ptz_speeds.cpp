// The manual PTZ speeds of a channel, kept in the database only.
#include "ptz/ptz.h"

#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"

// "foucs_speed" is the browser's key in both directions.
static constexpr record_field<ptz_speed> ptz_speed_fields[] = {
    RECORD_INT(ptz_speed, "pan_speed", pan),
    RECORD_INT(ptz_speed, "tilt_speed", tilt),
    RECORD_INT(ptz_speed, "zoom_speed", zoom),
    RECORD_INT(ptz_speed, "foucs_speed", focus),
};

// The body's "camId", a stored channel row. A body without one gets no
// answer.
static constexpr page_int_rule speed_channel =
    page_member_index("camId", PAGE_INT_PRESENT, PTZ_SPEED_ROWS);

// The body's channel row and its stored speeds; false, without an answer,
// when the body has no row or the row cannot be read.
static bool ptz_speed_body(const char *arg, JsonPtr &req, int *chn, ptz_speed *speed)
{
    return page_body_int_or_reply(arg, req, speed_channel, chn, PAGE_NO_ANSWER) &&
           read_ptz_speed(KXDB_PATH, speed, *chn) == 0;
}

int on_get_ptz_speed(char *arg)
{
    JsonPtr req;
    int chn;
    ptz_speed speed;
    if (!ptz_speed_body(arg, req, &chn, &speed))
        return -1;
    page_reply_record(ptz_speed_fields, speed);
    return 0;
}

int on_set_ptz_speed(char *arg)
{
    JsonPtr req;
    int chn;
    ptz_speed speed;
    if (!ptz_speed_body(arg, req, &chn, &speed))
        return -1;
    if (!record_take(req.get(), ptz_speed_fields, speed, RECORD_CLEAR_ABSENT))
        return -1;
    speed.camId = chn;
    if (write_ptz_speed(KXDB_PATH, &speed) != 0)
        return -1;
    reply_ok();
    ptz_log(OP_LOG_PARAM_PTZ_SETTING, chn);
    return 0;
}
