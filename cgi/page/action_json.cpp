// Event-action parameters between the database rows and the browser's JSON.
#include "page/action_json.h"

#include "base/text_field.h"
#include "base/web_utils.h"
#include "link/cgi_unit.h"
#include "page/json_read.h"

#include <cstring>

// Converts event-action rows between the fixed-size database structs and the JSON the browser
// exchanges. The printers clear local rows, read the stored ones into them and build a new value
// the caller owns; null means the read failed, not that nothing was stored. The parsers fill the
// caller's rows from a dialog member and leave the write to the caller, except
// set_ptz_params_by_json, which also stores them. The white-LED, people-counting and warning-light
// parsers share one list walker, and the two LED tables also share their row filler and printer.
static json_object *bounded_string(const char *text, size_t max)
{
    if (!text)
        return json_object_new_string("");
    // strnlen stops at max, so a text field filled to its last byte without a terminator is not
    // read past its end.
    return json_object_new_string_len(text, static_cast<int>(strnlen(text, max)));
}

// Reads a list of rows into rows[0..N-1]: element i into row i until the
// first missing element; `fill` takes the element and whether the list is
// in the object form (its text names chnid) or the positional form.
template <typename Row, size_t N, typename Fill>
static int rows_from_json(json_object *obj, const char *key, Row (&rows)[N], Fill fill)
{
    json_object *m = cgi_json_member(obj, key);
    if (!m)
        return -1;
    // The form is decided once for the whole list from its serialized text: [[3,1,10]] is
    // positional, [{"chnid":3}] is the object form.
    bool objects = strstr(json_object_to_json_string(m), "chnid") != nullptr;
    for (size_t i = 0; i < N; ++i) {
        json_object *e = cgi_json_element(m, i);
        // A list of two elements sets rows 0 and 1 only. The rows after them keep what the caller
        // put there, so they have to be cleared beforehand.
        if (!e)
            break;
        fill(rows[i], e, objects);
    }
    return 0;
}

// Field `key` of an object element, or position `pos` of an array element;
// 0 when absent or of the other kind.
static int row_value(json_object *e, bool objects, const char *key, size_t pos)
{
    // json_object_get_int gives 0 for a null object, so a short positional element such as [3,1]
    // yields time 0 without a check of its own.
    return json_object_get_int(objects ? cgi_json_member(e, key) : cgi_json_element(e, pos));
}

// Works for any row type with these four fields. chn is the source that owns the row, while chnid
// comes from the element.
template <typename Row>
static void fill_led_row(Row &r, int id, json_object *e, bool objects)
{
    r.chn = id;
    r.chnid = row_value(e, objects, "chnid", 0);
    r.mode = row_value(e, objects, "mode", 1);
    r.time = row_value(e, objects, "time", 2);
}

// count is what the database read reported; it is also bounded by N so the loop stays inside the
// array. A count of 0 gives an empty array, not null, because null means a failed read to the
// callers.
template <typename Row, size_t N>
static json_object *led_rows_json(const Row (&rows)[N], int count)
{
    json_object *arr = json_object_new_array();
    for (int i = 0; i < count && i < static_cast<int>(N); ++i) {
        json_object *o = json_object_new_object();
        json_object_object_add(o, "chnid", json_object_new_int(rows[i].chnid));
        json_object_object_add(o, "mode", json_object_new_int(rows[i].mode));
        json_object_object_add(o, "time", json_object_new_int(rows[i].time));
        json_object_array_add(arr, o);
    }
    return arr;
}

// The selector is cleared first so that the bytes after a short table name are zero rather than
// stack leftovers.
param_table_selector page_table_selector(int id, const char *table)
{
    param_table_selector sel;
    memset(&sel, 0, sizeof sel);
    sel.id = id;
    copy_field(sel.table_name, table);
    return sel;
}

// Tells whether the sources of a PTZ kind are channels, which sets the id limit in
// ptz_source_count. The smart-event range covers base + 0 to base + 8, the same nine kinds
// get_smart_event_ptz_type can return, so both have to change together.
static bool channel_kind(int kind)
{
    return kind == PTZ_TYPE_MOTION || kind == PTZ_TYPE_VIDEO_LOSS ||
           (kind >= PTZ_TYPE_SMART_EVENT && kind <= PTZ_TYPE_SMART_EVENT + 8) ||
           (kind >= PTZ_TYPE_ANPR - 1 && kind <= PTZ_TYPE_ANPR + 2) ||
           (kind >= PTZ_TYPE_REGIONAL_PCNT && kind <= PTZ_TYPE_REGIONAL_PCNT + 3) ||
           (kind >= converse_chn_alarmid_to_event_in(0) && kind <= converse_chn_alarmid_to_event_in(3));
}

