// Log export as CSV (/1003), export state (/1022) and the catalogue of log
// types (/1015).
#include "system.h"

#include "base/text_field.h"
#include "base/web_utils.h"
#include "json_owner.h"
#include "kxbase.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "log_records.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "req_codes.h"
#include "request/cgi_env.h"
#include "request/cgi_reply.h"
#include "sysroot.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#define LOG_EXPORT_FOLDER "/tmp/log"
#define LOG_EXPORT_MARKER_NAME "log_web"
#define LOG_EXPORT_MARKER LOG_EXPORT_FOLDER "/" LOG_EXPORT_MARKER_NAME
#define LOG_TYPE_TEXT_SIZE 256
#define LOG_DEFAULT_LANGUAGE "en-US"

// What the export printer needs of the request.
static char g_export_language[32];
static int g_export_main_type;

static const char *log_file_word(int main_type)
{
    switch (main_type) {
    case OP_LOG_MAIN_EVENT: return "Event";
    case OP_LOG_MAIN_OPERATION: return "Operation";
    case OP_LOG_MAIN_INFORMATION: return "Information";
    case OP_LOG_MAIN_EXCEPTION: return "Exception";
    case OP_LOG_MAIN_DEBUG: return "Debug";
    default: return "All";
    }
}

int log_extra_event_types_enabled()
{
    return 1;
}

std::string log_csv_text(const std::string &text, bool always_quote)
{
    std::string cell = text;
    // A leading = + - @ would make a spreadsheet read the cell as a formula.
    if (!cell.empty() && strchr("=+-@", cell[0]))
        cell.insert(cell.begin(), '\'');
    if (!always_quote && cell.find_first_of(",\"\r\n") == std::string::npos)
        return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// An operation-log export whose first sub-type is not 10 carries three bit
// sets: element j is 10 plus a mask whose bit k stands for sub-type
// base j + k. A missing element selects nothing.
static void expand_operation_sub_types(log_search_req &req)
{
    static constexpr int set_bits = 30;
    static const int bases[3] = {OP_LOG_OPERATION_FIRST, OP_LOG_OPERATION_FIRST + set_bits,
                                 OP_LOG_OPERATION2_FIRST};
    int64_t sets[3];
    for (int j = 0; j < 3; ++j)
        sets[j] = j < req.subTypeNum ? req.subType[j] - OP_LOG_SUB_ALL : 0;
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < set_bits; ++k)
            if (static_cast<uint64_t>(sets[j]) & (uint64_t(1) << k))
                req.subType[n++] = bases[j] + k;
    for (int i = n; i < LOG_SUB_TYPES; ++i)
        req.subType[i] = 0;
    req.subTypeNum = n;
}

namespace {
// The marker that tells /1022 an export waits for the daemon. Another
// process can put a link or a second name of a file elsewhere in its
// place: the marker is made or emptied only as a regular file of one name,
// reached through no link, and its name is removed at the end whatever it
// held.
class ExportMarker {
public:
    explicit ExportMarker(const std::string &folder)
    {
        dir_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir_ < 0)
            return;
        // Emptied only once the descriptor shows what it is; not blocking, so
        // that a pipe of that name cannot hold the page.
        const int fd = openat(dir_, LOG_EXPORT_MARKER_NAME,
                              O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        struct stat st;
        const bool own = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
        if (own && ftruncate(fd, 0) != 0)
            CGI_LOG("the export marker could not be emptied");
        if (fd >= 0)
            close(fd);
    }
    ~ExportMarker()
    {
        if (dir_ >= 0) {
            unlinkat(dir_, LOG_EXPORT_MARKER_NAME, 0);
            close(dir_);
        }
    }
    ExportMarker(const ExportMarker &) = delete;
    ExportMarker &operator=(const ExportMarker &) = delete;

private:
    int dir_ = -1;
};
} // namespace

int on_download_logfile(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER) || check_log_search_info(obj.get()) != 0)
        return -1;
    log_search_req req;
    memset(&req, 0, sizeof req);
    char start[32] = "", end[32] = "";
    char channels[65] = "";
    json_object *subs = cgi_json_member(obj.get(), "subTypeArr");
    if (on_cgi_get_string_from_json(obj.get(), "startTime", start, sizeof start) == CGI_TEXT_REFUSED ||
        on_cgi_get_string_from_json(obj.get(), "endTime", end, sizeof end) == CGI_TEXT_REFUSED ||
        on_cgi_get_string_from_json(obj.get(), "ch", channels, sizeof channels) == CGI_TEXT_REFUSED ||
        on_cgi_get_string_from_json(obj.get(), "language", g_export_language, sizeof g_export_language) ==
            CGI_TEXT_REFUSED ||
        log_parse_time(start, "%Y-%m-%dT%H:%M:%S", &req.startTime) != 0 ||
        log_parse_time(end, "%Y-%m-%dT%H:%M:%S", &req.endTime) != 0 ||
        cgi_json_length(subs) > LOG_SUB_TYPES)
        return -1;
    on_cgi_get_int_from_json(obj.get(), "mainType", &req.mainType);
    req.subTypeNum = static_cast<int32_t>(cgi_json_length(subs));
    for (int i = 0; i < req.subTypeNum; ++i)
        req.subType[i] = json_object_get_int(cgi_json_element(subs, static_cast<size_t>(i)));
    if (req.mainType == OP_LOG_MAIN_OPERATION && req.subType[0] != OP_LOG_SUB_ALL)
        expand_operation_sub_types(req);
    on_cgi_get_int_from_json(obj.get(), "na", &req.noChn);
    req.chnMask = strtoull(channels, nullptr, 10);
    req.page = 1;
    g_export_main_type = req.mainType;

    // A folder made for the marker goes with it.
    const std::string folder = sysroot_path(LOG_EXPORT_FOLDER);
    const bool made_folder = mkdir(folder.c_str(), 0755) == 0;
    {
        const ExportMarker marker(folder);
        page_exchange(on_system_ipc_callback, REQ_EXPORT_LOG, &req, sizeof req, PAGE_JSON_ERROR);
    }
    if (made_folder)
        rmdir(folder.c_str());
    return 0;
}

