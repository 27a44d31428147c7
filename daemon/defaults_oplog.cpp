// The operation log: both log requests are stored, stamped with the time of
// arrival; neither is answered.
#include "daemon_defaults.h"
#include "oplog_store.h"
#include "req_codes.h"

#include <cstdio>
#include <cstring>
#include <ctime>

// Both handlers below bring their request into one full record and end here, where the arrival
// time replaces any pts the sender supplied and a failed append is only reported on stderr.
static void store_row(op_log_mask_record &row)
{
    row.log.pts = static_cast<int32_t>(time(nullptr));
    if (oplog_store_append(row) != 0)
        fprintf(stderr, "coredaemon: cannot write %s\n", oplog_store_path().c_str());
}

static void on_log_write(const daemon_request &request, std::vector<daemon_frame> &)
{
    op_log_mask_record row;
    // This request fills only row.log, so the rest of the record must be cleared before it is
    // stored.
    memset(&row, 0, sizeof row);
    if (!daemon_request_read(request, &row.log))
        return;
    store_row(row);
}

static void on_log_write_mask(const daemon_request &request, std::vector<daemon_frame> &)
{
    op_log_mask_record row;
    if (!daemon_request_read(request, &row))
        return;
    store_row(row);
}

static const daemon_default oplog_defaults[] = {
    {REQ_LOG_WRITE, on_log_write},
    {REQ_LOG_WRITE_MASK, on_log_write_mask},
};
COREDAEMON_DEFAULTS(oplog, oplog_defaults)
