// Firmware and camera upgrades: the web side announces, starts, checks and
// cancels them through the core daemon and reports the outcome.
#include "system.h"
#include "upgrade_records.h"

#include "base/text_field.h"
#include "json_owner.h"
#include "link/cgi_ipc.h"
#include "link/cgi_oplog.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "request/cgi_env.h"
#include "request/cgi_reply.h"
#include "sysroot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Turns page requests into fixed records for the core daemon, sends them with page_notify or
// page_exchange, and prints the daemon's answers in the callbacks at the end. Two image files, one
// for the recorder and one for a camera, are the state that separate requests share: one request
// puts an image there, later ones check, use or remove it. The firmware upgrade differs from the
// other exchanges: its callback only yields a flag, and run_firmware_upgrade writes the reply from
// it before asking for the restart.
#define UPGRADE_INIT_PAUSE_MS 500

static bool device_file_exists(const char *device_path)
{
    // A stat that fails for whatever reason counts as "no file", not only a missing one.
    struct stat st;
    return stat(sysroot_path(device_path).c_str(), &st) == 0;
}

// Applies the image in place after the announcement; a daemon result of 0
// or 1 is success (the flag holds CGI_REPLY_DONE then), any other result is
// the flag itself, and the restart follows the reply.
void on_upgrade_firmware_cb(int count, const void *payload)
{
    // A result of 0 must not become a flag of 0, which run_firmware_upgrade reads as a time-out.
    // So 0 and 1 both end as success there, while 5 stays 5 and is answered as "5" or {"res": 5}.
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        return result == 0 || result == 1 ? CGI_REPLY_DONE : result;
    });
}

static int run_firmware_upgrade(int32_t reset, bool json_reply)
{
    // Logged before the exchange, so an attempt that fails leaves an entry too.
    page_log(on_system_ipc_callback, OP_LOG_UPGRADE, OP_LOG_PARAM_GENERAL, 0);
    const int flag = page_exchange(on_system_ipc_callback, REQ_UPGRADE_FIRMWARE, &reset,
                                   sizeof reset, PAGE_NO_ANSWER);
    if (flag == CGI_REPLY_DONE) {
        if (json_reply)
            reply_int("res", 0);
        else
            reply_ok();
        // Reached only on success: after a failed upgrade the recorder is not restarted.
        page_log(on_system_ipc_callback, OP_LOG_RESTART, OP_LOG_PARAM_GENERAL, 0);
        page_notify(on_system_ipc_callback, REQ_REBOOT, nullptr, 0);
        return 0;
    }
    if (json_reply) {
        // {"res": 0} is the success answer, so a time-out cannot be shown as 0.
        if (flag == 0)
            page_answer_write(PAGE_TEXT_ERROR);
        else
            reply_int("res", flag);
    } else {
        // The text form sends the flag unchanged, so a time-out reads "0" here.
        char text[16];
        snprintf(text, sizeof text, "%d", flag);
        reply_text(text);
    }
    return 0;
}

int on_upgrade_system(char *arg)
{
    if (!arg) {
        page_answer_write(PAGE_TEXT_ERROR);
        return 0;
    }
    char word[256] = "", option[8] = "";
    // "%255s" stops only at white space, so the "&" needs a blank before it: "go & reset" gives
    // the option "reset" and a reset of 1, plain "go" leaves the option empty and gives 0. The
    // widths leave room for the terminating NUL.
    sscanf(arg, "%255s & %7s", word, option);
    int32_t reset = strstr(option, "reset") ? 1 : 0;
    return run_firmware_upgrade(reset, false);
}

int on_clean_upgrade_files(char *)
{
    // Deletes nothing itself: success means that no recorder image exists at this moment.
    reply_ok_or(!device_file_exists(UPGRADE_IMAGE_PATH), REPLY_ERROR);
    return 0;
}

int on_cgi_upgrade_system_init(char *)
{
    page_notify(on_system_ipc_callback, REQ_UPGRADE_INIT, nullptr, 0);
    // No result of the notification is looked at, so this pause is the only allowance made for the
    // daemon; the fixed "res" of 0 does not confirm that it is ready.
    sysroot_sleep_ms(UPGRADE_INIT_PAUSE_MS);
    reply_int("res", 0);
    return 0;
}

// The body's image "type": 0 the recorder's, 1 a camera's.
static constexpr page_int_rule image_type = {"type", PAGE_INT_PRESENT, 0, 1};

