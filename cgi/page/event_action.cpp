#include "page/event_action.h"

#include "page/page.h"


void event_notify(kx_sock_callback module, int code, int id)
{
    int32_t payload = id;
    page_notify(module, code, &payload, sizeof payload);
}

void event_notify_mask(kx_sock_callback module, int code, uint64_t mask)
{
    page_notify(module, code, &mask, sizeof mask);
}

void event_log(kx_sock_callback module, int parameter, int id)
{
    // An id forwarded unchecked may be INT32_MAX: chanNo stays at the top.
    const long long channel = static_cast<long long>(id) + 1;
    page_log(module, EVENT_LOG_CHANGE, parameter,
             static_cast<int>(channel > INT32_MAX ? INT32_MAX : channel));
}

std::string event_table_name(const char *pattern, int index)
{
    std::string name = pattern ? pattern : "";
    size_t at = name.find("%d");
    if (at != std::string::npos)
        name.replace(at, 2, std::to_string(index));
    return name;
}

static param_table_selector selector(const std::string &table, int id)
{
    param_table_selector sel;
    memset(&sel, 0, sizeof sel);
    sel.id = id;
    copy_field(sel.table_name, table.c_str());
    return sel;
}

void event_save_tables(json_object *dialog, const event_source &src)
{
    const int id = src.key.id;
    schedule s;
    for (size_t i = 0; i < src.schedule_count; ++i)
        if (get_schedule_by_json(dialog, src.schedules[i].key, &s) == 0)
            src.schedules[i].write(src.key, &s);
    if (!src.white_schedule.empty() && get_schedule_by_json(dialog, "white", &s) == 0) {
        param_table_selector sel = selector(src.white_schedule, id);
        write_whiteled_effective_schedule(KXDB_PATH, &s, &sel);
    }
    if (!src.warning_schedule.empty() && get_schedule_by_json(dialog, "warningLight", &s) == 0) {
        param_table_selector sel = selector(src.warning_schedule, id);
        write_warning_light_effective_schedule(KXDB_PATH, &s, &sel);
    }
    if (!src.http_schedule.empty() && get_schedule_by_json(dialog, "httpSche", &s) == 0)
        write_http_notification_schedule(KXDB_PATH, &s, src.http_schedule.c_str(), id);

    whiteled_params white[WHITELED_PARAMS_ROWS];
    if (!src.white_params.empty() && get_white_params_by_json(id, white, dialog, "whiteInfo") == 0)
        write_whiteled_params_all(KXDB_PATH, white, src.white_params.c_str(), id);
    warning_light_params light[WARNING_LIGHT_PARAMS_ROWS];
    if (!src.warning_params.empty() &&
        get_warning_light_params_by_json(id, light, dialog, "warningLightInfo") == 0)
        write_warning_light_params_all(KXDB_PATH, light, src.warning_params.c_str(), id);
    http_notification_params http;
    if (!src.http_params.empty() &&
        get_http_params_by_json(id, &http, dialog, "httpParams", src.http_params.c_str()) == 0)
        write_http_notification_params(KXDB_PATH, &http, src.http_params.c_str(), id);
}

int event_save_ptz(json_object *dialog, const event_source &src)
{
    json_object *rows = cgi_json_member(dialog, "ptzParams");
    return rows && set_ptz_params_by_json(src.key.id, src.ptz_type, rows) ? 1 : 0;
}

