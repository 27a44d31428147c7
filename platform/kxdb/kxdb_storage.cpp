// The disk rows as the storage pages list them: by port, from port 1.
#include "kxdb.h"

int read_disks(const char *db, disk (&rows)[DISK_PORTS], int *count)
{
    if (!count)
        return -1;
    return kxdb::get_range(db, kxdb_table_disk, 1, DISK_PORTS, rows, count);
}
