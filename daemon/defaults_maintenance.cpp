// The diagnosis archive, the PoE cameras' password change and the UPnP
// mapping.
#include "daemon_defaults.h"
#include "kxdb.h"
#include "maintenance_records.h"
#include "oplog_store.h"
#include "req_codes.h"
#include "sysroot.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// One member of a tar archive: a ustar header and the data in 512-byte blocks.
static void tar_member(std::string &archive, const std::string &name, const std::string &data,
                       time_t mtime)
{
    char h[512];
    // Zeroing ends the short text fields with NULs and leaves the unused header fields empty.
    memset(h, 0, sizeof h);
    snprintf(h, 100, "%s", name.c_str());
    snprintf(h + 100, 8, "%07o", 0644);
    snprintf(h + 108, 8, "%07o", 0);
    snprintf(h + 116, 8, "%07o", 0);
    // Sizes are octal text, eleven digits and a NUL: 1000 bytes are written as "00000001750".
    snprintf(h + 124, 12, "%011llo", static_cast<unsigned long long>(data.size()));
    snprintf(h + 136, 12, "%011llo", static_cast<unsigned long long>(mtime));
    // The checksum is defined with its own field read as eight spaces, so they must be in place
    // before the sum, and every other field must be final by then.
    memset(h + 148, ' ', 8);
    h[156] = '0';
    memcpy(h + 257, "ustar", 6);
    memcpy(h + 263, "00", 2);
    unsigned sum = 0;
    // The tar checksum adds the header bytes as unsigned values.
    for (char c : h)
        sum += static_cast<unsigned char>(c);
    // Six octal digits are enough, as 512 bytes of 255 add up to 130560, octal 377000.
    snprintf(h + 148, 8, "%06o", sum);
    h[155] = ' ';
    archive.append(h, sizeof h);
    archive += data;
    // Pads the data to a full block: 1000 bytes get 24 zeros. The outer remainder keeps an exact
    // multiple, such as 1024, from getting a whole extra block.
    archive.append((512 - data.size() % 512) % 512, '\0');
}

static std::string oplog_text()
{
    std::string text;
    for (const op_log_mask_record &r : oplog_store_rows()) {
        char line[256];
        // The precisions cap how much of user and ip is read; with them the longest line is 214
        // characters and fits the buffer.
        snprintf(line, sizeof line, "%d main=%d sub=%lld parameter=%d channel=%d user=%.63s ip=%.45s\n",
                 r.log.pts, r.log.mainType, static_cast<long long>(r.log.subType), r.log.parameter,
                 r.log.chanNo, r.log.user, r.log.ip);
        text += line;
    }
    return text;
}

// Packs the operation log into "<dir>/diagnosis_<time>.tar".
static void on_export_diagnosis(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    // The result stays -1 until the archive is completely written and closed.
    diagnosis_reply_head head = {0, -1};
    std::string path;
    diagnosis_req req;
    if (daemon_request_read(request, &req)) {
        std::string dir(req.dir, strnlen(req.dir, sizeof req.dir));
        time_t now = time(nullptr);
        struct tm tm;
        localtime_r(&now, &tm);
        char name[64];
        strftime(name, sizeof name, "diagnosis_%Y%m%d%H%M%S.tar", &tm);
        if (!dir.empty() && dir[0] == '/') {
            path = dir + "/" + name;
            std::string archive;
            tar_member(archive, "oplog.txt", oplog_text(), now);
            // Two zero blocks of 512 bytes mark the end of a tar archive.
            archive.append(1024, '\0');
            FILE *f = fopen(sysroot_path(path).c_str(), "wb");
            if (f) {
                bool ok = fwrite(archive.data(), 1, archive.size(), f) == archive.size();
                // fclose comes first in the condition so that the file is closed even after a
                // short write, and an error while flushing also counts as failure.
                if (fclose(f) == 0 && ok)
                    head.result = 0;
            }
        }
    }
    // The result, then the archive's path and its NUL.
    const size_t text = head.result == 0 ? path.size() : 0;
    // The zero fill supplies the closing NUL; on failure the reply is the head and that single
    // NUL.
    std::vector<unsigned char> payload(sizeof head + text + 1, 0);
    memcpy(payload.data(), &head, sizeof head);
    memcpy(payload.data() + sizeof head, path.data(), text);
    daemon_put(replies, request, payload.data(), payload.size());
}

// Stores the mapping; a mapping that is on shows its ports as mapped.
static void on_set_upnp(const daemon_request &request, std::vector<daemon_frame> &)
{
    upnp u;
    if (!daemon_request_read(request, &u))
        return;
    // Both states are derived from the switch, so whatever the sender put in them is overwritten
    // before storing.
    u.http_status = u.enable ? 1 : 0;
    u.rtsp_status = u.enable ? 1 : 0;
    if (write_upnp(KXDB_PATH, &u) != 0)
        fprintf(stderr, "coredaemon: cannot store the UPnP mapping\n");
}

static const daemon_default maintenance_defaults[] = {
    {REQ_EXPORT_DIAGNOSIS, on_export_diagnosis},
    {REQ_CHANGE_POE_PASSWORD, daemon_confirm},
    {REQ_SET_UPNP, on_set_upnp},
};
COREDAEMON_DEFAULTS(maintenance, maintenance_defaults)