int on_get_online_upgrade(char *arg)
{
    JsonPtr body;
    int type;
    if (!page_body_int_or_reply(arg, body, image_type, &type, PAGE_JSON_ERROR))
        return 0;
    online_upgrade_req req;
    // The record is sent as raw bytes, so the unused tails of its text fields must be zero as
    // well.
    memset(&req, 0, sizeof req);
    // Only a refused text stops the request; a read that stores nothing leaves the URL empty and
    // the download is still asked for.
    if (on_cgi_get_string_from_json(body.get(), "url", req.url, sizeof req.url) == CGI_TEXT_REFUSED) {
        page_answer_write(PAGE_JSON_ERROR);
        return 0;
    }
    copy_field(req.path, type == 0 ? UPGRADE_IMAGE_PATH : UPGRADE_CAMERA_IMAGE_PATH);
    page_notify(on_system_ipc_callback, REQ_UPGRADE_INIT, nullptr, 0);
    page_exchange(on_system_ipc_callback, REQ_DOWNLOAD_ONLINE_UPGRADE, &req, sizeof req,
                  PAGE_TEXT_ERROR);
    return 0;
}

int on_del_online_upgrade(char *arg)
{
    JsonPtr body;
    int type;
    if (!page_body_int_or_reply(arg, body, image_type, &type, PAGE_JSON_ERROR))
        return 0;
    if (type == 0) {
        // The result is ignored: an image that is already gone is answered with 0 too.
        unlink(sysroot_path(UPGRADE_IMAGE_PATH).c_str());
        reply_int("res", 0);
        return 0;
    }
    // The daemon removes the camera image it downloaded.
    page_exchange(on_system_ipc_callback, REQ_DELETE_ONLINE_UPGRADE, nullptr, 0, PAGE_TEXT_ERROR);
    return 0;
}

int on_check_nvr_online_upgrade(char *)
{
    page_exchange(on_system_ipc_callback, REQ_CHECK_ONLINE_UPGRADE, nullptr, 0, PAGE_TEXT_ERROR);
    return 0;
}

int on_nvr_online_upgrade(char *)
{
    page_notify(on_system_ipc_callback, REQ_UPGRADE_INIT, nullptr, 0);
    return run_firmware_upgrade(0, true);
}

int on_check_ipc_online_upgrade(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_JSON_ERROR))
        return 0;
    // 64 channel characters and the NUL, one for each bit of the mask below.
    char ch[65] = "";
    if (on_cgi_get_string_from_json(body.get(), "ch", ch, sizeof ch) == CGI_TEXT_REFUSED) {
        page_answer_write(PAGE_JSON_ERROR);
        return 0;
    }
    uint64_t mask = 0;
    // Character i sets bit i, and the first character other than '0' or '1' ends the list: "0110"
    // gives 6, "10x1" gives 1. The NUL at index 64 at the latest keeps the shift below 64.
    for (int i = 0; ch[i] == '0' || ch[i] == '1'; ++i)
        if (ch[i] == '1')
            mask |= uint64_t{1} << i;
    page_exchange(on_system_ipc_callback, REQ_CHECK_IPC_ONLINE_UPGRADE, &mask, sizeof mask,
                  PAGE_TEXT_ERROR);
    return 0;
}

// The first form entry "file" that still has its temporary file.
static cgiEntryRecord *uploaded_file()
{
    // The search ends at the first entry named "file": when that one has no temporary file the
    // result is null, and later entries are not tried.
    for (cgiEntryRecord *e = cgiEntryList; e; e = e->next)
        if (strcmp(e->attr, "file") == 0)
            return e->tfileName && e->tfileName[0] ? e : nullptr;
    return nullptr;
}

// Copies `src` to `dst` through a new file beside `dst`, renamed into place.
static bool copy_into_place(const std::string &src, const std::string &dst)
{
    int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // Beside the target, so that the final rename stays within one file system and replaces the
    // target in one step. mkostemp writes the real name into this string, which the rename and the
    // clean-up then use.
    std::string tmpl = dst + ".XXXXXX";
    int out = mkostemp(&tmpl[0], O_CLOEXEC);
    bool ok = out >= 0;
    char buf[65536];
    while (ok) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 is the end of the file and a success; a negative count is a read error.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // A write may take only part of the buffer: of 65536 bytes it may take 40000, and the next
        // round sends the other 25536. A write of 0 bytes counts as a failure, or the loop could
        // spin forever.
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    close(in);
    // Closing can report a late write error, so it comes before the rename that would publish the
    // file.
    if (out >= 0 && close(out) != 0)
        ok = false;
    if (ok)
        ok = rename(tmpl.c_str(), dst.c_str()) == 0;
    // Also covers a failed rename; `out` is closed by now and only tells that the temporary file
    // was created.
    if (!ok && out >= 0)
        unlink(tmpl.c_str());
    return ok;
}

