// Keyword options of "/vb.htm".
#include "system/vbopt.h"

#include "access/access.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "link/cgi_unit.h"
#include "page/page.h"
#include "req_codes.h"
#include "request/cgi_reply.h"
#include "sysroot.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Splits the text of one request into key and value entries, finds each key in a hash table of
// option rows and calls the row's handler with its entry. on_http_option_request drives this: it
// builds the table, decodes the text, checks the right to write for the whole request and only
// then runs the entries in order. The table hangs on a file-wide pointer, so look-ups work only
// between hash_table_init and hash_table_destory. The model code options share a read, patch and
// write path around the chip tool, while the other options change parameters or files, or send a
// notice.
#define HTTP_OPTION_TEXT_LEN 256
#define CHIP_CODE_LEN 32
#define CHIP_LINE_LEN 127
#define CHIP_TOOL "kxchip_update"
#define CHIP_READ_MARK "Read old:"

// The rows are static and get linked into the buckets through their `next` member, so they must
// stay writable and are not freed with the table. A new option needs a row here, and
// http_option_writes treats it as a writing one unless it is named there.
static HttpOptionTable HttpOptionRows[] = {
    {"setlang", http_option_setlang, nullptr},
    {"setdefault", http_option_setdefault, nullptr},
    {"decode", http_option_decode, nullptr},
    {"hotplug", http_option_hotplug, nullptr},
    {"oemclean", http_option_oemclean, nullptr},
    {"paratest", http_option_paratest, nullptr},
    {"chipupdate", http_option_chipupdate, nullptr},
    {"modelupdate", http_option_modelupdate, nullptr},
    {"softversion", http_option_softversion, nullptr},
};

// Words taken as a whole request without '='. Being listed is not enough to run: "vorel" and
// "debug" have no row in HttpOptionRows, so they pass this check and are then answered with
// REPLY_ERROR_CAPS.
static const char HTTP_OPTION_NO_ARG[HTTP_OPTION_NO_ARG_SLOTS][HTTP_OPTION_FIELD_LEN] = {
    "oemclean", "vorel", "debug", "softversion", "", "", "", "", "", "",
};

static HttpOptionTable **cmd_hash = nullptr;

// Multiplies by 37 and adds each byte, wrapping at 32 bits. "ab" gives 97 * 37 + 98 = 3687, which
// the mask 63 turns into bucket 39. Bytes are taken as unsigned so that the result does not depend
// on the sign of char; a null text gives 0.
uint32_t hash_cal_value(const char *text)
{
    uint32_t h = 0;
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); p && *p; ++p)
        h = h * 37u + *p;
    return h;
}

void hash_insert_entry(HttpOptionTable **bucket, HttpOptionTable *row)
{
    // The row goes to the front of its bucket, so of two rows with the same name the one inserted
    // later would be found.
    row->next = *bucket;
    *bucket = row;
}

int hash_table_init()
{
    // Frees the table of an earlier call first, so calling this twice does not leak.
    hash_table_destory();
    cmd_hash = static_cast<HttpOptionTable **>(calloc(HTTP_OPTION_HASH_SIZE, sizeof *cmd_hash));
    if (!cmd_hash)
        return -1;
    for (HttpOptionTable &row : HttpOptionRows) {
        row.next = nullptr;
        // Masking with the size minus one stands in for a modulo only while HTTP_OPTION_HASH_SIZE
        // is a power of two.
        hash_insert_entry(&cmd_hash[hash_cal_value(row.name) & (HTTP_OPTION_HASH_SIZE - 1)], &row);
    }
    return 0;
}

int hash_table_destory()
{
    // Only the bucket array is on the heap. Clearing the pointer afterwards makes a second call
    // harmless and lets http_option_search return null instead of reading freed memory.
    free(cmd_hash);
    cmd_hash = nullptr;
    return 0;
}

const HttpOptionTable *http_option_search(const char *name)
{
    if (!cmd_hash || !name)
        return nullptr;
    for (const HttpOptionTable *row = cmd_hash[hash_cal_value(name) & (HTTP_OPTION_HASH_SIZE - 1)];
         row; row = row->next)
        if (strcmp(row->name, name) == 0)
            return row;
    return nullptr;
}

int get_httpoption_argnum(const char *text)
{
    if (!text)
        return 0;
    int n = 0;
    // Looks at the same 255 characters that ui_decodeing copies, so the count fits what is decoded
    // there. An '=' inside a value counts as well: "a=b=c" gives 2, and decoding then yields the
    // value "b=c" and a second entry with an empty key, which matches no row.
    for (int i = 0; i < HTTP_OPTION_TEXT_LEN - 1 && text[i]; ++i)
        if (text[i] == '=')
            ++n;
    return n;
}

