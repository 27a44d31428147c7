// The JSON readers and converters of request bodies: field readers, week
// schedules in their three forms, and the event-action parameter lists.
#include "fuzz_root.h"
#include "json_owner.h"
#include "page/action_json.h"
#include "page/json_read.h"
#include "page/schedule_json.h"

#include <cstdint>
#include <cstring>
#include <string>

// Parses the input once as JSON and runs the converters over the same object, so one input reaches
// all of them. Text that gives no object ends the run early. Schedules that convert are also
// turned back into JSON, which exercises the writers with values the readers accepted.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Called for its effect: the first call creates the directory and sets NVR_ROOT, and later
    // runs reuse it.
    fuzz_root();
    const std::string text(reinterpret_cast<const char *>(data), size);
    // The owner releases the parsed object on each return path; the converters below only borrow
    // it through get().
    JsonPtr obj(get_request_tokener_json_object(text.c_str()));
    if (!obj)
        return 0;
    int n = 0;
    char buf[64];
    on_cgi_get_int_from_json(obj.get(), "id", &n);
    (void)on_cgi_get_string_from_json(obj.get(), "name", buf, sizeof buf);
    (void)on_cgi_get_string_from_json(obj.get(), "name", buf, 1);

    // Zeroed once and then shared by the three forms, so a later reader starts from whatever an
    // earlier one left.
    schedule s;
    memset(&s, 0, sizeof s);
    if (get_schedule_by_json(obj.get(), "schedule", &s) == 0)
        JsonPtr(get_schedule_json_object(&s));
    (void)get_schedule_by_json_ex(obj.get(), "schedule", &s);
    // Only a schedule that was read successfully is written back, and the temporary owner frees
    // the result at once.
    if (get_schedule_by_json_ipc(obj.get(), "schedule", &s) == 0)
        JsonPtr(get_schedule_json_object_ipc(&s));

    event_chn_alarmout outs[2];
    memset(outs, 0, sizeof outs);
    (void)get_event_chn_alarmout_by_object(1, obj.get(), "alarmout", outs);
    whiteled_params white[WHITELED_PARAMS_ROWS];
    get_white_params_by_json(1, white, obj.get(), "whiteled");
    peoplecnt_wled_params pcnt[PEOPLECNT_WLED_PARAMS_ROWS];
    memset(pcnt, 0, sizeof pcnt);
    get_pcnt_white_params_by_json(1, pcnt, obj.get(), "whiteled");
    warning_light_params light[WARNING_LIGHT_PARAMS_ROWS];
    get_warning_light_params_by_json(1, light, obj.get(), "warninglight");
    ptz_params ptz[PTZ_PARAMS_ROWS];
    // The same member is converted under three kinds into the same rows, so the later passes run
    // over rows that may already be filled.
    for (int kind : {0, 20, 99})
        get_ptz_params_by_json(1, kind, cgi_json_member(obj.get(), "ptz"), ptz);
    get_copy_flag_by_json(obj.get(), "copyTo", "copyCount");
    return 0;
}
