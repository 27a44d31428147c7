// The event-action model every event source shares: notices, log entries, action texts.
#include "page/event_action.h"

#include "link/cgi_oplog.h"
#include "page/page.h"


// Moves a source's linked actions between the browser's dialog, the database and other channels,
// steered by an event_source that names its tables. Saving writes just the keys the dialog holds,
// copying reads a full snapshot and writes it to the channels of a mask, and printing resolves one
// key at a time. An empty table name means the source lacks that table, and its step is skipped. A
// caller that saves and then copies can run event_check_tables first, so that an unreadable table
// shows up before anything is written.
void event_notify(kx_sock_callback module, int code, int id)
{
    int32_t payload = id;
    page_notify(module, code, &payload, sizeof payload);
}

// The payload is 8 bytes here against 4 in event_notify, so the code must be one whose receiver
// expects a mask rather than an id.
void event_notify_mask(kx_sock_callback module, int code, uint64_t mask)
{
    page_notify(module, code, &mask, sizeof mask);
}

void event_log(kx_sock_callback module, int parameter, int id)
{
    // An id forwarded unchecked may be INT32_MAX: chanNo stays at the top.
    const long long channel = static_cast<long long>(id) + 1;
    // The logged number is one above the id, so id 0 is logged as 1. The sum is made in long long
    // because INT32_MAX + 1 would overflow an int.
    page_log(module, OP_LOG_SETTINGS, parameter,
             static_cast<int>(channel > INT32_MAX ? INT32_MAX : channel));
}

// Only the first %d is replaced, by plain text search and not by printf, so other percent signs
// pass through. "abc_%d" with index 3 gives "abc_3"; a pattern without %d comes back unchanged and
// a null one as an empty name.
std::string event_table_name(const char *pattern, int index)
{
    std::string name = pattern ? pattern : "";
    size_t at = name.find("%d");
    if (at != std::string::npos)
        name.replace(at, 2, std::to_string(index));
    return name;
}

// True when `dialog` gives schedule `key` into `s`; a refused one sets `rc`
// to -1.
static bool schedule_given(json_object *dialog, const char *key, schedule &s, int &rc)
{
    // There are three outcomes: 0 means s is filled, a refused text also fails the caller's chain
    // through rc, and any other result just means the key is skipped with rc unchanged.
    const int got = get_schedule_by_json(dialog, key, &s);
    if (got == CGI_TEXT_REFUSED)
        rc = -1;
    return got == 0;
}

int event_save_tables(json_object *dialog, const event_source &src)
{
    const int id = src.key.id;
    // The stored HTTP row (its password) is read before anything is written.
    http_notification_params http;
    // 1 is what get_http_params_by_json returns for an absent key, so a source without the table
    // takes the same path and skips the write at the end.
    const int http_given =
        src.http_params.empty() ? 1 : get_http_params_by_json(id, &http, dialog, "httpParams", src.http_params.c_str());
    if (http_given < 0)
        return -1;
    int rc = 0;
    schedule s;
    // The rc test stops the loop after a failed write and also after a refused text, which
    // schedule_given reports through rc while returning false.
    for (size_t i = 0; i < src.schedule_count && rc == 0; ++i)
        if (schedule_given(dialog, src.schedules[i].key, s, rc))
            rc = src.schedules[i].write(src.key, &s);
    // The order of the tests matters: schedule_given comes last, so a key whose table the source
    // lacks is not parsed and cannot fail the save.
    if (rc == 0 && !src.white_schedule.empty() && schedule_given(dialog, "white", s, rc)) {
        param_table_selector sel = page_table_selector(id, src.white_schedule.c_str());
        rc = write_whiteled_effective_schedule(KXDB_PATH, &s, &sel);
    }
    if (rc == 0 && !src.warning_schedule.empty() && schedule_given(dialog, "warningLight", s, rc)) {
        param_table_selector sel = page_table_selector(id, src.warning_schedule.c_str());
        rc = write_warning_light_effective_schedule(KXDB_PATH, &s, &sel);
    }
    if (rc == 0 && !src.http_schedule.empty() && schedule_given(dialog, "httpSche", s, rc))
        rc = write_http_notification_schedule(KXDB_PATH, &s, src.http_schedule.c_str(), id);

    // The array needs no clearing here: the parser clears it when the key is present, and when the
    // key is absent the write is skipped.
    whiteled_params white[WHITELED_PARAMS_ROWS];
    if (rc == 0 && !src.white_params.empty() && get_white_params_by_json(id, white, dialog, "whiteInfo") == 0)
        rc = write_whiteled_params_all(KXDB_PATH, white, src.white_params.c_str(), id);
    warning_light_params light[WARNING_LIGHT_PARAMS_ROWS];
    if (rc == 0 && !src.warning_params.empty() &&
        get_warning_light_params_by_json(id, light, dialog, "warningLightInfo") == 0)
        rc = write_warning_light_params_all(KXDB_PATH, light, src.warning_params.c_str(), id);
    // http is filled only when the result was 0; for 1 it is still uninitialized and must not be
    // written.
    if (rc == 0 && http_given == 0)
        rc = write_http_notification_params(KXDB_PATH, &http, src.http_params.c_str(), id);
    return rc == 0 ? 0 : -1;
}

