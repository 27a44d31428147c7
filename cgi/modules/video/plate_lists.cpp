// The black, white and visitor plate lists: plates deleted, added and
// replaced in batches, in the plate database.
#include "video.h"

#include "json_owner.h"
#include "kxbase.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#define ANPR_BATCH_MAX 10000

// The web client sends plates URL-encoded; they are stored decoded. False
// when the text is refused.
static bool take_plate(json_object *v, char (&plate)[ANPR_LIST_PLATE_SIZE])
{
    if (!page_string_of(v, PAGE_STRING_ANY, PAGE_CUT_LONG, plate))
        return false;
    get_url_decode(plate);
    return true;
}

static bool is_absent(const char *arg)
{
    return !arg || arg[0] == '\0';
}

// "cnt" when it is 1 .. ANPR_BATCH_MAX, else 0.
static int batch_count(json_object *body)
{
    const int cnt = cgi_json_member_int(body, "cnt");
    return cnt >= 1 && cnt <= ANPR_BATCH_MAX ? cnt : 0;
}

// The rows of a batch body: one for each element of "plate" that the
// batch count takes (a missing array: none), filled by `take`; *taken :=
// how many (0 also when they cannot be allocated). False after the JSON
// error for a body that does not parse, or when `take` refuses an element
// (false). The body is freed on return.
template <typename Take>
static bool take_batch(const char *arg, std::unique_ptr<anpr_list[]> &rows, size_t *taken, Take take)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_JSON_ERROR))
        return false;
    const int cnt = batch_count(body.get());
    json_object *plates = cgi_json_member(body.get(), "plate");
    const size_t room = cnt ? std::min(cgi_json_length(plates), static_cast<size_t>(cnt)) : 0;
    if (room != 0)
        rows.reset(new (std::nothrow) anpr_list[room]());
    *taken = 0;
    for (json_object *v; rows && *taken < room && (v = cgi_json_element(plates, *taken)); ++*taken)
        if (!take(v, rows[*taken])) {
            page_answer_write(PAGE_JSON_ERROR);
            return false;
        }
    return true;
}

// One item [old plate, type, new plate] of a replacement, as its old and its
// new row: the new row is
// stored (its plate's row updated, or a new row) before the old plate goes,
// so a failed store keeps the old plate. False when a library call failed.
static bool replace_plate(const anpr_list &old_row, const anpr_list &new_row)
{
    anpr_list stored;
    if (read_anpr_list_plate(KXDB_ANPR_PATH, &stored, new_row.plate) != 0)
        return false;
    const int rc = stored.plate[0] == '\0' ? write_anpr_list(KXDB_ANPR_PATH, &new_row)
                                           : update_anpr_list(KXDB_ANPR_PATH, &new_row);
    if (rc != 0)
        return false;
    return strcmp(old_row.plate, new_row.plate) == 0 || delete_anpr_list(KXDB_ANPR_PATH, &old_row) == 0;
}

int on_set_anpr_del_lpr_plate(char *arg)
{
    std::unique_ptr<anpr_list[]> rows;
    size_t taken;
    if (!take_batch(arg, rows, &taken, [](json_object *plate, anpr_list &row) { return take_plate(plate, row.plate); }))
        return -1;
    if (taken == 0 || delete_anpr_lists(KXDB_ANPR_PATH, rows.get(), static_cast<int>(taken)) != 0 ||
        !page_store()) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    reply_ok();
    return 0;
}

int on_set_anpr_add_lpr_plate(char *arg)
{
    std::unique_ptr<anpr_list[]> rows;
    size_t taken;
    if (!take_batch(arg, rows, &taken, [](json_object *item, anpr_list &row) {
            return page_string_of(cgi_json_element(item, 0), PAGE_STRING_ANY, PAGE_CUT_LONG, row.type) &&
                   take_plate(cgi_json_element(item, 1), row.plate);
        }))
        return -1;
    const int written =
        taken ? write_anpr_list_replace_batch(KXDB_ANPR_PATH, rows.get(), static_cast<int>(taken)) : -1;
    if (written < 0 || !page_store()) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    reply_int("count", written);
    return 0;
}

int on_set_anpr_update_lpr_plate(char *arg)
{
    if (is_absent(arg)) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_TEXT_ERROR))
        return -1;
    const int cnt = batch_count(body.get());
    if (cnt == 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    // Every item is read before the first is stored.
    json_object *plates = cgi_json_member(body.get(), "plate");
    std::vector<std::pair<anpr_list, anpr_list>> items;
    for (size_t i = 0; i < static_cast<size_t>(cnt); ++i) {
        json_object *item = cgi_json_element(plates, i);
        if (!item)
            break;
        anpr_list old_row, new_row;
        memset(&old_row, 0, sizeof old_row);
        memset(&new_row, 0, sizeof new_row);
        if (!take_plate(cgi_json_element(item, 0), old_row.plate) ||
            !page_string_of(cgi_json_element(item, 1), PAGE_STRING_ANY, PAGE_CUT_LONG, new_row.type) ||
            !take_plate(cgi_json_element(item, 2), new_row.plate)) {
            page_answer_write(PAGE_TEXT_ERROR);
            return -1;
        }
        items.emplace_back(old_row, new_row);
    }
    for (const auto &item : items)
        if (!replace_plate(item.first, item.second)) {
            page_answer_write(PAGE_TEXT_ERROR);
            return -1;
        }
    if (!page_store()) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    reply_ok();
    return 0;
}