static std::string log_text(int key)
{
    char text[LOG_TYPE_TEXT_SIZE];
    text[0] = '\0';
    trans_get_value(key, text, sizeof text);
    return text;
}

// "2024-01-31 08:00:00", or "20240131080000" when `compact`.
static std::string local_time_text(time_t when, bool compact)
{
    struct tm tm;
    memset(&tm, 0, sizeof tm);
    localtime_r(&when, &tm);
    char text[64];
    if (compact)
        snprintf(text, sizeof text, "%4d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                 tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    else
        snprintf(text, sizeof text, "%4d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                 tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

static void write_csv_row(FILE *out, int number, const log_export_entry &entry)
{
    const op_log_record &e = entry.log;
    std::string parameter = log_text(e.parameter);
    std::string detail = field_text(entry.detail);
    fprintf(out, "%d,", number);
    fprintf(out, "%s,", log_csv_text(local_time_text(e.pts, false)).c_str());
    fprintf(out, "%s,", log_csv_text(log_text(log_main_type_to_key(e.mainType))).c_str());
    fprintf(out, "%s,", log_csv_text(log_text(static_cast<int32_t>(e.subType))).c_str());
    fprintf(out, "%s,", log_csv_text(parameter.empty() ? "N/A" : parameter).c_str());
    fprintf(out, "%s,", log_csv_text(field_text(e.user)).c_str());
    fprintf(out, "%s,", log_csv_text(log_display_ip(e.ip, sizeof e.ip)).c_str());
    fprintf(out, "%d,", e.chanNo);
    fprintf(out, "%s,", log_csv_text(detail.empty() ? "N/A" : detail, true).c_str());
    fputs("\r\n", out);
    fflush(out);
}

// The folders and name of an export file the daemon names: a path below
// /tmp without an empty, "." or ".." part, and not the export's marker.
// Empty for any other path.
static std::vector<std::string> export_file_parts(const std::string &device_path)
{
    static const char below[] = "/tmp/";
    if (device_path.compare(0, strlen(below), below) != 0 || device_path == LOG_EXPORT_MARKER)
        return {};
    std::vector<std::string> parts;
    for (size_t from = strlen(below);;) {
        const size_t slash = device_path.find('/', from);
        const std::string part = device_path.substr(from, slash == std::string::npos ? slash : slash - from);
        if (part.empty() || part == "." || part == "..")
            return {};
        parts.push_back(part);
        if (slash == std::string::npos)
            return parts;
        from = slash + 1;
    }
}

namespace {
// The daemon's export file, opened through its folders without following a
// link and taken only as a regular file of one name; its folder stays open
// for the removal of that very name.
class ExportFile {
public:
    explicit ExportFile(const std::string &device_path)
    {
        const std::vector<std::string> parts = export_file_parts(device_path);
        if (parts.empty())
            return;
        dir_ = open(sysroot_path("/tmp").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (size_t i = 0; dir_ >= 0 && i + 1 < parts.size(); ++i) {
            const int next = openat(dir_, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            close(dir_);
            dir_ = next;
        }
        if (dir_ < 0)
            return;
        // Not blocking: a pipe of that name must not hold the page. A file
        // with a second name is another's file.
        const int fd = openat(dir_, parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
            (in_ = fdopen(fd, "rb")))
            name_ = parts.back();
        else if (fd >= 0)
            close(fd);
    }
    ~ExportFile()
    {
        if (in_)
            fclose(in_);
        if (dir_ >= 0)
            close(dir_);
    }
    ExportFile(const ExportFile &) = delete;
    ExportFile &operator=(const ExportFile &) = delete;

    // The open file, or null when the path is none the page takes.
    FILE *in() const { return in_; }
    void remove() const
    {
        if (in_)
            unlinkat(dir_, name_.c_str(), 0);
    }

private:
    int dir_ = -1;
    FILE *in_ = nullptr;
    std::string name_;
};
} // namespace

// The rows of the daemon's export file, up to the last whole entry; the file
// is removed once read. Any other file the reply names is left alone and
// gives no rows.
static void write_csv_rows(FILE *out, const std::string &device_path)
{
    const ExportFile file(device_path);
    FILE *in = file.in();
    if (!in)
        return;
    int32_t n = 0;
    if (fread(&n, sizeof n, 1, in) == 1) {
        log_export_entry entry;
        for (int32_t i = 0; i < n && fread(&entry, sizeof entry, 1, in) == 1; ++i)
            write_csv_row(out, i + 1, entry);
    }
    file.remove();
}

static int print_log_export(const log_export_reply &reply)
{
    char mac[64] = "";
    if (kxdb_cleared_if_absent(read_mac_conf(mac)) != 0) {
        // The export is the daemon's for this request alone.
        ExportFile(field_text(reply.path)).remove();
        return page_print_failed();
    }
    trans_init(g_export_language);
    std::string when = local_time_text(time(nullptr), true);

    FILE *out = cgiOut ? cgiOut : stdout;
    fputs("Content-Type:application/octet-stream\r\n", out);
    fprintf(out, "Content-Disposition: attachment; filename= %s_log_%s_%s.csv\r\n\r\n",
            log_file_word(g_export_main_type), mac, when.c_str());
    for (const char *column : {"Number", "Time", "Main", "Sub", "Parameter", "User", "Ip",
                               "Channel", "Log information"})
        fprintf(out, "%s,", column);
    fputs("\r\n", out);
    fflush(out);
    write_csv_rows(out, field_text(reply.path));
    trans_deinit();
    return CGI_REPLY_DONE;
}

void on_log_web_export_info_cb(int count, const void *payload)
{
    page_print_record<log_export_reply>(count, payload, print_log_export);
}

int on_check_download_log(char *)
{
    reply_ok_or(IsFileExisted(LOG_EXPORT_MARKER) == 0, "NO");
    return 0;
}

// The sub-types /1015 lists for a main type, in the page's order; `oem_90`:
// the recorder's "oem_type" is 90.
static std::vector<int> log_sub_types(int main_type, bool oem_90)
{
    std::vector<int> list = {OP_LOG_SUB_ALL};
    auto range = [&list](int from, int to, std::initializer_list<int> without) {
        for (int t = from; t <= to; ++t)
            if (std::find(without.begin(), without.end(), t) == without.end())
                list.push_back(t);
    };
    switch (main_type) {
    case OP_LOG_MAIN_EVENT:
        if (oem_90)
            range(11, 36, {31, 32});
        else
            range(11, 36, {15, 16, 31, 32});
        range(38, 41, {});
        if (log_extra_event_types_enabled())
            list.insert(list.end(), {37, 42});
        range(43, 44, {});
        break;
    case OP_LOG_MAIN_OPERATION:
        range(OP_LOG_OPERATION_FIRST, OP_LOG_OPERATION_LAST, {});
        range(OP_LOG_OPERATION2_FIRST, OP_LOG_OPERATION2_LAST, {});
        break;
    case OP_LOG_MAIN_INFORMATION:
        range(500, 521, {507, 508, 509, 510});
        break;
    case OP_LOG_MAIN_EXCEPTION:
        range(400, 413, {408});
        break;
    case OP_LOG_MAIN_DEBUG:
        range(600, 603, {});
        break;
    }
    return list;
}

int on_get_log_type_list(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_JSON_ERROR))
        return -1;
    char language[16] = "";
    if (on_cgi_get_string_from_json(obj.get(), "lan", language, sizeof language) == CGI_TEXT_REFUSED) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    // Without a language the catalogue comes in the default one.
    if (!language[0])
        snprintf(language, sizeof language, "%s", LOG_DEFAULT_LANGUAGE);
    int oem_type = 0;
    if (!page_param_or_reply("oem_type", 0, &oem_type, PAGE_JSON_ERROR))
        return -1;
    if (trans_init(language) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    JsonPtr page(json_object_new_object());
    json_object *mains = json_object_new_array();
    json_object *subs = json_object_new_array();
    for (int main_type : {OP_LOG_MAIN_ALL, OP_LOG_MAIN_EVENT, OP_LOG_MAIN_OPERATION, OP_LOG_MAIN_INFORMATION,
                          OP_LOG_MAIN_EXCEPTION, OP_LOG_MAIN_DEBUG}) {
        json_object *m = json_object_new_object();
        json_object_object_add(m, "key", json_object_new_int(main_type));
        json_object_object_add(m, "name",
                               json_object_new_string(log_text(log_main_type_to_key(main_type)).c_str()));
        json_object_array_add(mains, m);
        json_object *list = json_object_new_array();
        for (int sub : log_sub_types(main_type, oem_type == 90)) {
            json_object *s = json_object_new_object();
            json_object_object_add(s, "key", json_object_new_int(sub));
            json_object_object_add(s, "name", json_object_new_string(log_text(sub).c_str()));
            json_object_array_add(list, s);
        }
        json_object_array_add(subs, list);
    }
    json_object_object_add(page.get(), "mainType", mains);
    json_object_object_add(page.get(), "subType", subs);
    reply_json(page.get());
    trans_deinit();
    return 0;
}