int event_save_ptz(json_object *dialog, const event_source &src)
{
    json_object *rows = cgi_json_member(dialog, "ptzParams");
    // Gives 0 for no rows or refused ones, 1 when stored and -1 when the write failed. The
    // video-loss save adds this to its count of changes.
    return rows ? set_ptz_params_by_json(src.key.id, src.ptz_type, rows) : 0;
}

// Every table of an instance as its pages show it: read in full before any
// target is written, so that a failed read changes nothing.
struct event_tables {
    // Entry i belongs to schedules[i] of the source; reading and copying both rely on that shared
    // index.
    schedule kinds[EVENT_SOURCE_MAX_SCHEDULES];
    ptz_params ptz[PTZ_PARAMS_ROWS];
    schedule white;
    whiteled_params white_rows[WHITELED_PARAMS_ROWS];
    schedule warning;
    warning_light_params warning_rows[WARNING_LIGHT_PARAMS_ROWS];
    schedule http;
    http_notification_params http_rec;
};

static int read_event_tables(const event_source &src, event_tables &t)
{
    // Tables without a stored row stay cleared and are copied like that, so a target channel loses
    // its own settings there instead of keeping them.
    memset(&t, 0, sizeof t);
    const int id = src.key.id;
    int count = 0;
    // kinds has a fixed size, so a source with more schedules fails here, before the loop could
    // write past its end.
    int rc = src.schedule_count <= EVENT_SOURCE_MAX_SCHEDULES ? 0 : -1;
    for (size_t i = 0; i < src.schedule_count && rc == 0; ++i)
        rc = kxdb_cleared_if_absent(src.schedules[i].read(src.key, &t.kinds[i]));
    // PTZ rows are selected by a type number, which has no empty form, so this read has no skip
    // test. count is only scratch, as the copy passes whole arrays.
    if (rc == 0)
        rc = kxdb_cleared_if_absent(read_ptz_params(KXDB_PATH, t.ptz, src.ptz_type, id, &count));
    if (rc == 0 && !src.white_schedule.empty()) {
        param_table_selector sel = page_table_selector(id, src.white_schedule.c_str());
        rc = kxdb_cleared_if_absent(read_whiteled_effective_schedule(KXDB_PATH, &t.white, &sel));
    }
    if (rc == 0 && !src.white_params.empty()) {
        param_table_selector sel = page_table_selector(id, src.white_params.c_str());
        rc = kxdb_cleared_if_absent(read_whiteled_params(KXDB_PATH, t.white_rows, &sel, &count));
    }
    if (rc == 0 && !src.warning_schedule.empty()) {
        param_table_selector sel = page_table_selector(id, src.warning_schedule.c_str());
        rc = kxdb_cleared_if_absent(read_warning_light_effective_schedule(KXDB_PATH, &t.warning, &sel));
    }
    if (rc == 0 && !src.warning_params.empty()) {
        param_table_selector sel = page_table_selector(id, src.warning_params.c_str());
        rc = kxdb_cleared_if_absent(read_warning_light_params(KXDB_PATH, t.warning_rows, &sel, &count));
    }
    if (rc == 0 && !src.http_schedule.empty())
        rc = kxdb_cleared_if_absent(
            read_http_notification_schedule(KXDB_PATH, &t.http, src.http_schedule.c_str(), id));
    if (rc == 0 && !src.http_params.empty())
        rc = kxdb_cleared_if_absent(
            read_http_notification_params(KXDB_PATH, &t.http_rec, src.http_params.c_str(), id));
    return rc == 0 ? 0 : -1;
}

