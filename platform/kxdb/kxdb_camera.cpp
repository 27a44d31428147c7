// Library calls of the camera pages beyond the typed record functions.
#include "kxdb.h"

#include <cstdio>
#include <cstring>

int read_osd_name(const char *db, int id, char *name, int size)
{
    if (!name || size < 1)
        return -1;
    name[0] = '\0';
    osd o;
    if (read_osd(db, &o, id) != 0)
        return -1;
    snprintf(name, static_cast<size_t>(size), "%.*s", static_cast<int>(strnlen(o.name, sizeof o.name - 1)),
             o.name);
    return 0;
}
