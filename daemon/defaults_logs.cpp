// The log search, the log export and the detail of an entry, answered from
// the operation log the daemon keeps.
//
// Which rows a search takes: pts within [startTime, endTime]; main type 1
// takes every main type, another only its own; an empty sub-type list or
// one holding 10 takes every sub-type; a channel mask of 0 takes every
// channel, another the channels of its bits (chanNo n is bit n - 1), and the
// rows without a channel (chanNo 0) then only when "searchNoChn" (or the
// export's "na") is not 0.
#include "daemon_defaults.h"
#include "log_records.h"
#include "oplog_store.h"
#include "req_codes.h"
#include "sysroot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Each export gets a file of its own: the page reads and removes it after
// the answer, while another export may be under way.
#define EXPORT_FILE_TEMPLATE "/tmp/log/log_exportXXXXXX"

static bool wanted(const log_search_req &req, const op_log_record &row)
{
    if (row.pts < req.startTime || row.pts > req.endTime)
        return false;
    if (req.mainType != OP_LOG_MAIN_ALL && row.mainType != req.mainType)
        return false;
    const int n = req.subTypeNum < 0 ? 0 : req.subTypeNum > LOG_SUB_TYPES ? LOG_SUB_TYPES : req.subTypeNum;
    bool sub_ok = n == 0;
    for (int i = 0; i < n && !sub_ok; ++i)
        sub_ok = req.subType[i] == 10 || req.subType[i] == row.subType;
    if (!sub_ok)
        return false;
    if (req.chnMask == 0)
        return true;
    if (row.chanNo == 0)
        return req.noChn != 0;
    return row.chanNo >= 1 && row.chanNo <= 64 && (req.chnMask >> (row.chanNo - 1) & 1);
}

static std::vector<op_log_record> matching_rows(const std::vector<unsigned char> &payload)
{
    std::vector<op_log_record> rows;
    if (payload.size() != sizeof(log_search_req))
        return rows;
    log_search_req req;
    memcpy(&req, payload.data(), sizeof req);
    for (const op_log_mask_record &r : oplog_store_rows())
        if (wanted(req, r.log))
            rows.push_back(r.log);
    return rows;
}

// The detail as the log shows it: the detail bytes when they are text.
static std::string detail_text(const op_log_record &row)
{
    std::string text(row.detail, strnlen(row.detail, sizeof row.detail));
    // Bytes from 0x80 up are text (UTF-8), so they are compared unsigned.
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f)
            return "";
    }
    return text;
}

static void on_search_log(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    std::vector<op_log_record> rows = matching_rows(request.payload);
    int page = 1;
    log_search_req req;
    if (daemon_request_read(request, &req))
        page = req.page < 1 ? 1 : req.page;
    log_search_reply reply;
    memset(&reply, 0, sizeof reply);
    reply.count = static_cast<int32_t>(rows.size());
    const size_t first = static_cast<size_t>(page - 1) * LOG_PAGE_ENTRIES;
    for (size_t i = first; i < rows.size() && reply.num < LOG_PAGE_ENTRIES; ++i)
        reply.log[reply.num++] = rows[i];
    daemon_put(replies, request, reply);
}

static void on_export_log(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    std::vector<op_log_record> rows = matching_rows(request.payload);
    log_export_reply reply;
    memset(&reply, 0, sizeof reply);
    mkdir(sysroot_path("/tmp/log").c_str(), 0755);
    std::string file = sysroot_path(EXPORT_FILE_TEMPLATE);
    const int fd = mkostemp(&file[0], O_CLOEXEC);
    FILE *f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && !f)
        close(fd);
    if (f) {
        int32_t n = static_cast<int32_t>(rows.size());
        bool ok = fwrite(&n, sizeof n, 1, f) == 1;
        for (const op_log_record &row : rows) {
            log_export_entry entry;
            memset(&entry, 0, sizeof entry);
            entry.log = row;
            snprintf(entry.detail, sizeof entry.detail, "%s", detail_text(row).c_str());
            ok = fwrite(&entry, sizeof entry, 1, f) == 1 && ok;
        }
        // The device path: the template with the name mkostemp chose.
        std::string device_path = EXPORT_FILE_TEMPLATE;
        device_path.replace(device_path.size() - 6, 6, file.substr(file.size() - 6));
        if (fclose(f) == 0 && ok)
            snprintf(reply.path, sizeof reply.path, "%s", device_path.c_str());
        else
            unlink(file.c_str());
    }
    daemon_put(replies, request, reply);
}

static void on_get_log_detail(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    std::string text;
    op_log_record row;
    if (daemon_request_read(request, &row))
        text = detail_text(row);
    daemon_put(replies, request, text.c_str(), text.size() + 1);   // with its NUL
}

static const daemon_default log_defaults[] = {
    {REQ_SEARCH_LOG, on_search_log},
    {REQ_EXPORT_LOG, on_export_log},
    {REQ_GET_LOG_DETAIL, on_get_log_detail},
};
COREDAEMON_DEFAULTS(logs, log_defaults)
