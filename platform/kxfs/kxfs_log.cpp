// Log details: a record packed into an operation-log entry.
#include "kxfs.h"

#include <cstring>

// Checks the arguments before touching the record, then rewrites its detail and size in place.
int kxfs_log_pack_detail(op_log_record *record, int kind, const void *data, int size)
{
    (void)kind;
    if (!record || size < 0 || (size > 0 && !data))
        return -1;
    // Negative sizes are already refused; cast, -1 would become a huge count.
    size_t n = static_cast<size_t>(size);
    if (n > sizeof record->detail)
        n = sizeof record->detail;
    memset(record->detail, 0, sizeof record->detail);
    if (n > 0)
        memcpy(record->detail, data, n);
    record->size = static_cast<int32_t>(n);
    return 0;
}
