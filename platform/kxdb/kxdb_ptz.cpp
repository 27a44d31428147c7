// Single rows of the PTZ action blocks. A block belongs to one source: every
// row of it carries the source's id, so that a copy of the block moves them
// all to the target.
#include "kxdb.h"

#include <cstring>
#include <functional>

// Applies `edit` to the block `row_id` of `t` (a cleared block when none is
// stored) in one transaction; the block is stored when `edit` returns 0.
template <size_t N>
static int edit_block(const char *db, const kxdb::table &t, long long row_id, int source,
                      const std::function<int(ptz_params (&)[N])> &edit)
{
    // The copies below move sizeof rows bytes, so a table of another row size would be read and
    // written out of bounds.
    if (t.size != sizeof(ptz_params) * N)
        return -1;
    return kxdb::change_row(db, t, row_id, [&](void *bytes) {
        // The edit works on a copy, so one that fails leaves the bytes as they were.
        ptz_params rows[N];
        memcpy(rows, bytes, sizeof rows);
        int rc = edit(rows);
        if (rc != 0)
            return rc;
        // Runs over the free slots too, and after the edit, so it also restores the id in a slot
        // that the edit cleared.
        for (ptz_params &r : rows)
            r.id = source;
        memcpy(bytes, rows, sizeof rows);
        return 0;
    });
}

// Gives the first match as a pointer into `rows`, or null. A cleared slot has channel 0, so asking
// for channel 0 finds a free slot.
template <size_t N>
static ptz_params *row_of_channel(ptz_params (&rows)[N], int channel)
{
    for (ptz_params &r : rows)
        if (r.acto_ptz_channel == channel)
            return &r;
    return nullptr;
}

// Replaces the row of the same channel, or else takes the first free slot, one whose channel is 0
// or less. With channels 3, 0, 5, a row for 5 replaces the third and a row for 7 takes the second.
// A full block gives -1, and edit_block then stores nothing.
template <size_t N>
static int put_row(ptz_params (&rows)[N], const ptz_params &row)
{
    ptz_params *slot = row.acto_ptz_channel > 0 ? row_of_channel(rows, row.acto_ptz_channel) : nullptr;
    for (size_t i = 0; !slot && i < N; ++i)
        if (rows[i].acto_ptz_channel <= 0)
            slot = &rows[i];
    if (!slot)
        return -1;
    *slot = row;
    return 0;
}

// Succeeds without a match too, so deleting an absent channel is no error. The hole it leaves is
// free for put_row; the other rows do not move.
template <size_t N>
static int clear_row(ptz_params (&rows)[N], int channel)
{
    if (ptz_params *r = row_of_channel(rows, channel))
        memset(r, 0, sizeof *r);
    return 0;
}

// Searches by the old channel because `row` may bring a new one. Unlike clear_row it fails when
// that channel is not there.
template <size_t N>
static int replace_row(ptz_params (&rows)[N], const ptz_params &row, int old_channel)
{
    ptz_params *r = row_of_channel(rows, old_channel);
    if (!r)
        return -1;
    *r = row;
    return 0;
}

// The block of (type, source) in the typed table; -1 outside it.
static long long typed_block(int type, int source)
{
    if (type < 0 || type >= PTZ_TYPES || source < 0 || source >= PTZ_PARAMS_ROWS)
        return -1;
    // The blocks of a type lie together: type 0 has the ids from 0 to PTZ_PARAMS_ROWS - 1, type 1
    // the next PTZ_PARAMS_ROWS. Changing this order would make stored blocks turn up under other
    // sources.
    return static_cast<long long>(type) * PTZ_PARAMS_ROWS + source;
}

static int edit_typed(const char *db, const ptz_params *row, int type,
                      const std::function<int(ptz_params (&)[PTZ_PARAMS_ROWS])> &edit)
{
    // The row's own id names the source. A null row becomes -1 here, and the next line then
    // returns before it reads `row->id`.
    long long id = row ? typed_block(type, row->id) : -1;
    return id < 0 ? -1 : edit_block<PTZ_PARAMS_ROWS>(db, kxdb_table_ptz_params, id, row->id, edit);
}

static int edit_group(const char *db, const ptz_params *row,
                      const std::function<int(ptz_params (&)[PEOPLECNT_PTZ_PARAMS_ROWS])> &edit)
{
    // These blocks have no type, so the source id is the row id itself and the table's own range
    // limits it.
    if (!row || row->id < 0 || row->id >= kxdb_table_peoplecnt_ptz_params.ids)
        return -1;
    return edit_block<PEOPLECNT_PTZ_PARAMS_ROWS>(db, kxdb_table_peoplecnt_ptz_params, row->id,
                                                 row->id, edit);
}

int write_ptz_params(const char *db, const ptz_params *row, int type)
{
    return edit_typed(db, row, type, [&](ptz_params (&rows)[PTZ_PARAMS_ROWS]) { return put_row(rows, *row); });
}

int delete_ptz_params(const char *db, const ptz_params *row, int type)
{
    // Only the id and the channel of `row` matter for a delete; its other fields are not looked
    // at.
    return edit_typed(db, row, type, [&](ptz_params (&rows)[PTZ_PARAMS_ROWS]) {
        return clear_row(rows, row->acto_ptz_channel);
    });
}

int update_ptz_params(const char *db, const ptz_params *row, int type, int old_chn_id)
{
    return edit_typed(db, row, type, [&](ptz_params (&rows)[PTZ_PARAMS_ROWS]) {
        return replace_row(rows, *row, old_chn_id);
    });
}

int write_peoplecnt_ptz_params(const char *db, const ptz_params *row)
{
    return edit_group(db, row, [&](ptz_params (&rows)[PEOPLECNT_PTZ_PARAMS_ROWS]) { return put_row(rows, *row); });
}

int delete_peoplecnt_ptz_params(const char *db, const ptz_params *row)
{
    return edit_group(db, row, [&](ptz_params (&rows)[PEOPLECNT_PTZ_PARAMS_ROWS]) {
        return clear_row(rows, row->acto_ptz_channel);
    });
}

int update_peoplecnt_ptz_params(const char *db, const ptz_params *row, int old_chn_id)
{
    return edit_group(db, row, [&](ptz_params (&rows)[PEOPLECNT_PTZ_PARAMS_ROWS]) {
        return replace_row(rows, *row, old_chn_id);
    });
}
