// The look-ups of the user accounts that go beyond one row by id.
#include "kxdb.h"

#include <cstring>
#include <vector>

static bool enabled(const user &u)
{
    return u.enable != 0;
}

int read_user_by_name(const char *db, user *r, const char *name)
{
    if (!r || !name)
        return -1;
    std::vector<user> rows(USER_MAX_COUNT);
    int count = 0;
    // A database without its accounts' table is no database without the
    // account: the session check ends the sessions of an absent account.
    if (kxdb::get_required_range(db, kxdb_table_user, 0, USER_MAX_COUNT, rows.data(), &count) != 0)
        return -1;
    for (int i = 0; i < count; ++i) {
        const user &u = rows[static_cast<size_t>(i)];
        if (enabled(u) && strncmp(u.name, name, sizeof u.name) == 0 &&
            strnlen(name, sizeof u.name) < sizeof u.name) {
            *r = u;
            return 0;
        }
    }
    return KXDB_NO_ROW;
}

int read_user_count(const char *db)
{
    std::vector<user> rows(USER_MAX_COUNT);
    int count = USER_MAX_COUNT;
    if (read_users(db, rows.data(), &count) != 0)
        return -1;
    int n = 0;
    for (int i = 0; i < count; ++i)
        if (enabled(rows[static_cast<size_t>(i)]))
            ++n;
    return n;
}

int add_user(const char *db, user *r)
{
    if (!r)
        return -1;
    long long id = kxdb::put_first_free(
        db, kxdb_table_user,
        [](const void *row) {
            user u;
            memcpy(&u, row, sizeof u);
            return !enabled(u);
        },
        [r](void *row, long long slot) {
            user u = *r;
            u.id = static_cast<int32_t>(slot);
            memcpy(row, &u, sizeof u);
        });
    if (id < 0)
        return -1;
    r->id = static_cast<int32_t>(id);
    return 0;
}
