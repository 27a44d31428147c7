// The operation log the daemon keeps: every record that REQ_LOG_WRITE and
// REQ_LOG_WRITE_MASK bring, in arrival order, in the rooted file
// "/mnt/nand/oplog.bin" (rows of op_log_mask_record, 680 bytes each), so it
// outlives a restart. A single record is kept with a mask of 0.
#pragma once

#include "kxfs.h"

#include <string>
#include <vector>

std::string oplog_store_path();

// Appends one row as given; 0, or -1 when the file cannot be written.
int oplog_store_append(const op_log_mask_record &row);

// All rows, oldest first; a torn last row is left out.
std::vector<op_log_mask_record> oplog_store_rows();
