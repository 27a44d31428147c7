// The clock and its settings: time zone, daylight saving, NTP, and a time
// set by hand, which the core daemon applies.
#include "network/network.h"

#include "json_owner.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "network_records.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "page/page_stored.h"
#include "req_codes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// "failoverMode" 2: the clock is not set from the manual time.
#define TIME_FAILOVER_NO_MANUAL 2

static constexpr record_field<time_conf> time_fields[] = {
    RECORD_INT(time_conf, "ntpEnable", ntpEnable),
    RECORD_INT(time_conf, "dstEnable", dstEnable),
    RECORD_TEXT(time_conf, "timeZone", timeZone),
    RECORD_TEXT(time_conf, "timeZoneName", timeZoneName),
    RECORD_TEXT(time_conf, "ntpServer", ntpServer),
    RECORD_INT(time_conf, "syncEnable", syncEnable),
    RECORD_INT(time_conf, "syncInterval", syncInterval),
    RECORD_INT(time_conf, "syncPc", syncPc),
};

// A date part as a text of at least `digits` digits.
static void add_number_text(json_object *o, const char *key, int digits, int value)
{
    char text[16];
    snprintf(text, sizeof text, "%.*d", digits, value);
    cgi_json_add_text(o, key, text);
}

int on_get_time_info(char *)
{
    time_conf conf;
    memset(&conf, 0, sizeof conf);
    if (!page_stored_or_reply(read_time(KXDB_PATH, &conf), PAGE_NO_ANSWER))
        return -1;
    const time_t now = time(nullptr);
    struct tm local;
    memset(&local, 0, sizeof local);
    localtime_r(&now, &local);
    JsonPtr o(json_object_new_object());
    add_number_text(o.get(), "dateYear", 4, local.tm_year + 1900);
    add_number_text(o.get(), "dateMon", 2, local.tm_mon + 1);
    add_number_text(o.get(), "dateDay", 2, local.tm_mday);
    add_number_text(o.get(), "dateHour", 2, local.tm_hour);
    add_number_text(o.get(), "dateMin", 2, local.tm_min);
    add_number_text(o.get(), "dateSec", 2, local.tm_sec);
    char server_time[32];
    strftime(server_time, sizeof server_time, "%Y-%m-%d %H:%M:%S", &local);
    cgi_json_add_text(o.get(), "serverTime", server_time);
    record_print(o.get(), time_fields, conf);
    reply_json(o.get());
    return 0;
}

int check_time_info(json_object *obj)
{
    if (!page_int_in(obj, {"ntpEnable", PAGE_INT_PRESENT, 0, 1}) ||
        !page_int_in(obj, {"dstEnable", PAGE_INT_PRESENT, 0, 1}))
        return -1;
    for (const char *key : {"timeZone", "timeZoneName", "syncEnable", "syncInterval", "syncPc"})
        if (!cgi_json_member(obj, key))
            return -1;
    return 0;
}

int on_set_time_info(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_time_info(obj.get()) != 0)
        return -1;
    // The request holds the whole record.
    time_conf conf;
    memset(&conf, 0, sizeof conf);
    char manual[128] = "";
    if (!record_take(obj.get(), time_fields, conf, RECORD_CLEAR_ABSENT) ||
        on_cgi_get_string_from_json(obj.get(), "manualTime", manual, sizeof manual) == CGI_TEXT_REFUSED)
        return -1;
    const int failover = cgi_json_member_int(obj.get(), "failoverMode");
    // Stored before the daemon sets the clock: the log entry below follows
    // whatever the daemon answers, so a change not stored ends here.
    if (write_time(KXDB_PATH, &conf) != 0 || !page_store())
        return -1;
    // The daemon takes the quoted text as data; it is cut to the field.
    system_time_req req;
    memset(&req, 0, sizeof req);
    if (conf.ntpEnable != 1 && failover != TIME_FAILOVER_NO_MANUAL) {
        const std::string quoted = "\"" + std::string(manual) + "\"";
        memcpy(req.text, quoted.data(), std::min(quoted.size(), sizeof req.text - 1));
    }
    // One answer, after the daemon: "OK" only once the clock is set.
    if (page_exchange(on_network_ipc_callback, REQ_SET_SYSTEM_TIME, &req, sizeof req,
                      PAGE_JSON_ERROR) != 0)
        reply_ok();
    page_log(on_network_ipc_callback, OP_LOG_TIME, OP_LOG_PARAM_GENERAL, 0);
    return 0;
}

void on_set_systime_cb(int, const void *)
{
    page_print_done([] { page_notify(on_network_ipc_callback, REQ_SYSTEM_TIME_SET, nullptr, 0); });
}
