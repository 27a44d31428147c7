// Restart and restore, configuration export, download and import, and the
// diagnosis archive.
#include "system.h"

#include "base/web_utils.h"
#include "json_owner.h"
#include "kxbase.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "maintenance_records.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"
#include "request/cgi_env.h"
#include "request/cgi_reply.h"
#include "request/cgi_upload_file.h"
#include "sysroot.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define KXCORE_FILE "/tmp/kxcore"
#define EXPORT_DOWN_FILE "/tmp/.export_down_file"
#define DIAGNOSIS_RUNNING_FILE "/tmp/tmp_diagnostic"
// What /1007 and /6310 produced, so that the downloads send and remove that
// file and no other. Uploads cannot make names with a leading '.'.
#define EXPORT_STATE_FILE "/tmp/.export_config_name"
#define DIAGNOSIS_STATE_FILE "/tmp/.diagnosis_archive"

// The name of a file directly in `dir`: `path` is dir + "/" + name, and the
// name has no '/' and is not "." or "..".
static bool file_in_dir(const std::string &path, const std::string &dir, std::string &name)
{
    const std::string prefix = dir + "/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    name = path.substr(prefix.size());
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// The first line of a small file of text, cut to `max` characters; empty
// when it cannot be read.
static std::string read_text_line(const char *device_path, size_t max)
{
    size_t size = 0;
    char *data = kx_get_file_data(device_path, &size);
    if (!data)
        return "";
    std::string text(data, size);
    free(data);
    text = text.substr(0, text.find_first_of(std::string("\r\n\0", 3)));
    return text.size() > max ? text.substr(0, max) : text;
}

static void remember(const char *state_file, const std::string *text)
{
    if (text)
        kx_wirte_file_data(state_file, text->c_str(), text->size());
    else
        unlink(sysroot_path(state_file).c_str());
}

int on_restart_device(char *)
{
    page_log(on_system_ipc_callback, OP_LOG_RESTART, OP_LOG_PARAM_GENERAL, 0);
    page_notify(on_system_ipc_callback, REQ_REBOOT, nullptr, 0);
    reply_ok();
    return 0;
}

// Channel 0's motion intervals start at 20 where they are still 0; a row
// not stored reads as cleared and is stored so. False when the row cannot
// be read.
bool fix_motion_defaults()
{
    motion m;
    memset(&m, 0, sizeof m);
    const int read = read_motion(KXDB_PATH, &m, 0);
    if (read != 0 && read != KXDB_NO_ROW)
        return false;
    // Nothing to mend: no write, which would wait for another's write lock.
    if (read == 0 && m.interval != 0 && m.email_interval != 0)
        return true;
    m.id = 0;
    if (m.interval == 0)
        m.interval = 20;
    if (m.email_interval == 0)
        m.email_interval = 20;
    write_motion(KXDB_PATH, &m);
    return true;
}

int on_get_restart_state(char *)
{
    // A database that cannot be read is no started recorder to the browser.
    const bool started = fix_motion_defaults() && access(sysroot_path(KXCORE_FILE).c_str(), R_OK) == 0;
    reply_ok_or(started, "NO OK");
    return 0;
}

int on_restore_device(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    restore_defaults_req req;
    memset(&req, 0, sizeof req);
    on_cgi_get_int_from_json(obj.get(), "keepIp", &req.keepIp);
    on_cgi_get_int_from_json(obj.get(), "keepUser", &req.keepUser);
    // The recorder restarts: the browser gets its answer first.
    reply_ok();
    page_notify(on_system_ipc_callback, REQ_RESTORE_DEFAULTS, &req, sizeof req);
    page_notify(on_system_ipc_callback, REQ_RESTORE_NOTICE, nullptr, 0);
    page_log(on_system_ipc_callback, OP_LOG_RESTORE, OP_LOG_PARAM_GENERAL, 0);
    page_notify(on_system_ipc_callback, REQ_REBOOT, nullptr, 0);
    return 0;
}

int on_export_config(char *)
{
    const std::string tmp = sysroot_path("/tmp");
    if (web_system({"kxprofile", "-e", tmp}) != 0) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    std::string path = read_text_line(EXPORT_DOWN_FILE, 255);
    char reply[512] = "OK";
    std::string::size_type slash = path.rfind('/');
    if (slash != std::string::npos)
        snprintf(reply, sizeof reply, "OK filename=%s\r\n", path.c_str() + slash + 1);
    std::string name;
    remember(EXPORT_STATE_FILE, file_in_dir(path, tmp, name) ? &name : nullptr);
    page_log(on_system_ipc_callback, OP_LOG_CONFIG_EXPORT, OP_LOG_PARAM_GENERAL, 0);
    reply_text(reply);
    return 0;
}

int on_download_config(char *)
{
    // The profile tool names the file by its path under the folder it was
    // given, the rooted /tmp.
    std::string path = read_text_line(EXPORT_DOWN_FILE, 1167);
    std::string name;
    if (!file_in_dir(path, sysroot_path("/tmp"), name) ||
        name != read_text_line(EXPORT_STATE_FILE, 255))
        return -1;
    FILE *in = fopen(path.c_str(), "rb");
    if (!in)
        return -1;
    page_reply_file(in, name.c_str());
    unlink(path.c_str());
    remember(EXPORT_STATE_FILE, nullptr);
    return 0;
}

int on_import_config(char *)
{
    // Only the file the request core stored for this upload is imported.
    std::string path;
    if (!upload_stored_file(path))
        return -1;
    const std::string file = sysroot_path(path);
    bool imported = web_system({"kxprofile", "-i", file}) == 0;
    bool removed = unlink(file.c_str()) == 0;
    if (!imported || !removed) {
        page_answer_write(PAGE_TEXT_ERROR);
        return -1;
    }
    reply_ok();
    page_log(on_system_ipc_callback, OP_LOG_CONFIG_IMPORT, OP_LOG_PARAM_GENERAL, 0);
    return 0;
}

int on_export_diagnosis(char *)
{
    if (IsFileExisted(DIAGNOSIS_RUNNING_FILE) == 0) {
        reply_text(REPLY_FAILED);
        return -1;
    }
    diagnosis_req req;
    memset(&req, 0, sizeof req);
    snprintf(req.dir, sizeof req.dir, "%s", "/tmp");
    page_exchange(on_system_ipc_callback, REQ_EXPORT_DIAGNOSIS, &req, sizeof req,
                  page_answer{CGI_KIND_TEXT, REPLY_FAILED});
    return 0;
}

static void print_diagnosis(const char *bytes, size_t length)
{
    diagnosis_reply_head head;
    memcpy(&head, bytes, sizeof head);
    const char *text = bytes + sizeof head;
    std::string path(text, strnlen(text, length - sizeof head));
    if (head.result < 0) {
        reply_text(REPLY_FAILED);
        return;
    }
    // One archive waits for its download: the one an earlier export left
    // goes when a new one takes its place.
    const std::string earlier = read_text_line(DIAGNOSIS_STATE_FILE, 255);
    std::string name;
    if (earlier != path && file_in_dir(earlier, "/tmp", name))
        unlink(sysroot_path(earlier).c_str());
    remember(DIAGNOSIS_STATE_FILE, file_in_dir(path, "/tmp", name) ? &path : nullptr);
    char encoded[1024];
    get_url_encode(path.c_str(), encoded, sizeof encoded);
    char reply[256];
    snprintf(reply, sizeof reply, "OK/%s\r\n", encoded);
    reply_text(reply);
}

void on_export_diagnosis_cb(int length, const void *payload)
{
    page_print_bytes(length, payload, sizeof(diagnosis_reply_head), print_diagnosis);
}

int on_download_diagnosis(char *arg)
{
    if (!arg || !*arg)
        return -1;
    char path[256];
    snprintf(path, sizeof path, "%s", arg);
    get_url_decode(path);
    std::string name;
    if (!file_in_dir(path, "/tmp", name) || read_text_line(DIAGNOSIS_STATE_FILE, 255) != path)
        return -1;
    const std::string file = sysroot_path(path);
    int fd_in = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_in < 0)
        return -1;
    FILE *out = cgiOut ? cgiOut : stdout;
    cgi_download_header(name.c_str());
    fflush(out);
    const int fd_out = fileno(out);
    if (kx_spliced_copy_ex(fd_in, fd_out) < 0) {
        struct stat st;
        memset(&st, 0, sizeof st);
        fstat(fd_in, &st);
        CGI_LOG("fd_in:%d fd_out:%d filestat.st_size:%d", fd_in, fd_out, static_cast<int>(st.st_size));
        CGI_LOG("Error copying input file [%d] to output file [%d]\n", fd_in, fd_out);
    }
    fflush(out);
    close(fd_in);
    unlink(file.c_str());
    remember(DIAGNOSIS_STATE_FILE, nullptr);
    return 0;
}