int ptz_source_count(int kind)
{
    // The PTZ row count doubles as the channel count, 64. Id 40 therefore passes for a motion
    // source but is refused for a kind outside channel_kind, where ids end at 15.
    return channel_kind(kind) ? PTZ_PARAMS_ROWS : 16;
}

// Both positions are present even when a text is null, because the reader below tells the two
// texts apart by position alone.
json_object *get_event_chn_alarmout_object(const char *text0, const char *text1)
{
    json_object *arr = json_object_new_array();
    json_object_array_add(arr, bounded_string(text0, 64));
    json_object_array_add(arr, bounded_string(text1, 64));
    return arr;
}

int get_event_chn_alarmout_by_object(int id, json_object *obj, const char *key,
                                     event_chn_alarmout *rows)
{
    if (!obj || !key || !rows)
        return -1;
    json_object *m = cgi_json_member(obj, key);
    if (!m)
        return -1;
    // The whole member is checked before the first row is filled, so a refusal cannot leave one
    // row changed and the other not.
    if (cgi_json_texts_refused(m)) {
        cgi_unit_refuse();
        return CGI_TEXT_REFUSED;
    }
    for (int i = 0; i < 2; ++i) {
        json_object *e = cgi_json_element(m, static_cast<size_t>(i));
        // Unlike rows_from_json, a missing element does not end the walk: element 1 is still taken
        // when element 0 is absent.
        if (!e)
            continue;
        rows[i].id = id;
        rows[i].index = i;
        copy_field(rows[i].text, cgi_json_text(e));
    }
    return 0;
}

// The result of `read` of a source's named table (0 also when it has no
// row there): a source without a table of the kind (an empty name) has no
// rows stored.
template <typename Read>
static int read_named_rows(const char *table, Read read)
{
    // The read is passed as a callable so that it does not run at all for an empty table name; the
    // caller's cleared rows and zero count then print as none.
    return table && *table ? kxdb_cleared_if_absent(read()) : 0;
}

json_object *get_white_params_json_object(int id, const char *table)
{
    whiteled_params rows[WHITELED_PARAMS_ROWS];
    memset(rows, 0, sizeof rows);
    param_table_selector sel = page_table_selector(id, table);
    int count = 0;
    if (read_named_rows(table, [&] { return read_whiteled_params(KXDB_PATH, rows, &sel, &count); }) != 0)
        return nullptr;
    return led_rows_json(rows, count);
}

int get_white_params_by_json(int id, whiteled_params (&rows)[WHITELED_PARAMS_ROWS], json_object *obj,
                             const char *key)
{
    // The key is checked here although rows_from_json checks it again, because the memset below
    // would already have wiped the caller's rows by then.
    if (!obj || !key || !cgi_json_member(obj, key))
        return -1;
    memset(rows, 0, sizeof rows);
    // An empty list fills no row, so the source id is set here; the other rows the list does not
    // reach keep chn 0.
    rows[0].chn = id;
    return rows_from_json(obj, key, rows, [id](whiteled_params &r, json_object *e, bool objects) {
        fill_led_row(r, id, e, objects);
    });
}

// This table is keyed by the source id alone, so there is no selector and no empty-name case.
json_object *get_pcnt_white_params_json_object(int id)
{
    peoplecnt_wled_params rows[PEOPLECNT_WLED_PARAMS_ROWS];
    memset(rows, 0, sizeof rows);
    int count = 0;
    if (kxdb_cleared_if_absent(read_peoplecnt_wled_params(KXDB_PATH, rows, id, &count)) != 0)
        return nullptr;
    return led_rows_json(rows, count);
}

// Nothing is cleared here, and row 0 gets its chn only when the list has an element, unlike in the
// white-LED parser.
int get_pcnt_white_params_by_json(int id, peoplecnt_wled_params (&rows)[PEOPLECNT_WLED_PARAMS_ROWS],
                                  json_object *obj, const char *key)
{
    if (!obj || !key)
        return -1;
    return rows_from_json(obj, key, rows, [id](peoplecnt_wled_params &r, json_object *e, bool objects) {
        fill_led_row(r, id, e, objects);
    });
}

json_object *get_warning_light_params_json_object(int id, const char *table)
{
    warning_light_params rows[WARNING_LIGHT_PARAMS_ROWS];
    memset(rows, 0, sizeof rows);
    param_table_selector sel = page_table_selector(id, table);
    int count = 0;
    if (read_named_rows(table, [&] { return read_warning_light_params(KXDB_PATH, rows, &sel, &count); }) != 0)
        return nullptr;
    json_object *arr = json_object_new_array();
    for (int i = 0; i < count && i < WARNING_LIGHT_PARAMS_ROWS; ++i) {
        json_object *o = json_object_new_object();
        json_object_object_add(o, "chnid", json_object_new_int(rows[i].chnid));
        json_object_object_add(o, "time", json_object_new_int(rows[i].time));
        json_object_array_add(arr, o);
    }
    return arr;
}

