// The operation-log entries: the record of this request's user and address, and its sending.
#include "link/cgi_oplog.h"

#include "access/session_store.h"
#include "req_codes.h"
#include "request/cgi_env.h"
#include "request/cgi_form.h"

#include <cstring>

// The "userName" cookie item, cut to the field; a value holding '=' keeps
// only what follows the first one.
static int username_from_cookie(char *buffer)
{
    char value[OP_LOG_USER_LEN];
    cgiFormResultType r = cgiCookieString("userName", value, sizeof value);
    if (r != cgiFormSuccess && r != cgiFormTruncated)
        return -1;
    const char *eq = strchr(value, '=');
    const char *name = eq ? eq + 1 : value;
    memmove(buffer, name, strlen(name) + 1);
    return 0;
}

int get_current_username(char *buffer)
{
    if (!buffer)
        return -1;
    buffer[0] = '\0';
    // The session names the user; the cookie's own "userName" is only the
    // fallback for requests without a live session (login, logout).
    char id[64];
    if (get_request_session_id(id, sizeof id) &&
        session_store_user(id, buffer, OP_LOG_USER_LEN) == 0)
        return 0;
    buffer[0] = '\0';
    return username_from_cookie(buffer);
}

int cgi_init_log_info(op_log_record *record)
{
    if (!record)
        return -1;
    memset(record, 0, sizeof *record);
    record->mainType = OP_LOG_MAIN_OPERATION;
    record->remote = 1;
    get_current_username(record->user);
    const char *addr = cgiRemoteAddr ? cgiRemoteAddr : "";
    size_t len = strnlen(addr, sizeof record->ip - 1);
    memcpy(record->ip, addr, len);
    record->ip[len] = '\0';
    return 0;
}

void cgi_send_log_info(kx_sock_callback dispatcher, const op_log_record *record)
{
    cgi_send_notice(dispatcher, REQ_LOG_WRITE, sizeof *record, record);
}

void cgi_send_log_mask_info(kx_sock_callback dispatcher, const op_log_mask_record *record)
{
    cgi_send_notice(dispatcher, REQ_LOG_WRITE_MASK, sizeof *record, record);
}

int cgi_init_log_mask_info(op_log_mask_record *record, int main_type, int64_t sub_type,
                           int parameter, int channel, uint64_t mask)
{
    if (!record)
        return -1;
    memset(record, 0, sizeof *record);
    cgi_init_log_info(&record->log);
    record->log.mainType = main_type;
    record->log.subType = sub_type;
    record->log.parameter = parameter;
    record->log.chanNo = channel;
    record->mask = mask;
    return 0;
}

void cgi_send_log_batch(kx_sock_callback dispatcher, int main_type, int64_t sub_type, int parameter,
                        uint64_t mask)
{
    op_log_mask_record record;
    cgi_init_log_mask_info(&record, main_type, sub_type, parameter, 0, mask);
    cgi_send_log_mask_info(dispatcher, &record);
}