// Copies characters of `buf` from *pos up to `stop` or the end into `field`;
// false when one of them lies at position 64 or later, or the field would
// be left without its NUL.
static bool take_field(const char *buf, size_t *pos, char stop, char *field)
{
    size_t n = 0;
    for (; buf[*pos] && buf[*pos] != stop; ++*pos) {
        // *pos counts from the start of the whole text, not of the field, so the limit is shared
        // by all entries: after "decode=" there is room for 57 characters of value, positions 7 to
        // 63.
        if (*pos >= HTTP_OPTION_FIELD_LEN || n >= HTTP_OPTION_FIELD_LEN - 1)
            return false;
        field[n++] = buf[*pos];
    }
    field[n] = '\0';
    if (buf[*pos])
        ++*pos;   // the separator
    return true;
}

int ui_decodeing(const char *text, http_option_arg *entries, int count)
{
    if (!text || !entries || count <= 0 || count > HTTP_OPTION_MAX_ARGS)
        return -1;
    char buf[HTTP_OPTION_TEXT_LEN];
    snprintf(buf, sizeof buf, "%s", text);
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        // The key runs up to '=' and the value up to '&', so an '&' in front of the first '='
        // stays in the key: "softversion&setlang=1" is one entry with the key
        // "softversion&setlang". On failure the entries may be partly filled and must not be used.
        if (!take_field(buf, &pos, '=', entries[i].key) ||
            !take_field(buf, &pos, '&', entries[i].value))
            return -1;
    }
    return 0;
}

bool is_httpoption_no_arg(const char *text)
{
    if (!text)
        return false;
    for (const char *word : HTTP_OPTION_NO_ARG)
        if (strcmp(text, word) == 0)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
// The model code

int get_chip_info(char *buffer, int size)
{
    if (!buffer || size < 1)
        return -1;
    buffer[0] = '\0';
    std::string out;
    // The tool's exit result is not looked at; whether a marked line turns up in its output
    // decides success.
    sysroot_run({CHIP_TOOL, "-r", "32"}, &out);
    // Read in lines of at most 127 characters, as a longer line comes in pieces.
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        size_t piece = (end == std::string::npos ? out.size() : end + 1) - pos;
        // A line of 200 characters and its line end is searched as pieces of 127 and 74. A mark
        // that straddles two pieces is not found, and a code is cut where its piece ends.
        if (piece > CHIP_LINE_LEN)
            piece = CHIP_LINE_LEN;
        std::string line = out.substr(pos, piece);
        pos += piece;
        std::string::size_type mark = line.find(CHIP_READ_MARK);
        if (mark == std::string::npos)
            continue;
        std::string code = line.substr(mark + strlen(CHIP_READ_MARK));
        while (!code.empty() && (code.back() == '\n' || code.back() == '\r'))
            code.pop_back();
        // Text after the mark is kept as it stands, leading blanks included, and is cut to size -
        // 1 characters. Only the first marked line counts.
        snprintf(buffer, static_cast<size_t>(size), "%s", code.c_str());
        return 0;
    }
    return -1;
}

namespace {
struct chip_segment {
    char letter;
    int position;   // of the letter
    int length;     // characters after the letter
};
} // namespace

// The segments lie side by side behind two leading characters: N covers positions 2 to 8, H 9 to
// 11, E 12 to 19 and S 20 to 31. That adds up to the 32 characters of CHIP_CODE_LEN, so a changed
// length moves the segments behind it.
static const chip_segment chip_segments[] = {
    {'N', 2, 6},
    {'H', 9, 2},
    {'E', 12, 7},
    {'S', 20, 11},
};

static const chip_segment *find_segment(char letter)
{
    for (const chip_segment &s : chip_segments)
        if (s.letter == letter)
            return &s;
    return nullptr;
}

