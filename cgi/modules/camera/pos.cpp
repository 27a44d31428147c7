// Point-of-sale terminals: their overlay settings and their actions as an
// event source.
#include "base/text_field.h"
#include "camera/camera.h"
#include "json_owner.h"
#include "kxdb.h"
#include "page/event_action.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"

#include <cstring>

// The name field holds 36 bytes; the browser's limit is 32 characters.
#define POS_NAME_LENGTH 32

// Used to print all terminals and to take one from a body. The strings are the names the browser
// sees, so "characterEncodeing" has to keep this spelling on both sides. The set page replaces the
// "id" taken here with the checked one.
static constexpr record_field<pos_settings> pos_fields[] = {
    RECORD_INT(pos_settings, "id", id),
    RECORD_INT(pos_settings, "enable", enable),
    RECORD_TEXT(pos_settings, "name", name),
    RECORD_INT(pos_settings, "protocol", protocol),
    RECORD_INT(pos_settings, "connectionMode", connectionMode),
    RECORD_TEXT(pos_settings, "ip", ip),
    RECORD_INT(pos_settings, "liveviewDisplay", liveviewDisplay),
    RECORD_INT(pos_settings, "displayChannel", displayChannel),
    RECORD_INT(pos_settings, "startX", startX),
    RECORD_INT(pos_settings, "startY", startY),
    RECORD_INT(pos_settings, "areaWidth", areaWidth),
    RECORD_INT(pos_settings, "areaHeight", areaHeight),
    RECORD_INT(pos_settings, "characterEncodeing", characterEncodeing),
    RECORD_INT(pos_settings, "fontSize", fontSize),
    RECORD_INT(pos_settings, "fontColor", fontColor),
    RECORD_INT(pos_settings, "overlayMode", overlayMode),
    RECORD_INT(pos_settings, "displayTime", displayTime),
    RECORD_INT(pos_settings, "timeout", timeout),
    RECORD_TEXT(pos_settings, "privacy1", privacy1),
    RECORD_TEXT(pos_settings, "privacy2", privacy2),
    RECORD_TEXT(pos_settings, "privacy3", privacy3),
    RECORD_INT(pos_settings, "port", port),
    RECORD_INT(pos_settings, "nvrPort", nvrPort),
    RECORD_INT(pos_settings, "clearTime", clearTime),
};

// A schedule kind of the terminals (read_pos_schedule).
template <int Kind>
static constexpr event_schedule_table pos_kind(const char *json_key)
{
    // Kind is a template argument because the lambdas must not capture anything to become function
    // pointers. All kinds share one read and one write function, which tell them apart by this
    // last argument. There is no copy function.
    return {json_key, [](const event_key &k, schedule *s) { return read_pos_schedule(KXDB_PATH, s, k.id, Kind); },
            [](const event_key &k, const schedule *s) { return write_pos_schedule(KXDB_PATH, s, k.id, Kind); },
            nullptr};
}

// The numbers are storage kinds, not positions: "httpSche" is the sixth row but uses kind 6, and 5
// is not used here. Renumbering them would point a key at another stored schedule.
static const event_schedule_table pos_schedules[] = {
    pos_kind<0>("effective"), pos_kind<1>("audible"), pos_kind<2>("email"),
    pos_kind<3>("ptz"),       pos_kind<4>("white"),   pos_kind<6>("httpSche"),
};

static event_source pos_source(int id)
{
    // Unlike the face and people-counting sources, the HTTP schedule is not named here; it is the
    // "httpSche" row of pos_schedules.
    return {{id, 0},
            pos_schedules,
            sizeof pos_schedules / sizeof pos_schedules[0],
            "",
            "pos_whiteled_params",
            "",
            "",
            "",
            "pos_http_notification_params",
            PTZ_TYPE_POS};
}

// The body's terminal: "id", a whole number 0-7.
static constexpr page_int_rule pos_terminal =
    page_member_index("id", PAGE_INT_WHOLE, POS_TERMINALS);

// Answers with the settings of all terminals but the actions of only the one named by "id". A
// failed read of any terminal fails the page, even if the one asked for could be read.
int on_cgi_get_pos_info(char *arg)
{
    JsonPtr body;
    int id;
    if (!page_body_int_or_reply(arg, body, pos_terminal, &id, PAGE_JSON_ERROR))
        return -1;
    pos_settings terminals[POS_TERMINALS];
    memset(terminals, 0, sizeof terminals);
    pos_event rec;
    memset(&rec, 0, sizeof rec);
    if (read_rows_each(KXDB_PATH, read_pos_setting, terminals, POS_TERMINALS) != 0 ||
        read_pos_event(KXDB_PATH, &rec, id) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    JsonPtr reply(json_object_new_object());
    json_object *list = json_object_new_array();
    for (const pos_settings &t : terminals) {
        json_object *o = json_object_new_object();
        record_print(o, pos_fields, t);
        json_object_array_add(list, o);
    }
    json_object_object_add(reply.get(), "pos", list);
    // Tested before it is added, so a failure gives the error answer and not a reply with a null
    // "action". The terminals already built are freed with reply.
    json_object *action = camera_source_action_json(pos_source(id), rec);
    if (!action) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    json_object_object_add(reply.get(), "action", action);
    reply_json(reply.get());
    return 0;
}

// Reads the stored settings, lays the body over them, stores the optional actions and then the
// settings, and sends the notice last. Each failure answers PAGE_JSON_ERROR and returns before the
// steps that follow.
int on_cgi_set_pos_info(char *arg)
{
    JsonPtr body;
    int id;
    if (!page_body_int_or_reply(arg, body, pos_terminal, &id, PAGE_JSON_ERROR))
        return -1;
    pos_settings terminal;
    memset(&terminal, 0, sizeof terminal);
    // The body is applied only after a successful read, so with RECORD_KEEP_ABSENT the keys it
    // lacks keep their stored values and not zeros.
    if (read_pos_setting(KXDB_PATH, &terminal, id) != 0 ||
        !record_take(body.get(), pos_fields, terminal, RECORD_KEEP_ABSENT)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // pos_fields also takes "id", and write_pos_setting finds the terminal by the record alone, so
    // the checked number is put back.
    terminal.id = id;
    // Cuts the name to 32 bytes: a 35-byte name loses its last 3, and a shorter one is unchanged
    // because its own end comes first.
    terminal.name[POS_NAME_LENGTH] = '\0';
    // Stored before the settings, so a refused action returns with the terminal's stored settings
    // unchanged.
    if (json_object *action = cgi_json_member(body.get(), "action")) {
        pos_event rec;
        memset(&rec, 0, sizeof rec);
        if (read_pos_event(KXDB_PATH, &rec, id) != 0) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
        // Names the record's owner for write_pos_event, which gets no id of its own; for terminals
        // this member holds the terminal id.
        rec.chnid = id;
        if (camera_take_source_action(action, pos_source(id), rec) != 0 || write_pos_event(KXDB_PATH, &rec) != 0) {
            page_answer_write(PAGE_JSON_ERROR);
            return -1;
        }
    }
    if (write_pos_setting(KXDB_PATH, &terminal) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // Copied to a 32-bit variable so that the size of the payload is fixed.
    int32_t payload = id;
    page_exchange(on_camera_ipc_callback, REQ_POS_CHANGED, &payload, sizeof payload, PAGE_JSON_ERROR);
    return 0;
}

// The page's name for the shared printer camera_print_res.
void on_cgi_set_pos_info_cb(int count, const void *payload)
{
    camera_print_res(count, payload);
}
