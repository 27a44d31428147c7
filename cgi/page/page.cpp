// The page blocks: the exchange with the daemon, notices, log entries and the plain answers.
#include "page/page.h"

#include "json_owner.h"
#include "kxfs.h"
#include "link/cgi_oplog.h"
#include "request/cgi_env.h"

#include <cstdio>
#include <endian.h>

// Carries a page from its request to the daemon through to the answer written on the CGI output.
// page_exchange waits while the module's dispatcher runs a printer, and the two meet in
// g_callback_done: zero after the wait makes the page write its error, anything else means an
// answer was given. Printers that cannot answer set g_reply_short to end that wait early. Notices
// and log entries are sent apart from this exchange, and the reply functions put a header before
// their body.
int page_exchange(kx_sock_callback module, int code, const void *payload, int len,
                  page_answer error)
{
    cgi_start_ipc(module, code, len, payload, 0);
    cgi_stop_ipc();
    const int done = g_callback_done.load();
    if (done == 0)
        page_answer_write(error);
    return done;
}

void page_notify(kx_sock_callback module, int code, const void *payload, int len)
{
    cgi_send_notice(module, code, len, payload);
}

static op_log_record log_record(int sub_type, int parameter, int channel)
{
    // The fields are assigned after cgi_init_log_info, so the initialiser cannot overwrite them.
    op_log_record record;
    cgi_init_log_info(&record);
    record.subType = sub_type;
    record.parameter = parameter;
    record.chanNo = channel;
    return record;
}

void page_log(kx_sock_callback module, int sub_type, int parameter, int channel)
{
    op_log_record record = log_record(sub_type, parameter, channel);
    cgi_send_log_info(module, &record);
}

void page_log_detail(kx_sock_callback module, int sub_type, int parameter, int channel, int kind,
                     const void *detail, int size)
{
    op_log_record record = log_record(sub_type, parameter, channel);
    // The detail is packed into the record itself, so this must come before the send.
    kxfs_log_pack_detail(&record, kind, detail, size);
    cgi_send_log_info(module, &record);
}

void page_log_mask(kx_sock_callback module, int sub_type, int parameter, int channel,
                   uint64_t mask)
{
    op_log_mask_record record;
    cgi_init_log_mask_info(&record, OP_LOG_MAIN_OPERATION, sub_type, parameter, channel, mask);
    cgi_send_log_mask_info(module, &record);
}

void reply_ok()
{
    cgi_writeback_webserver(CGI_KIND_TEXT, "OK");
}

void reply_text(const char *text)
{
    cgi_writeback_webserver(CGI_KIND_TEXT, text);
}

void reply_text_bytes(const char *data, size_t size)
{
    FILE *out = cgiOut ? cgiOut : stdout;
    cgi_kind_header(CGI_KIND_TEXT);
    // Null or empty data still sends the header, giving an empty text answer.
    if (data && size > 0)
        fwrite(data, 1, size, out);
    fflush(out);
}

void reply_json(json_object *obj)
{
    // The printed string belongs to `obj`, which must therefore live until the write returns; the
    // caller keeps ownership.
    cgi_writeback_webserver(CGI_KIND_JSON, json_object_to_json_string(obj));
}

void reply_ok_or(bool ok, const char *failure)
{
    cgi_writeback_webserver(CGI_KIND_TEXT, ok ? "OK" : failure);
}

void reply_int(const char *key, int value)
{
    JsonPtr obj(json_object_new_object());
    json_object_object_add(obj.get(), key, json_object_new_int(value));
    reply_json(obj.get());
}

void page_reply_file(FILE *in, const char *name)
{
    // The block size the downloads have always been sent in.
    char block[4095];
    FILE *out = cgiOut ? cgiOut : stdout;
    cgi_download_header(name);
    size_t n;
    // Writing `n` bytes rather than a full block keeps the tail exact: a 5000-byte file goes out
    // as 4095 and then 905.
    while ((n = fread(block, 1, sizeof block, in)) > 0)
        fwrite(block, 1, n, out);
    fflush(out);
    fclose(in);
}

void page_reply_rows(const void *rows, size_t count, const void *record)
{
    JsonPtr obj(json_object_new_object());
    record_print_rows(obj.get(), rows, count, record);
    reply_json(obj.get());
}

void page_reply_short()
{
    // g_callback_done is left alone here, so page_exchange can still find 0 and write the error.
    g_reply_short.store(1);
}

int page_print_failed()
{
    page_reply_short();
    return 0;
}

void on_cgi_common_json_cb(int count, const void *payload)
{
    page_print_record<uint32_t>(count, payload, [](uint32_t raw) {
        JsonPtr obj(json_object_new_object());
        // The status arrives little-endian and unsigned; the cast restores its sign, so 0xFFFFFFFF
        // is answered as -1.
        json_object_object_add(obj.get(), "status",
                               json_object_new_int(static_cast<int32_t>(le32toh(raw))));
        reply_json(obj.get());
    });
}

void on_cgi_common_text_cb(int ignored, int status, const char *text)
{
    (void)ignored;
    char buf[256];
    int n = snprintf(buf, sizeof buf, status >= 0 ? "CGI OK status:[%d]" : "CGI ERROR status:[%d]",
                     status);
    // The second print starts on the first one's terminator. Status 0 gives a 17-character prefix,
    // leaving 239 bytes; a text over 229 characters is cut and loses its closing bracket.
    if (text && n >= 0 && static_cast<size_t>(n) < sizeof buf)
        snprintf(buf + n, sizeof buf - static_cast<size_t>(n), ", data:[%s]", text);
    cgi_writeback_webserver(CGI_KIND_TEXT, buf);
    // This printer does not go through page_print_done, so it must mark the reply itself, or
    // page_exchange would add its error after this text.
    g_callback_done.store(CGI_REPLY_DONE);
}
