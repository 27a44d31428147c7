// Camera firmware upgrades of up to 16 channels, from the uploaded camera
// image or from a URL the daemon downloads: start, progress, stop and the
// upload's acknowledgement.
#include "base/text_field.h"
#include "camera/camera.h"
#include "camera_upgrade_records.h"
#include "json_owner.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "req_codes.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

// Roomy for the status text: sixteen status lines of at most 22 characters take 352.
#define UPGRADE_STATUS_TEXT 2048

// Bits 0-15 from the '1' characters of a mask text; later positions are
// not read.
static uint64_t upgrade_mask_bits(const char *text)
{
    // The text "1010" gives bits 0 and 2, so 5. A short text leaves the higher bits clear.
    uint64_t mask = 0;
    for (int i = 0; i < IPC_UPGRADE_CHANNELS && text[i]; ++i)
        if (text[i] == '1')
            mask |= uint64_t{1} << i;
    return mask;
}

int on_upgrade_ipc_by_file(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_JSON_ERROR))
        return 0;
    // Sized for a mask of all channels, though only the first 16 positions count. Starting empty
    // makes an unfilled text mean no channel.
    char chn_mask[NVR_MAX_CHANNELS + 1] = "";
    char reset_mask[NVR_MAX_CHANNELS + 1] = "";
    if (on_cgi_get_string_from_json(req.get(), "chnMask", chn_mask, sizeof chn_mask) == CGI_TEXT_REFUSED ||
        on_cgi_get_string_from_json(req.get(), "resetMask", reset_mask, sizeof reset_mask) == CGI_TEXT_REFUSED) {
        // Unlike a failed page_body_or_reply, a refused text has not been answered yet.
        page_answer_write(PAGE_JSON_ERROR);
        return 0;
    }
    ipc_upgrade_file_req p;
    memset(&p, 0, sizeof p);
    p.channel_mask = upgrade_mask_bits(chn_mask);
    // The page names the channels to reset, the request those to keep. A reset mask of "01" clears
    // bit 1 only, and an empty one keeps all.
    p.keep_mask = ~upgrade_mask_bits(reset_mask);
    p.fileSize = cgi_json_member_int(req.get(), "fileSize");
    // Everything needed is now in p, so the parsed body can go before the exchange.
    req.reset();
    page_exchange(on_camera_ipc_callback, REQ_UPGRADE_IPC_FROM_FILE, &p, sizeof p, PAGE_JSON_ERROR);
    return 0;
}

// The page's name for the shared printer camera_print_res.
void on_upgrade_ipc_by_file_cb(int count, const void *payload)
{
    camera_print_res(count, payload);
}

int on_get_ipc_upgrade_status(char *)
{
    page_exchange(on_camera_ipc_callback, REQ_GET_IPC_UPGRADE_STATUS, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

void on_get_ipc_upgrade_status_cb(int count, const void *payload)
{
    page_print_record<ipc_upgrade_status_reply>(count, payload, [](const ipc_upgrade_status_reply &r) {
        char text[UPGRADE_STATUS_TEXT];
        size_t used = 0;
        // Adds a line whole or not at all. The strict comparison reserves one byte for the closing
        // null.
        auto add = [&](const char *line) {
            const size_t n = strnlen(line, sizeof text);
            if (used + n < sizeof text) {
                memcpy(text + used, line, n);
                used += n;
            }
        };
        char line[128];
        // The mask goes out as a decimal number, so channels 0 and 2 give chnid=5.
        snprintf(line, sizeof line, "chnid=%" PRId64 "\r\n", static_cast<int64_t>(r.channel_mask));
        add(line);
        for (int i = 0; i < IPC_UPGRADE_CHANNELS; ++i) {
            // Channels outside the mask get no line, and the number in the key tells which channel
            // a status belongs to.
            if (!((r.channel_mask >> i) & 1u))
                continue;
            snprintf(line, sizeof line, "status%d=%d\r\n", i, r.status[i]);
            add(line);
        }
        // The temporary string lives until the end of this statement, so its c_str stays valid for
        // snprintf.
        snprintf(line, sizeof line, "chnMask=%s\r\n",
                 camera_mask_text(r.channel_mask, IPC_UPGRADE_CHANNELS).c_str());
        add(line);
        text[used] = '\0';
        reply_text(text);
    });
}

int on_upgrade_ipc_by_url(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_JSON_ERROR))
        return 0;
    ipc_upgrade_url_req p;
    memset(&p, 0, sizeof p);
    // A list of channel numbers, not a mask text: [0,2] gives mask 5, and a repeated number
    // changes nothing.
    json_object *channels = cgi_json_member(req.get(), "chnAry");
    const size_t n = cgi_json_length(channels);
    for (size_t i = 0; i < n; ++i) {
        int c = -1;
        // The range test must precede the shift, which is undefined for a negative count.
        if (cgi_json_int_value(cgi_json_element(channels, i), &c) && c >= 0 && c < NVR_MAX_CHANNELS)
            p.channel_mask |= uint64_t{1} << c;
    }
    // One value for all channels, where the file upgrade has a mask.
    p.reset = cgi_json_member_int(req.get(), "reset");
    if (on_cgi_get_string_from_json(req.get(), "url", p.url, sizeof p.url) == CGI_TEXT_REFUSED) {
        page_answer_write(PAGE_JSON_ERROR);
        return 0;
    }
    // The path is a constant and is not taken from the body.
    copy_field(p.path, IPC_UPGRADE_IMAGE_PATH);
    req.reset();
    page_exchange(on_camera_ipc_callback, REQ_UPGRADE_IPC_FROM_URL, &p, sizeof p, PAGE_JSON_ERROR);
    return 0;
}

void on_upgrade_ipc_by_url_cb(int count, const void *payload)
{
    page_print_record<ipc_upgrade_status_reply>(count, payload, [](const ipc_upgrade_status_reply &r) {
        JsonPtr reply(json_object_new_object());
        json_object *o = reply.get();
        // Only the low 32 bits of the mask are shown here, as a signed number.
        cgi_json_add_int(o, "chnid", static_cast<int32_t>(static_cast<uint32_t>(r.channel_mask)));
        // The list is packed: mask 5 gives two elements, for channels 0 and 2, so a reader needs
        // chnMask to match them.
        json_object *status = json_object_new_array();
        for (int i = 0; i < IPC_UPGRADE_CHANNELS; ++i)
            if ((r.channel_mask >> i) & 1u)
                json_object_array_add(status, json_object_new_int(r.status[i]));
        json_object_object_add(o, "status", status);
        cgi_json_add_text(o, "chnMask", camera_mask_text(r.channel_mask, IPC_UPGRADE_CHANNELS));
        reply_json(o);
    });
}

// Passes the stop value on unchanged; an unusable body returns -1 and sends nothing.
int on_stop_ipc_upgrade(char *arg)
{
    JsonPtr req;
    if (!page_body_or_reply(arg, req, PAGE_NO_ANSWER))
        return -1;
    int32_t stop = cgi_json_member_int(req.get(), "stop");
    page_notify(on_camera_ipc_callback, REQ_STOP_IPC_UPGRADE, &stop, sizeof stop);
    return 0;
}

// Tests only whether the argument has text and does not read its contents.
int on_ipc_upgrade_ack(char *arg)
{
    if (arg && arg[0])
        reply_text("CGI SUCCESS");
    else
        page_answer_write(PAGE_TEXT_ERROR);
    return 0;
}