int get_warning_light_params_by_json(int id, warning_light_params (&rows)[WARNING_LIGHT_PARAMS_ROWS],
                                     json_object *obj, const char *key)
{
    if (!obj || !key || !cgi_json_member(obj, key))
        return -1;
    memset(rows, 0, sizeof rows);
    rows[0].chn = id;
    return rows_from_json(obj, key, rows, [id](warning_light_params &r, json_object *e, bool objects) {
        r.chn = id;
        r.chnid = row_value(e, objects, "chnid", 0);
        // Warning-light rows have no mode, so time sits at position 1, where the LED rows have
        // their mode.
        r.time = row_value(e, objects, "time", 1);
    });
}

json_object *get_http_params_json_object(int id, const char *table)
{
    http_notification_params rec;
    memset(&rec, 0, sizeof rec);
    // A missing row counts as success, and the object is then printed with its four members from
    // the cleared record.
    if (read_named_rows(table, [&] { return read_http_notification_params(KXDB_PATH, &rec, table, id); }) != 0)
        return nullptr;
    json_object *o = json_object_new_object();
    json_object_object_add(o, "chnId", json_object_new_int(id));
    json_object_object_add(o, "url", json_object_new_string(url_without_password(field_text(rec.url)).c_str()));
    json_object_object_add(o, "username", json_field(rec.username));
    json_object_object_add(o, "password", json_object_new_string(""));
    return o;
}

int get_http_params_by_json(int id, http_notification_params *rec, json_object *obj, const char *key,
                            const char *table)
{
    if (!rec || !obj || !key)
        return -1;
    json_object *m = cgi_json_member(obj, key);
    // 1 is kept apart from -1 because an absent member is no error: event_save_tables skips the
    // HTTP write on 1 but gives up on a negative result.
    if (!m)
        return 1;
    if (cgi_json_texts_refused(m)) {
        cgi_unit_refuse();
        return CGI_TEXT_REFUSED;
    }
    http_notification_params stored;
    memset(&stored, 0, sizeof stored);
    const int read = read_http_notification_params(KXDB_PATH, &stored, table, id);
    // Only a missing row may pass. Going on after any other failure would let an empty password
    // from the page replace the stored one.
    if (read != 0 && read != KXDB_NO_ROW)
        return -1;
    const bool have_stored = read == 0;
    memset(rec, 0, sizeof *rec);
    rec->chnId = id;
    // The URL as the page shows it (its password removed) keeps the stored one.
    const char *url = cgi_json_text(cgi_json_member(m, "url"));
    // The page was given the stored URL without its password, so getting that same text back means
    // it was not edited and the full stored URL is kept. An edited URL is taken as sent.
    copy_field(rec->url, have_stored && url_without_password(field_text(stored.url)) == url
                             ? field_text(stored.url).c_str()
                             : url);
    copy_field(rec->username, cgi_json_text(cgi_json_member(m, "username")));
    copy_field(rec->password, cgi_json_text(cgi_json_member(m, "password")));
    // The printer sends an empty password, so a dialog saved back unedited would otherwise wipe
    // the stored one.
    if (rec->password[0] == '\0' && have_stored)
        copy_field(rec->password, field_text(stored.password).c_str());
    return 0;
}

int get_ptz_params_by_json(int id, int kind, json_object *array, ptz_params (&rows)[PTZ_PARAMS_ROWS])
{
    if (!array || id < 0 || id >= ptz_source_count(kind))
        return -1;
    // The whole set is replaced: rows beyond the array stay zero, and the printer treats a zero
    // acto_ptz_channel as unused. Row 0 carries the id even for an empty array.
    ptz_params block[PTZ_PARAMS_ROWS];
    memset(block, 0, sizeof block);
    block[0].id = id;
    size_t n = cgi_json_length(array);
    for (size_t i = 0; i < n && i < PTZ_PARAMS_ROWS; ++i) {
        json_object *e = cgi_json_element(array, i);
        ptz_params &r = block[i];
        r.id = id;
        r.acto_ptz_channel = json_object_get_int(cgi_json_member(e, "acto_ptz_channel"));
        r.acto_ptz_type = json_object_get_int(cgi_json_member(e, "acto_ptz_type"));
        r.acto_ptz_preset = json_object_get_int(cgi_json_member(e, "acto_ptz_preset"));
        r.acto_ptz_patrol = json_object_get_int(cgi_json_member(e, "acto_ptz_patrol"));
        r.acto_ptz_pattern = json_object_get_int(cgi_json_member(e, "acto_ptz_pattern"));
    }
    memcpy(rows, block, sizeof block);
    return 0;
}

