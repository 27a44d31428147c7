// The file-system library's operations that the programs use.
#pragma once

#include "op_log_record.h"

// Packs a detail structure into the record: its bytes are copied to the start
// of `detail` (at most OP_LOG_DETAIL_LEN; the rest of the field is cleared)
// and `size` is set to the number copied. The kind is not stored: a reader of
// the log tells the structures apart by the record's sub-type. Returns 0, or
// -1 for a null record, a negative size, or null data with a size.
int kxfs_log_pack_detail(op_log_record *record, int kind, const void *data, int size);