static bool letters_and_digits(const char *text)
{
    for (const char *p = text; *p; ++p)
        if (!isalnum(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

// A segment update keeps a whole code: it needs the current code and may not
// cut it short.
static bool whole_code(const char *code)
{
    // Tells whether the first 32 characters hold no NUL. A gap left by a short segment or a short
    // current code ends the string early and is refused here.
    return strnlen(code, CHIP_CODE_LEN) == CHIP_CODE_LEN;
}

// Hands the new code to the chip tool as one argument; true when it succeeded.
static bool write_chip_code(const char *code)
{
    // With letters and digits only, the code cannot start with '-' and be taken by the tool as a
    // switch such as "-r".
    if (!*code || !letters_and_digits(code))
        return false;
    std::string out;
    return sysroot_run({CHIP_TOOL, code}, &out) == 0;
}

// Takes either a code starting with "KXN", which replaces the current one and needs no successful
// read, or a segment letter with its new characters, which is patched into the code just read.
// Either way the tool runs only after the checks have passed.
void http_option_chipupdate(const http_option_arg *arg)
{
    char code[HTTP_OPTION_FIELD_LEN] = {};
    bool read = get_chip_info(code, sizeof code) == 0;
    char v[HTTP_OPTION_FIELD_LEN];
    snprintf(v, sizeof v, "%s", arg->value);
    size_t len = strlen(v);
    // Pads a nearly whole code with '0' up to 32 characters: one of 25 gets 7 zeros. Shorter
    // values are left alone, as they may be a single segment.
    if (len >= 21 && len <= 31) {
        memset(v + len, '0', CHIP_CODE_LEN - len);
        v[CHIP_CODE_LEN] = '\0';
        len = CHIP_CODE_LEN;
    }
    bool ok = false;
    if (len >= 1 && len <= CHIP_CODE_LEN) {
        if (strncmp(v, "KXN", 3) == 0) {
            memset(code, 0, sizeof code);
            memcpy(code, v, len);
            ok = true;
        } else if (const chip_segment *s = find_segment(v[0])) {
            // The letter in place is kept and only what follows it is replaced; characters beyond
            // the segment are ignored. "H12" writes '1' at position 10 and '2' at 11, while "H1"
            // leaves a NUL at 11, so whole_code refuses it.
            for (int i = 0; i < s->length; ++i)
                code[s->position + 1 + i] =
                    static_cast<size_t>(i) + 1 < len ? v[i + 1] : '\0';
            ok = read && whole_code(code);
        }
    }
    ok = ok && write_chip_code(code);
    reply_text(ok ? "OK chipupdate" : "NG chipupdate");
}

void http_option_modelupdate(const http_option_arg *arg)
{
    char code[HTTP_OPTION_FIELD_LEN] = {};
    bool read = get_chip_info(code, sizeof code) == 0;
    const char *v = arg->value;
    size_t len = strlen(v);
    const chip_segment *s = len ? find_segment(v[0]) : nullptr;
    bool ok = false;
    // Unlike chipupdate, a value longer than its segment is refused and a short one is filled with
    // '0'. "H1" writes "H10" to positions 9 to 11, the letter included.
    if (s && len <= static_cast<size_t>(s->length) + 1) {
        for (int i = 0; i <= s->length; ++i)
            code[s->position + i] = static_cast<size_t>(i) < len ? v[i] : '0';
        ok = read && whole_code(code);
    }
    ok = ok && write_chip_code(code);
    reply_text(ok ? "OK modelupdate" : "NG modelupdate");
}

void http_option_paratest(const http_option_arg *arg)
{
    if (strcmp(arg->value, "chipinfo") != 0) {
        reply_text("Param ERROR");
        return;
    }
    char code[HTTP_OPTION_FIELD_LEN];
    if (get_chip_info(code, sizeof code) != 0) {
        reply_text(REPLY_ERROR_CAPS);
        return;
    }
    char text[64];
    // A code of 32 characters needs 45 with the prefix and line end, well within the 64 bytes.
    snprintf(text, sizeof text, "OK chipinfo=%s\n", code);
    reply_text(text);
}

// ---------------------------------------------------------------------------
// The other options

int on_setlang_noop_cb(int value, const uint32_t *, const void *)
{
    return value;
}

void http_option_setlang(const http_option_arg *arg)
{
    // Text that is not a number reads as 0 and is sent as language 0. The reply follows at once
    // and says nothing about whether the notice was acted on.
    int32_t lang = static_cast<int32_t>(strtol(arg->value, nullptr, 10));
    page_notify(on_setlang_noop_cb, REQ_SET_LANGUAGE, &lang, sizeof lang);
    reply_ok();
}

void http_option_setdefault(const http_option_arg *)
{
}

// "OK" once the parameter holds the text, "ERROR" when it could not be
// stored.
static void store_param_text(const char *key, const char *value)
{
    const int present = check_param_key(key);
    // The result of check_param_key picks the call: 1 adds the key, 0 sets it, and other results
    // count as a failure, so page_store is not reached.
    const int rc = present == 1 ? add_param_value(key, value)
                   : present == 0 ? set_param_value(key, value)
                                  : -1;
    reply_ok_or(rc == 0 && page_store(), REPLY_ERROR_CAPS);
}

void http_option_decode(const http_option_arg *arg)
{
    store_param_text("decode", arg->value);
}

void http_option_hotplug(const http_option_arg *arg)
{
    store_param_text("hdmihotplug", arg->value);
}

// Creates the file or renews its times, as touch does.
static void touch_file(const char *device_path)
{
    int fd = open(sysroot_path(device_path).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // Opening an existing file leaves its times alone, so they are renewed here; its content
    // stays, as the open does not truncate.
    futimens(fd, nullptr);
    close(fd);
}

// What "rm <dir>/*" removes: every entry but hidden ones and folders.
static void remove_dir_files(const char *device_dir)
{
    std::string dir = sysroot_path(device_dir);
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    // The names are collected before anything is removed, because what readdir returns for a
    // folder that changes during the walk is not defined.
    std::vector<std::string> names;
    while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            names.push_back(e->d_name);
    closedir(d);
    for (const std::string &n : names) {
        std::string p = dir + "/" + n;
        struct stat st;
        // lstat looks at a link itself, so a link to a folder is removed as a file and its target
        // stays.
        if (lstat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            unlink(p.c_str());
    }
}

// Runs a tool with its output dropped; its result is not looked at.
static void run_quiet(const std::vector<std::string> &argv)
{
    std::string out;
    sysroot_run(argv, &out);
}

void http_option_oemclean(const http_option_arg *)
{
    // The stock branding type first, stored: a database that cannot store
    // it leaves the branding as it is.
    if (set_param_int("oem_type", 0) != 0 || !page_store()) {
        reply_text(REPLY_ERROR_CAPS);
        return;
    }
    // Back to the stock logo, interface resources and web pages; the markers
    // tell the next start to clear addresses, users and all settings.
    run_quiet({"cp", sysroot_path("/mnt/nand2/logo.jpg_bk"), sysroot_path("/opt/app/bin/logo.jpg")});
    run_quiet({"cp", sysroot_path("/mnt/nand2/gui.rcc_bk"), sysroot_path("/opt/app/bin/gui.rcc")});
    // This must come after both copies, as their sources lie in the folder emptied here.
    remove_dir_files("/mnt/nand2");
    run_quiet({"tar", "-zxvf", sysroot_path("/opt/app/www/web.tar.gz"), "-C",
               sysroot_path("/opt/app/www") + "/"});
    touch_file("/mnt/nand/app/eraseip");
    touch_file("/mnt/nand/app/eraseuser");
    touch_file("/mnt/nand/app/eraseall");
    // Pushes the copied files and the markers towards the disk before "OK" goes out.
    sync();
    reply_ok();
}

void http_option_softversion(const http_option_arg *)
{
    char version[256];
    if (kxdb_param_value("software_version", version, sizeof version, "7x.7.0.9") != 0) {
        reply_text(REPLY_ERROR_CAPS);
        return;
    }
    reply_text(version);
}

// ---------------------------------------------------------------------------
// The request

bool http_option_writes(const char *name)
{
    if (!http_option_search(name))
        return false;
    // Lists the options that do not write, so a new row is guarded as a writing one until it is
    // added here.
    for (const char *reader : {"softversion", "paratest", "setdefault"})
        if (strcmp(name, reader) == 0)
            return false;
    return true;
}

int on_http_option_request(char *arg)
{
    if (!arg) {
        reply_text(REPLY_ERROR_CAPS);
        return 0;
    }
    // The table has to exist before the permission check, as http_option_writes looks names up in
    // it and would take every name for unknown.
    if (hash_table_init() != 0) {
        reply_text(REPLY_ERROR_CAPS);
        return 0;
    }
    http_option_arg entries[HTTP_OPTION_MAX_ARGS] = {};
    int count;
    if (is_httpoption_no_arg(arg)) {
        snprintf(entries[0].key, sizeof entries[0].key, "%s", arg);
        // A bare keyword gets the value "1", so its handler sees an entry like that of
        // "oemclean=1".
        snprintf(entries[0].value, sizeof entries[0].value, "%s", "1");
        count = 1;
    } else {
        count = get_httpoption_argnum(arg);
        // ui_decodeing also refuses a count above 64, which keeps the loops below inside
        // `entries`.
        if (count == 0 || ui_decodeing(arg, entries, count) != 0) {
            reply_text("PARAM ERROR");
            hash_table_destory();
            return 0;
        }
    }
    bool writes = false;
    // The whole request is checked before the first option runs: "paratest=chipinfo&setlang=1"
    // without the right to write does not even answer the paratest part.
    for (int i = 0; i < count; ++i) {
        if (!http_option_writes(entries[i].key))
            continue;
        writes = true;
        if (!(cgi_session_is_admin() && cgi_request_same_site())) {
            CGI_LOG("refused: a writing keyword option needs an administrator of this site");
            hash_table_destory();
            return 0;
        }
    }
    // Options that only read never wait for another request's write lock.
    if (!writes)
        cgi_unit_reads_only();
    for (int i = 0; i < count; ++i) {
        const HttpOptionTable *row = http_option_search(entries[i].key);
        if (!row) {
            // An unknown name ends the run, but options before it have already taken effect and
            // written their replies.
            reply_text(REPLY_ERROR_CAPS);
            break;
        }
        row->action(&entries[i]);
    }
    hash_table_destory();
    return 0;
}
