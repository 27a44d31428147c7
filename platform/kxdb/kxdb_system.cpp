// Library calls of the system pages that touch one field of a record, a
// stored text, or a whole list.
#include "kxdb.h"

#include <cstdio>
#include <cstring>
#include <string>

// Small calls for the system pages: one changes the address in a camera's stored row, one reads a
// text parameter, and two convert between an array of access filter rows and the single list
// record that holds them. The list functions keep the count within ACCESS_FILTER_ROWS in both
// directions.
int write_camera_ip(const char *db, int slot, const char *address)
{
    if (!address || slot < 0 || slot >= CAMERA_SLOTS)
        return -1;
    char text[sizeof(camera::ipAddr)];
    snprintf(text, sizeof text, "%s", address);
    int changed = 0;
    int rc = kxdb::update_each(db, kxdb_table_camera, {slot}, [&](void *row) {
        camera *c = static_cast<camera *>(row);
        c->id = slot;
        // Clears the whole field first, so a shorter address leaves no tail of the old one. `text`
        // was cut to the field's size, so the copy always leaves a closing zero.
        memset(c->ipAddr, 0, sizeof c->ipAddr);
        memcpy(c->ipAddr, text, strlen(text));
        ++changed;
    });
    // A slot without its row is no address stored.
    return rc == 0 && changed == 1 ? 0 : -1;
}

int read_mac_conf(char *text)
{
    if (!text)
        return -1;
    text[0] = '\0';
    std::string value;
    const int rc = kxdb::param_get(KXDB_PATH, "mac_conf", value);
    if (rc != 0)
        return rc < 0 ? -1 : KXDB_NO_ROW;
    // There is no size argument: `text` must have room for 32 bytes, and a longer value is cut to
    // 31 characters.
    snprintf(text, 32, "%s", value.c_str());
    return 0;
}

int read_access_filter(const char *db, access_filter (&rows)[ACCESS_FILTER_ROWS], int *count)
{
    if (!count)
        return -1;
    *count = 0;
    access_filter_list list;
    memset(&list, 0, sizeof list);
    const int rc = read_access_filter_list(db, &list);
    // The count is already 0 here, so the caller sees no rows whatever becomes of `rc`.
    if (rc != 0)
        return kxdb_cleared_if_absent(rc);
    // The stored count is limited before use: -3 becomes 0, and a count too large becomes
    // ACCESS_FILTER_ROWS, so the loop stays inside both arrays.
    int n = list.count < 0 ? 0 : list.count > ACCESS_FILTER_ROWS ? ACCESS_FILTER_ROWS : list.count;
    for (int i = 0; i < n; ++i) {
        rows[i] = list.rows[i];
        // A stored address may fill its field to the last byte; this makes it end inside the
        // field.
        rows[i].address[sizeof rows[i].address - 1] = '\0';
    }
    *count = n;
    return 0;
}

int write_access_filter(const char *db, const access_filter *rows, int count)
{
    if (count < 0 || (count > 0 && !rows))
        return -1;
    access_filter_list list;
    // Rows past the count are stored as zeroes, not as whatever was on the stack.
    memset(&list, 0, sizeof list);
    list.count = count > ACCESS_FILTER_ROWS ? ACCESS_FILTER_ROWS : count;
    for (int i = 0; i < list.count; ++i)
        list.rows[i] = rows[i];
    return write_access_filter_list(db, &list);
}

int db_get_device(const char *db, sys_info_reply *r)
{
    return read_device(db, r);
}