// Writes in the order the snapshot was read and stops at the first failure. The selectors carry
// the source's id; the targets come from mask alone.
static int copy_event_tables(const event_source &src, const event_tables &t, uint64_t mask)
{
    const int id = src.key.id;
    int rc = 0;
    for (size_t i = 0; i < src.schedule_count && rc == 0; ++i)
        rc = src.schedules[i].copy(src.key, &t.kinds[i], mask);
    if (rc == 0)
        rc = copy_ptz_params_all(KXDB_PATH, t.ptz, src.ptz_type, mask);
    if (rc == 0 && !src.white_schedule.empty()) {
        param_table_selector sel = page_table_selector(id, src.white_schedule.c_str());
        rc = copy_whiteled_effective_schedules(KXDB_PATH, &t.white, &sel, mask);
    }
    if (rc == 0 && !src.white_params.empty())
        rc = copy_whiteled_params(KXDB_PATH, src.white_params.c_str(), t.white_rows, mask);
    if (rc == 0 && !src.warning_schedule.empty()) {
        param_table_selector sel = page_table_selector(id, src.warning_schedule.c_str());
        rc = copy_warning_light_effective_schedules(KXDB_PATH, &t.warning, &sel, mask);
    }
    if (rc == 0 && !src.warning_params.empty())
        rc = copy_warning_light_params(KXDB_PATH, src.warning_params.c_str(), t.warning_rows, mask);
    if (rc == 0 && !src.http_schedule.empty())
        rc = copy_http_notification_schedules(KXDB_PATH, &t.http, src.http_schedule.c_str(), mask);
    if (rc == 0 && !src.http_params.empty())
        rc = copy_http_notification_params(KXDB_PATH, src.http_params.c_str(), &t.http_rec, mask);
    return rc == 0 ? 0 : -1;
}

int event_copy_tables(const event_source &src, uint64_t mask)
{
    if (mask == 0)
        return 0;
    // The snapshot is read afresh even when event_check_tables ran before, because a dialog saved
    // in between may have changed these tables.
    event_tables t;
    if (read_event_tables(src, t) != 0)
        return -1;
    return copy_event_tables(src, t, mask);
}

int event_check_tables(const event_source &src)
{
    // The snapshot is thrown away; only whether it could be read in full matters.
    event_tables t;
    return read_event_tables(src, t);
}

// The schedule of `key` of the source as the pages show it: a schedule that
// was never stored prints as the cleared one. 1 with *value, 0 for a key
// that names no schedule, -1 when it cannot be read.
static int event_key_schedule_json(const char *key, const event_source &src, json_object **value)
{
    const int id = src.key.id;
    schedule s;
    memset(&s, 0, sizeof s);
    const event_schedule_table *kind = nullptr;
    // The source's own schedule keys are matched before the fixed names below, so they win if the
    // two ever coincide.
    for (size_t i = 0; i < src.schedule_count && !kind; ++i)
        if (strcmp(key, src.schedules[i].key) == 0)
            kind = &src.schedules[i];
    // A source without a table of the kind (an empty name) has none stored.
    int rc = KXDB_NO_ROW;
    if (kind) {
        rc = kind->read(src.key, &s);
    } else if (strcmp(key, "white") == 0) {
        param_table_selector sel = page_table_selector(id, src.white_schedule.c_str());
        if (!src.white_schedule.empty())
            rc = read_whiteled_effective_schedule(KXDB_PATH, &s, &sel);
    } else if (strcmp(key, "warningLight") == 0) {
        param_table_selector sel = page_table_selector(id, src.warning_schedule.c_str());
        if (!src.warning_schedule.empty())
            rc = read_warning_light_effective_schedule(KXDB_PATH, &s, &sel);
    } else if (strcmp(key, "httpSche") == 0) {
        if (!src.http_schedule.empty())
            rc = read_http_notification_schedule(KXDB_PATH, &s, src.http_schedule.c_str(), id);
    } else {
        return 0;
    }
    // The KXDB_NO_ROW that rc starts with counts as success here, so a source without the table
    // still prints the key, with the cleared schedule.
    if (kxdb_cleared_if_absent(rc) != 0)
        return -1;
    *value = get_schedule_json_object(&s);
    return 1;
}

// The parameter rows of `key` (or the audio mask) of the source. 1 with
// *value, 0 for another key, -1 when they cannot be read.
static int event_key_rows_json(const char *key, const event_source &src, json_object **value)
{
    const int id = src.key.id;
    if (strcmp(key, "whiteInfo") == 0)
        *value = get_white_params_json_object(id, src.white_params.c_str());
    else if (strcmp(key, "warningLightInfo") == 0)
        *value = get_warning_light_params_json_object(id, src.warning_params.c_str());
    else if (strcmp(key, "httpParams") == 0)
        *value = get_http_params_json_object(id, src.http_params.c_str());
    else if (strcmp(key, "ptzParams") == 0)
        *value = get_ptz_params_json_object(src.ptz_type, id);
    else if (strcmp(key, "audioIdMask") == 0)
        *value = get_audio_file_id_mask_json();
    else
        return 0;
    // A null value can only come from a failed read, since the printers give an empty array or
    // object when nothing is stored.
    return *value ? 1 : -1;
}

int event_print_key(json_object *obj, const char *key, const event_source &src)
{
    json_object *value = nullptr;
    int found = event_key_schedule_json(key, src, &value);
    // The rows are tried only for a key that names no schedule; a schedule that could not be read
    // keeps its -1.
    if (found == 0)
        found = event_key_rows_json(key, src, &value);
    // json_object_object_add takes over the reference, so value is not released here. For 0 and -1
    // nothing is added.
    if (found > 0)
        json_object_object_add(obj, key, value);
    return found;
}
