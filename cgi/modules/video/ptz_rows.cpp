// Single PTZ action rows of any event source, selected by its PTZ type and
// its instance "chn_id": add, list, delete, delete several, replace. The
// people-counting groups (type 20) have a table of their own.
#include "video.h"

#include "json_owner.h"
#include "kxdb.h"
#include "page/action_json.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"

#include <cstring>

// The row as the pages build it: only the value its acto_ptz_type selects.
static ptz_params ptz_row_from_json(json_object *body, int chn_id)
{
    ptz_params row;
    // The values not selected stay 0: type 2 with preset 5 and patrol 3 in the body gives preset 0
    // and patrol 3. A type other than 1, 2 or 3 leaves all three at 0.
    memset(&row, 0, sizeof row);
    // The instance that read_ptz_source has checked, not a value read again from the body.
    row.id = chn_id;
    row.acto_ptz_channel = cgi_json_member_int(body, "acto_ptz_channel");
    row.acto_ptz_type = cgi_json_member_int(body, "acto_ptz_type");
    if (row.acto_ptz_type == 1)
        row.acto_ptz_preset = cgi_json_member_int(body, "acto_ptz_preset");
    else if (row.acto_ptz_type == 2)
        row.acto_ptz_patrol = cgi_json_member_int(body, "acto_ptz_patrol");
    else if (row.acto_ptz_type == 3)
        row.acto_ptz_pattern = cgi_json_member_int(body, "acto_ptz_pattern");
    return row;
}

// The source of the rows: its PTZ "type" and its instance "chn_id" among
// the sources of that type (a missing one reads as 0). A body that is not
// JSON gets no reply, another source the text error.
static constexpr page_int_rule ptz_source_type =
    page_member_index("type", PAGE_INT_OR_ZERO, PTZ_TYPES);

// Built at run time because the limit depends on the type: a type with 16 sources takes "chn_id" 0
// to 15. The type must have passed ptz_source_type before.
static page_int_rule ptz_source_id(int type)
{
    return page_member_index("chn_id", PAGE_INT_OR_ZERO, ptz_source_count(type));
}

// The body and the source it names; false after the page's answer.
static bool read_ptz_source(const char *arg, JsonPtr &body, int *type, int *chn_id)
{
    // The order is needed: the rule for "chn_id" is built from the type that the call before it
    // stored. After false, neither number may be used, as it may not have been set.
    return page_body_or_reply(arg, body, PAGE_NO_ANSWER) &&
           page_int_or_reply(body.get(), ptz_source_type, type, PAGE_TEXT_ERROR) &&
           page_int_or_reply(body.get(), ptz_source_id(*type), chn_id, PAGE_TEXT_ERROR);
}

static void reply_result(int rc)
{
    // page_store runs only after a database call that returned 0, and its failure gets the same
    // text error as a failed call.
    if (rc == 0 && page_store())
        reply_ok();
    else
        page_answer_write(PAGE_TEXT_ERROR);
}

int on_set_ptz_params(char *arg)
{
    JsonPtr body;
    int type, chn_id;
    if (!read_ptz_source(arg, body, &type, &chn_id))
        return -1;
    const ptz_params row = ptz_row_from_json(body.get(), chn_id);
    reply_result(type == PTZ_TYPE_PEOPLECNT ? write_peoplecnt_ptz_params(KXDB_PATH, &row)
                                            : write_ptz_params(KXDB_PATH, &row, type));
    // 0 means that the page has been answered, also when reply_result wrote the text error; -1 is
    // left for a source that was not accepted.
    return 0;
}