// Puts the uploaded camera image where the upgrade takes it; an image of an
// earlier upload never stands in for one that could not be stored.
static void store_camera_image()
{
    cgiEntryRecord *e = uploaded_file();
    if (!e)
        return;
    std::string src = sysroot_path(e->tfileName);
    std::string dst = sysroot_path(UPGRADE_CAMERA_IMAGE_PATH);
    // Removed before the move is tried: if the rename and the copy both fail, on_upgrade_camera
    // finds no file and answers with the error.
    unlink(dst.c_str());
    if (rename(src.c_str(), dst.c_str()) == 0) {
        e->tfileName[0] = '\0';   // moved: nothing left to remove at the end
        return;
    }
    // rename cannot cross file systems, so the image is copied instead. The upload then stays
    // where it is and tfileName keeps its name. The copy's result is not needed, as the caller
    // tests for the file.
    if (errno == EXDEV)
        copy_into_place(src, dst);
}

int on_upgrade_camera(char *)
{
    store_camera_image();
    reply_ok_or(device_file_exists(UPGRADE_CAMERA_IMAGE_PATH), REPLY_ERROR);
    return 0;
}

int on_start_upgrade_camera(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_JSON_ERROR))
        return 0;
    camera_upgrade_req req;
    memset(&req, 0, sizeof req);
    int value = 0;
    if (on_cgi_get_int_from_json(body.get(), "chnid", &value) == 0)
        req.chnid = value;
    // Cleared so that nothing of "chnid" can carry over into "reset"; a key that cannot be read
    // leaves its member at the 0 set by memset.
    value = 0;
    if (on_cgi_get_int_from_json(body.get(), "reset", &value) == 0)
        req.reset = value;
    copy_field(req.path, UPGRADE_CAMERA_IMAGE_PATH);
    page_exchange(on_system_ipc_callback, REQ_UPGRADE_CAMERA, &req, sizeof req, PAGE_TEXT_ERROR);
    return 0;
}

int on_stop_upgrade_camera(char *)
{
    // The image goes first, then the daemon is told to stop; the page gets its OK without a look
    // at the daemon's result.
    unlink(sysroot_path(UPGRADE_CAMERA_IMAGE_PATH).c_str());
    page_notify(on_system_ipc_callback, REQ_STOP_CAMERA_UPGRADE, nullptr, 0);
    reply_ok();
    return 0;
}

// ---------------------------------------------------------------------------
// Reply printers; a reply without a whole record gets the JSON error text
// (the routes' short answer).

static constexpr record_field<online_upgrade_info> online_upgrade_fields[] = {
    RECORD_INT(online_upgrade_info, "state", state),
    RECORD_INT(online_upgrade_info, "fileSize", fileSize),
    RECORD_TEXT(online_upgrade_info, "softversion", softversion),
    RECORD_TEXT(online_upgrade_info, "url", url),
    RECORD_TEXT(online_upgrade_info, "description", description),
};

static constexpr record_field<camera_upgrade_reply> camera_upgrade_fields[] = {
    RECORD_INT(camera_upgrade_reply, "chnid", chnid),
    RECORD_INT(camera_upgrade_reply, "status", status),
};

// The caller owns the returned object: one callback holds it in a JsonPtr, the other hands it to
// an array.
static json_object *upgrade_info_json(const online_upgrade_info &info)
{
    json_object *obj = json_object_new_object();
    record_print(obj, online_upgrade_fields, info);
    return obj;
}

void on_check_nvr_online_upgrade_cb(int count, const void *payload)
{
    page_print_record<online_upgrade_info>(count, payload, [](const online_upgrade_info &info) {
        JsonPtr obj(upgrade_info_json(info));
        reply_json(obj.get());
    });
}

// The daemon's result as {"res": n}.
static void print_upgrade_res(int count, const void *payload)
{
    // A result of 0 is printed as it is, unlike in on_upgrade_firmware_cb, since this reply is
    // written here and not derived from a flag.
    page_print_record<int32_t>(count, payload, [](int32_t res) { reply_int("res", res); });
}

// The pages' own names for print_upgrade_res (the names of the system's
// reply table).
void on_get_online_upgrade_cb(int count, const void *payload)
{
    print_upgrade_res(count, payload);
}

void on_del_online_upgrade_cb(int count, const void *payload)
{
    print_upgrade_res(count, payload);
}

void on_start_upgrade_camera_cb(int count, const void *payload)
{
    page_print_record<camera_upgrade_reply>(count, payload, [](const camera_upgrade_reply &rep) {
        page_reply_record(camera_upgrade_fields, rep);
    });
}

void on_check_ipc_online_upgrade_cb(int count, const void *payload)
{
    page_print_record<online_upgrade_block>(count, payload, [](const online_upgrade_block &block) {
        JsonPtr obj(json_object_new_object());
        // A plain pointer, because adding it to `obj` below passes ownership on; freeing it
        // separately would free it twice. Each slot of the block gets an entry in block order,
        // empty ones included, so positions in "check" match the block's.
        json_object *list = json_object_new_array();
        for (const online_upgrade_info &info : block.info)
            json_object_array_add(list, upgrade_info_json(info));
        json_object_object_add(obj.get(), "check", list);
        reply_json(obj.get());
    });
}