void event_copy_tables(const event_source &src, uint64_t mask)
{
    if (mask == 0)
        return;
    const int id = src.key.id;
    schedule s;
    for (size_t i = 0; i < src.schedule_count; ++i) {
        memset(&s, 0, sizeof s);
        if (src.schedules[i].read(src.key, &s) == 0)
            src.schedules[i].copy(src.key, &s, mask);
    }
    ptz_params ptz[PTZ_PARAMS_ROWS];
    memset(ptz, 0, sizeof ptz);
    int count = 0;
    if (read_ptz_params(KXDB_PATH, ptz, src.ptz_type, id, &count) == 0)
        copy_ptz_params_all(KXDB_PATH, ptz, src.ptz_type, mask);
    if (!src.white_schedule.empty()) {
        param_table_selector sel = selector(src.white_schedule, id);
        memset(&s, 0, sizeof s);
        if (read_whiteled_effective_schedule(KXDB_PATH, &s, &sel) == 0)
            copy_whiteled_effective_schedules(KXDB_PATH, &s, &sel, mask);
    }
    if (!src.white_params.empty()) {
        whiteled_params rows[WHITELED_PARAMS_ROWS];
        memset(rows, 0, sizeof rows);
        param_table_selector sel = selector(src.white_params, id);
        if (read_whiteled_params(KXDB_PATH, rows, &sel, &count) == 0)
            copy_whiteled_params(KXDB_PATH, src.white_params.c_str(), rows, mask);
    }
    if (!src.warning_schedule.empty()) {
        param_table_selector sel = selector(src.warning_schedule, id);
        memset(&s, 0, sizeof s);
        if (read_warning_light_effective_schedule(KXDB_PATH, &s, &sel) == 0)
            copy_warning_light_effective_schedules(KXDB_PATH, &s, &sel, mask);
    }
    if (!src.warning_params.empty()) {
        warning_light_params rows[WARNING_LIGHT_PARAMS_ROWS];
        memset(rows, 0, sizeof rows);
        param_table_selector sel = selector(src.warning_params, id);
        if (read_warning_light_params(KXDB_PATH, rows, &sel, &count) == 0)
            copy_warning_light_params(KXDB_PATH, src.warning_params.c_str(), rows, mask);
    }
    if (!src.http_schedule.empty()) {
        memset(&s, 0, sizeof s);
        if (read_http_notification_schedule(KXDB_PATH, &s, src.http_schedule.c_str(), id) == 0)
            copy_http_notification_schedules(KXDB_PATH, &s, src.http_schedule.c_str(), mask);
    }
    if (!src.http_params.empty()) {
        http_notification_params rec;
        memset(&rec, 0, sizeof rec);
        if (read_http_notification_params(KXDB_PATH, &rec, src.http_params.c_str(), id) == 0)
            copy_http_notification_params(KXDB_PATH, src.http_params.c_str(), &rec, mask);
    }
}

// A schedule that was never stored prints as the cleared one.
bool event_print_key(json_object *obj, const char *key, const event_source &src)
{
    const int id = src.key.id;
    schedule s;
    memset(&s, 0, sizeof s);
    json_object *value = nullptr;
    bool is_schedule = true;
    const event_schedule_table *kind = nullptr;
    for (size_t i = 0; i < src.schedule_count && !kind; ++i)
        if (strcmp(key, src.schedules[i].key) == 0)
            kind = &src.schedules[i];
    if (kind) {
        kind->read(src.key, &s);
    } else if (strcmp(key, "white") == 0) {
        param_table_selector sel = selector(src.white_schedule, id);
        read_whiteled_effective_schedule(KXDB_PATH, &s, &sel);
    } else if (strcmp(key, "warningLight") == 0) {
        param_table_selector sel = selector(src.warning_schedule, id);
        read_warning_light_effective_schedule(KXDB_PATH, &s, &sel);
    } else if (strcmp(key, "httpSche") == 0) {
        read_http_notification_schedule(KXDB_PATH, &s, src.http_schedule.c_str(), id);
    } else {
        is_schedule = false;
    }
    if (is_schedule)
        value = get_schedule_json_object(&s);
    else if (strcmp(key, "whiteInfo") == 0)
        value = get_white_params_json_object(id, src.white_params.c_str());
    else if (strcmp(key, "warningLightInfo") == 0)
        value = get_warning_light_params_json_object(id, src.warning_params.c_str());
    else if (strcmp(key, "httpParams") == 0)
        value = get_http_params_json_object(id, src.http_params.c_str());
    else if (strcmp(key, "ptzParams") == 0)
        value = get_ptz_params_json_object(src.ptz_type, id);
    else if (strcmp(key, "audioIdMask") == 0)
        value = json_object_new_int(get_audio_file_id_mask());
    else
        return false;
    json_object_object_add(obj, key, value);
    return true;
}