int on_get_ptz_params(char *arg)
{
    JsonPtr body;
    int type, chn_id;
    if (!read_ptz_source(arg, body, &type, &chn_id))
        return -1;
    ptz_params rows[PTZ_PARAMS_ROWS];
    // Cleared so that unfilled rows have channel 0, which the loop below passes over.
    memset(rows, 0, sizeof rows);
    int count = 0;
    int rc;
    if (type == PTZ_TYPE_PEOPLECNT) {
        ptz_params group[PEOPLECNT_PTZ_PARAMS_ROWS];
        memset(group, 0, sizeof group);
        rc = read_peoplecnt_ptz_params(KXDB_PATH, group, chn_id, &count);
        // The group is read into an array of its own size and then copied, so the code below
        // handles one kind of row list. PEOPLECNT_PTZ_PARAMS_ROWS must not exceed PTZ_PARAMS_ROWS,
        // or the copy would run past the end of rows.
        memcpy(rows, group, sizeof group);
    } else {
        rc = read_ptz_params(KXDB_PATH, rows, type, chn_id, &count);
    }
    if (!page_stored_or_reply(rc, PAGE_TEXT_ERROR))
        return -1;
    JsonPtr o(json_object_new_object());
    json_object *list = json_object_new_array();
    for (int i = 0; i < count && i < PTZ_PARAMS_ROWS; ++i) {
        const ptz_params &r = rows[i];
        if (r.acto_ptz_channel <= 0)
            continue;
        json_object *row = json_object_new_object();
        cgi_json_add_int(row, "acto_ptz_channel", r.acto_ptz_channel);
        cgi_json_add_int(row, "acto_ptz_type", r.acto_ptz_type);
        cgi_json_add_int(row, "acto_ptz_preset", r.acto_ptz_preset);
        cgi_json_add_int(row, "acto_ptz_patrol", r.acto_ptz_patrol);
        json_object_array_add(list, row);
    }
    // Added even when no row qualified, so the page finds an empty "ptzInfo" list instead of a
    // missing key.
    json_object_object_add(o.get(), "ptzInfo", list);
    reply_json(o.get());
    return 0;
}

// Only the instance and the channel are filled in to name the row; the rest stays 0. It does not
// call page_store: the callers pass the result to reply_result, which does.
static int delete_row(int type, int chn_id, int channel)
{
    ptz_params row;
    memset(&row, 0, sizeof row);
    row.id = chn_id;
    row.acto_ptz_channel = channel;
    return type == PTZ_TYPE_PEOPLECNT ? delete_peoplecnt_ptz_params(KXDB_PATH, &row)
                                      : delete_ptz_params(KXDB_PATH, &row, type);
}

int on_delete_ptz_params(char *arg)
{
    JsonPtr body;
    int type, chn_id;
    if (!read_ptz_source(arg, body, &type, &chn_id))
        return -1;
    const int channel = cgi_json_member_int(body.get(), "acto_ptz_channel");
    // Only a negative channel is refused here; 0 goes on to delete_row, while the batch delete
    // skips it.
    if (channel < 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    reply_result(delete_row(type, chn_id, channel));
    return 0;
}

int on_update_ptz_params(char *arg)
{
    JsonPtr body;
    int type, chn_id;
    if (!read_ptz_source(arg, body, &type, &chn_id))
        return -1;
    const ptz_params row = ptz_row_from_json(body.get(), chn_id);
    // The row carries the new instance in its id, and the old one is passed beside it. One type
    // serves for both, so a replacement stays within its type.
    const int old_chn_id = cgi_json_member_int(body.get(), "old_chn_id");
    reply_result(type == PTZ_TYPE_PEOPLECNT ? update_peoplecnt_ptz_params(KXDB_PATH, &row, old_chn_id)
                                            : update_ptz_params(KXDB_PATH, &row, type, old_chn_id));
    return 0;
}

int on_delete_ptz_params_batch(char *arg)
{
    JsonPtr body;
    int type, chn_id;
    if (!read_ptz_source(arg, body, &type, &chn_id))
        return -1;
    json_object *channels = cgi_json_member(body.get(), "ptzChannel");
    // Results are combined with OR, so one failure stays visible after later successes: 0, 1, 0
    // gives 1. The loop still tries the remaining channels, and the page then gets the text error
    // without a call of page_store.
    int rc = 0;
    for (size_t i = 0; i < cgi_json_length(channels); ++i) {
        int channel;
        // An element that is not an integer, or is 0 or less, is skipped without failing the
        // batch. A list with nothing to delete leaves rc at 0 and is answered like a success.
        if (cgi_json_int_value(cgi_json_element(channels, i), &channel) && channel > 0)
            rc |= delete_row(type, chn_id, channel);
    }
    reply_result(rc);
    return 0;
}
