// The recording module: its request table, registration and reply
// dispatcher, and the reads its pages share.
#include "access/dispatchreq.h"
#include "kxdb.h"
#include "link/cgi_ipc.h"
#include "page/json_read.h"
#include "page/page_stored.h"
#include "record/record.h"
#include "record_records.h"
#include "req_codes.h"

#include <cstring>

// Connects the recording pages' paths to their handlers and rights, and the codes of the replies
// they wait for to the callbacks that print them. A reply comes in through on_record_ipc_callback,
// which leaves the choice of callback to the route table. Two helpers do the shared input work:
// one turns a page's text into a channel and its stored record, the other gathers the valid
// channels of a JSON list.
static const web_res web_res_record[] = {
    {"/6030", on_get_holiday_info, WEB_SESSION},
    {"/6031", on_set_holiday_info, WEB_RIGHT_SETTINGS},
    {"/6040", on_get_record_info, WEB_SESSION},
    {"/6041", on_set_record_info, WEB_RIGHT_SETTINGS},
    {"/6042", on_get_record_modes, WEB_SESSION},
    {"/6043", on_set_record_modes, WEB_RIGHT_SETTINGS},
    {"/6044", on_get_record_settings, WEB_SESSION},
    {"/6045", on_set_record_settings, WEB_RIGHT_SETTINGS},
    {"/6046", on_get_anr_support, WEB_SESSION},
    {"/6047", on_get_record_pairs, WEB_SESSION},
};

WEB_RES_MODULE(record, web_res_record, WEB_RES_ORDER_RECORD)

// A short reply ends the wait; each page then writes its JSON error.
static const cgi_reply_route record_reply_route_rows[] = {
    record_route<camera_anr_reply>(req_reply_code(REQ_SET_CAMERA_ANR), on_set_anr_cb),
    record_route<anr_support_reply>(req_reply_code(REQ_GET_ANR_SUPPORT), on_get_anr_support_cb),
    record_route<record_pairs_reply>(req_reply_code(REQ_GET_RECORD_PAIRS), on_get_record_pairs_cb),
};

const cgi_reply_routes record_reply_routes = {
    record_reply_route_rows, sizeof record_reply_route_rows / sizeof record_reply_route_rows[0]};

int on_record_ipc_callback(int value, const uint32_t *header, const void *payload)
{
    return cgi_dispatch_reply(record_reply_routes, value, header, payload);
}

bool record_row_of_text(const char *arg, int *channel, record &row)
{
    // The channel has to be accepted first, because it selects the row that read_record fetches; a
    // refused text ends here with PAGE_NO_ANSWER and row untouched.
    if (!page_text_int_or_reply(arg, record_channel_text, channel, PAGE_NO_ANSWER))
        return false;
    memset(&row, 0, sizeof row);
    return page_stored_or_reply(read_record(KXDB_PATH, &row, *channel), PAGE_NO_ANSWER);
}

std::vector<int> record_listed_channels(json_object *obj, size_t max)
{
    const int cnt = cgi_json_member_int(obj, "cnt");
    json_object *list = cgi_json_member(obj, "chnid");
    std::vector<int> channels;
    // The index is compared as a signed number, so a negative cnt gives an empty list; compared as
    // size_t, -1 would turn into a huge limit. The limits count entries looked at, not entries
    // kept: with cnt 3, max 8 and chnid [2, -1, 5, 7] the result is 2 and 5. Repeated channels
    // stay in the list.
    for (size_t i = 0; static_cast<long long>(i) < cnt && i < cgi_json_length(list) && i < max; ++i) {
        int c = 0;
        if (cgi_json_int_value(cgi_json_element(list, i), &c) && c >= 0 && c < RECORD_CHANNELS)
            channels.push_back(c);
    }
    return channels;
}
