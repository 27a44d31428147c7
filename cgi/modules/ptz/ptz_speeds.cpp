// The manual PTZ speeds of a channel, kept in the database only.
#include "ptz/ptz.h"

#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/record_json.h"

// "foucs_speed" is the browser's key in both directions.
static constexpr record_field<ptz_speed> ptz_speed_fields[] = {
    RECORD_INT(ptz_speed, "pan_speed", pan),
    RECORD_INT(ptz_speed, "tilt_speed", tilt),
    RECORD_INT(ptz_speed, "zoom_speed", zoom),
    RECORD_INT(ptz_speed, "foucs_speed", focus),
};

// The body's "camId" when it names a stored channel row; -1 otherwise.
static int speed_channel(json_object *req)
{
    int chn = -1;
    if (on_cgi_get_int_from_json(req, "camId", &chn) != 0 || chn < 0 || chn >= PTZ_SPEED_ROWS)
        return -1;
    return chn;
}

int on_get_ptz_speed(char *arg)
{
    JsonPtr req(get_request_tokener_json_object(arg));
    if (!req)
        return -1;
    const int chn = speed_channel(req.get());
    ptz_speed speed;
    if (chn < 0 || read_ptz_speed(KXDB_PATH, &speed, chn) != 0)
        return -1;
    JsonPtr reply(json_object_new_object());
    record_print(reply.get(), ptz_speed_fields, speed);
    reply_json(reply.get());
    return 0;
}

int on_set_ptz_speed(char *arg)
{
    JsonPtr req(get_request_tokener_json_object(arg));
    if (!req)
        return -1;
    const int chn = speed_channel(req.get());
    ptz_speed speed;
    if (chn < 0 || read_ptz_speed(KXDB_PATH, &speed, chn) != 0)
        return -1;
    record_take(req.get(), ptz_speed_fields, speed, RECORD_CLEAR_ABSENT);
    speed.camId = chn;
    if (write_ptz_speed(KXDB_PATH, &speed) != 0)
        return -1;
    reply_ok();
    ptz_log(PTZ_LOG_SETTING, chn);
    return 0;
}