// Refused rows give 0 and not an error, so a caller that adds the result to its change count, as
// the video-loss save does, sees no change.
int set_ptz_params_by_json(int id, int kind, json_object *array)
{
    ptz_params rows[PTZ_PARAMS_ROWS];
    if (!array || get_ptz_params_by_json(id, kind, array, rows) != 0)
        return 0;
    int rc;
    // The people-counting table holds fewer rows, 16, so only the first 16 go into it; of 20
    // elements the last four are dropped.
    if (kind == PTZ_TYPE_PEOPLECNT) {
        ptz_params group[PEOPLECNT_PTZ_PARAMS_ROWS];
        memcpy(group, rows, sizeof group);
        rc = write_peoplecnt_ptz_params_ex(KXDB_PATH, group, id);
    } else {
        rc = write_ptz_params_all(KXDB_PATH, rows, kind, id);
    }
    return rc == 0 ? 1 : -1;
}

// The arguments are kind, then id, the reverse of the two functions above. Both are int, so the
// compiler does not notice a swap.
json_object *get_ptz_params_json_object(int kind, int id)
{
    ptz_params rows[PTZ_PARAMS_ROWS];
    memset(rows, 0, sizeof rows);
    int count = 0;
    if (kind == PTZ_TYPE_PEOPLECNT) {
        ptz_params group[PEOPLECNT_PTZ_PARAMS_ROWS];
        memset(group, 0, sizeof group);
        if (kxdb_cleared_if_absent(read_peoplecnt_ptz_params(KXDB_PATH, group, id, &count)) != 0)
            return nullptr;
        memcpy(rows, group, sizeof group);
        // The print loop is bounded by the larger array, so count is cut to the rows that were
        // really copied.
        if (count > PEOPLECNT_PTZ_PARAMS_ROWS)
            count = PEOPLECNT_PTZ_PARAMS_ROWS;
    } else if (kxdb_cleared_if_absent(read_ptz_params(KXDB_PATH, rows, kind, id, &count)) != 0) {
        return nullptr;
    }
    json_object *arr = json_object_new_array();
    for (int i = 0; i < count && i < PTZ_PARAMS_ROWS; ++i) {
        const ptz_params &r = rows[i];
        // Unused rows are skipped and the rest close up: stored rows 0 and 2 print as elements 0
        // and 1, and are saved at those positions when the list comes back.
        if (r.acto_ptz_channel <= 0)
            continue;
        json_object *o = json_object_new_object();
        json_object_object_add(o, "acto_ptz_channel", json_object_new_int(r.acto_ptz_channel));
        json_object_object_add(o, "acto_ptz_type", json_object_new_int(r.acto_ptz_type));
        json_object_object_add(o, "acto_ptz_preset", json_object_new_int(r.acto_ptz_preset));
        json_object_object_add(o, "acto_ptz_patrol", json_object_new_int(r.acto_ptz_patrol));
        json_object_object_add(o, "acto_ptz_pattern", json_object_new_int(r.acto_ptz_pattern));
        json_object_array_add(arr, o);
    }
    return arr;
}

int get_smart_event_ptz_type(int index)
{
    return index >= 0 && index <= 8 ? PTZ_TYPE_SMART_EVENT + index : -1;
}

json_object *get_audio_file_id_mask_json()
{
    alarm_audio_file rows[ALARM_AUDIO_FILES];
    memset(rows, 0, sizeof rows);
    if (kxdb_cleared_if_absent(read_alarm_audio_file(KXDB_PATH, rows)) != 0)
        return nullptr;
    int mask = 0;
    // The bit is the row's position: with files 0 and 2 enabled the mask is 1 + 4 = 5.
    for (int i = 0; i < ALARM_AUDIO_FILES; ++i)
        if (rows[i].enable == 1)
            mask |= 1 << i;
    return json_object_new_int(mask);
}

uint64_t get_copy_flag_by_json(json_object *obj, const char *array_key, const char *count_key)
{
    json_object *c = cgi_json_member(obj, count_key);
    json_object *arr = cgi_json_member(obj, array_key);
    int count = c ? json_object_get_int(c) : 0;
    if (count < 1 || !arr)
        return 0;
    uint64_t mask = 0;
    size_t n = cgi_json_length(arr);
    // Both the array length and the sent count limit the walk. [1,5,70] with count 2 gives bits 1
    // and 5, mask 34; count 3 gives the same, since 70 is out of range. A skipped element still
    // uses up one of the count.
    for (size_t i = 0; i < n && i < static_cast<size_t>(count); ++i) {
        int bit;
        // The range test also keeps the shift valid, and the 64-bit one is needed because shifting
        // an int by 32 or more is undefined.
        if (cgi_json_int_value(cgi_json_element(arr, i), &bit) && bit >= 0 && bit <= 63)
            mask |= uint64_t(1) << bit;
    }
    return mask;
}
