// The read-only status pages: interfaces and their traffic, cameras,
// events and alarms, disk totals, video-analytics support, disk groups and
// the users logged in.
#include "status.h"

#include "base/text_field.h"
#include "json_owner.h"
#include "kxdb.h"
#include "page/disk_groups.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "status_records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Answers read-only status queries as JSON. Most handlers just send a request code through
// status_exchange, and the matching printer, whose name ends in _cb, turns the reply into JSON,
// using field tables where the members map straight to keys. The camera and event printers also
// join the reply with names and addresses from the database, and print a failure rather than a
// partial list when it cannot be read. The disk group page is built at once, without a status
// request. The channel number ties the sources together: it is list index, database key and bit
// position in the event masks.
static constexpr record_field<netif_status_reply> netif_fields[] = {
    RECORD_TEXT(netif_status_reply, "ifname", ifname),
    RECORD_INT(netif_status_reply, "id", id),
    RECORD_INT(netif_status_reply, "state", state),
    RECORD_INT(netif_status_reply, "speedMode", speedMode),
    RECORD_INT(netif_status_reply, "duplex", duplex),
    RECORD_INT(netif_status_reply, "enable", enable),
    RECORD_INT(netif_status_reply, "dhcpEnable", dhcpEnable),
    RECORD_TEXT(netif_status_reply, "ipAddr", ipAddr),
    RECORD_TEXT(netif_status_reply, "MAC", MAC),
    RECORD_TEXT(netif_status_reply, "primaryDNS", primaryDNS),
    RECORD_TEXT(netif_status_reply, "secondDNS", secondDNS),
    RECORD_TEXT(netif_status_reply, "gateway", gateway),
    RECORD_TEXT(netif_status_reply, "netmask", netmask),
    RECORD_INT(netif_status_reply, "mtu", mtu),
};

// After "ip6mode", a byte of its own.
static constexpr record_field<netif_status_reply> netif_ip6_fields[] = {
    RECORD_TEXT(netif_status_reply, "ip6address", ip6address),
    RECORD_INT(netif_status_reply, "ip6prefix", ip6prefix),
    RECORD_TEXT(netif_status_reply, "ip6gateway", ip6gateway),
};

// Keys and members are named separately, so a member can be renamed without changing what the page
// receives. The order here is the order of the keys.
static constexpr record_field<netif_speed_reply> netif_speed_fields[] = {
    RECORD_INT(netif_speed_reply, "id", id),
    RECORD_TEXT(netif_speed_reply, "ifname", ifname),
    RECORD_INT(netif_speed_reply, "RxSpeed", RxSpeed),
    RECORD_INT(netif_speed_reply, "TxSpeed", TxSpeed),
};

// Printed as the whole reply by page_reply_record, whereas the other tables fill objects inside a
// list.
static constexpr record_field<disk_summary_reply> disk_summary_fields[] = {
    RECORD_INT(disk_summary_reply, "total", total),
    RECORD_INT(disk_summary_reply, "free", free),
    RECORD_INT(disk_summary_reply, "used", used),
};

// One user's entry in the list of users logged in.
static constexpr record_field<online_user_reply> online_user_fields[] = {
    RECORD_TEXT(online_user_reply, "userName", userName),
    RECORD_INT(online_user_reply, "userLevel", userLevel),
    RECORD_TEXT(online_user_reply, "ipaddr", ipaddr),
    RECORD_TEXT(online_user_reply, "loginTime", loginTime),
};

namespace {
// What the pages show of a channel's configuration.
struct stored_channel {
    // All zero when no camera is stored for the channel, which the pages show as disabled and
    // without an address.
    camera cam;
    std::string name;   // the channel's display name
};
} // namespace

// The channels the pages list ("max_cameras", 32 when absent, 0 to 64), each
// with its stored camera and name; false when the database cannot be read.
static bool read_status_channels(std::vector<stored_channel> &out)
{
    // A missing parameter is no error and gives 32; only a failed read returns false.
    int n = 0;
    if (kxdb_param_int("max_cameras", 32, &n) != 0)
        return false;
    // The clamp comes before the cast, so -1 gives an empty list instead of a huge size, and 100
    // gives 64. The printers depend on this upper limit, as they index arrays of STATUS_CHANNELS
    // with these channel numbers.
    out.assign(static_cast<size_t>(std::clamp(n, 0, STATUS_CHANNELS)), stored_channel{});
    for (size_t c = 0; c < out.size(); ++c) {
        memset(&out[c].cam, 0, sizeof out[c].cam);
        // Cleared anew for each channel, so that no name carries over from the one before.
        char name[sizeof(osd::name)] = "";
        // A channel without a stored camera is accepted as a cleared row. For the name only a
        // negative result is a failure; other results leave the channel in the list.
        if (kxdb_cleared_if_absent(read_camera(KXDB_PATH, &out[c].cam, static_cast<int>(c))) != 0 ||
            read_osd_name(KXDB_PATH, static_cast<int>(c), name, sizeof name) < 0)
            return false;
        out[c].name = name;
    }
    return true;
}

// Bit 2 of mask 5 gives 1 and bit 1 gives 0. The bit must lie in 0 to 63, since a wider shift of a
// 64-bit value is undefined; callers pass channel numbers from the clamped list.
static int mask_bit(uint64_t mask, int bit)
{
    return static_cast<int>((mask >> bit) & 1u);
}

// A daemon request without payload, answered by its printer or else with
// the JSON error.
static int status_exchange(int code)
{
    // The outcome is not passed on: an error has its own answer, so the handler returns 0 either
    // way.
    page_exchange(on_status_ipc_callback, code, nullptr, 0, PAGE_JSON_ERROR);
    return 0;
}

int on_get_network_status(char *)
{
    return status_exchange(REQ_GET_NETIF_STATUS);
}

int on_get_network_speed(char *)
{
    return status_exchange(REQ_GET_NETIF_SPEED);
}

int on_get_camera_status(char *)
{
    return status_exchange(REQ_GET_CAMERA_STATUS);
}

int on_get_event_status(char *)
{
    return status_exchange(REQ_GET_EVENT_STATUS);
}

int on_status_noop(char *)
{
    return 0;
}

int on_get_disk_summary(char *)
{
    return status_exchange(REQ_GET_DISK_SUMMARY);
}

int on_get_vca_support_all(char *)
{
    return status_exchange(REQ_GET_VCA_SUPPORT_ALL);
}

int on_cgi_get_online_user_status(char *)
{
    return status_exchange(REQ_GET_ONLINE_USERS);
}

// Needs no printer, as the groups are added to the object directly. On failure it returns -1
// without printing the object, which JsonPtr then frees.
int on_get_group_status(char *)
{
    JsonPtr obj(json_object_new_object());
    if (!page_add_disk_groups(obj.get()))
        return -1;
    reply_json(obj.get());
    return 0;
}

// Each interface becomes one object, printed in two runs of fields with "ip6mode" between them.
// Adding an object to the list, and the list to the outer object, hands over ownership, so only
// the outer one is held in a JsonPtr. No rows give an empty "netif" array.
void on_get_network_status_cb(int count, const void *payload)
{
    page_print_records<netif_status_reply>(count, payload, [](const std::vector<netif_status_reply> &rows) {
        JsonPtr obj(json_object_new_object());
        json_object *list = json_object_new_array();
        for (const netif_status_reply &r : rows) {
            json_object *o = json_object_new_object();
            record_print(o, netif_fields, r);
            cgi_json_add_int(o, "ip6mode", r.ip6mode);
            record_print(o, netif_ip6_fields, r);
            json_object_array_add(list, o);
        }
        json_object_object_add(obj.get(), "netif", list);
        reply_json(obj.get());
    });
}

// Uses the same "netif" key as the network status page, but its entries hold only the identity and
// the two speeds.
void on_get_network_speed_cb(int count, const void *payload)
{
    page_print_records<netif_speed_reply>(count, payload, [](const std::vector<netif_speed_reply> &rows) {
        JsonPtr obj(json_object_new_object());
        json_object *list = json_object_new_array();
        for (const netif_speed_reply &r : rows) {
            json_object *o = json_object_new_object();
            record_print(o, netif_speed_fields, r);
            json_object_array_add(list, o);
        }
        json_object_object_add(obj.get(), "netif", list);
        reply_json(obj.get());
    });
}

// The result belongs to the caller, which adds it as "main" or "sub". Width and height sit one
// level down, in "res".
static json_object *stream_status_json(const camera_stream_status &s)
{
    json_object *o = json_object_new_object();
    json_object *res = json_object_new_object();
    cgi_json_add_int(res, "width", s.width);
    cgi_json_add_int(res, "height", s.height);
    json_object_object_add(o, "res", res);
    cgi_json_add_int(o, "framerate", s.framerate);
    cgi_json_add_int(o, "bitrate", s.bitrate);
    cgi_json_add_int(o, "connection", s.connection);
    cgi_json_add_int(o, "connectStatus", s.connectStatus);
    return o;
}

// Stands in for stream_status_json when the daemon sent no record of the channel. Here "res" is
// the text "--" rather than an object, and there is no "connectStatus", so a reader of the page
// must accept both shapes.
static json_object *stream_unknown_json()
{
    json_object *o = json_object_new_object();
    for (const char *key : {"res", "framerate", "bitrate", "connection"})
        cgi_json_add_text(o, key, "--");
    return o;
}

// The daemon lists only the cameras it knows, in ascending channel order:
// record j belongs to the first channel from j's position on that it names.
void on_get_camera_status_cb(int count, const void *payload)
{
    page_print_records<camera_status_reply>(count, payload, [](const std::vector<camera_status_reply> &rows) {
        std::vector<stored_channel> channels;
        // Checked before any JSON is built, so the page gets either the full list or a failure.
        if (!read_status_channels(channels))
            return page_print_failed();
        JsonPtr obj(json_object_new_object());
        json_object *list = json_object_new_array();
        // Advances only on a match. With records for channels 0, 2 and 5, channel 1 finds record 2
        // waiting and prints "--", then channel 2 takes it. Ascending order is essential: a record
        // for a channel already passed would never match and would hold back all that follow it.
        size_t j = 0;
        for (int c = 0; c < static_cast<int>(channels.size()); ++c) {
            const camera &cam = channels[static_cast<size_t>(c)].cam;
            const std::string address = field_text(cam.ipAddr);
            json_object *o = json_object_new_object();
            cgi_json_add_int(o, "id", c);
            cgi_json_add_text(o, "name", channels[static_cast<size_t>(c)].name);
            cgi_json_add_int(o, "enable", cam.enable);
            // An empty address becomes "--" here, while the event page prints the empty text.
            cgi_json_add_text(o, "ipAddr", address.empty() ? "--" : address);
            // The bound is tested first, since j equals rows.size() once the last record is used.
            if (j < rows.size() && rows[j].chn == c) {
                cgi_json_add_int(o, "recordOn", rows[j].recordOn);
                cgi_json_add_int(o, "alarmOn", rows[j].alarmOn);
                json_object_object_add(o, "main", stream_status_json(rows[j].main));
                json_object_object_add(o, "sub", stream_status_json(rows[j].sub));
                ++j;
            } else {
                cgi_json_add_text(o, "recordOn", "--");
                cgi_json_add_text(o, "alarmOn", "--");
                json_object_object_add(o, "main", stream_unknown_json());
                json_object_object_add(o, "sub", stream_unknown_json());
            }
            json_object_array_add(list, o);
        }
        json_object_object_add(obj.get(), "IPC", list);
        reply_json(obj.get());
        return CGI_REPLY_DONE;
    });
}

namespace {
// The stored names of the camera alarm inputs and outputs, all channels.
struct camera_alarm_names {
    // The input comes first and the channel second, because one read fills one input for all
    // channels: in[0][5] is the first input of channel 5.
    alarm_chn_in_event_name in[STATUS_CAMERA_INPUTS][STATUS_CHANNELS];
    alarm_chn_out_event_name out[STATUS_CAMERA_OUTPUTS][STATUS_CHANNELS];
};
} // namespace

// False when the database cannot be read.
static bool read_camera_alarm_names(camera_alarm_names &names)
{
    // Cleared first, so an entry that the reads leave untouched prints as an empty name with delay
    // 0.
    memset(&names, 0, sizeof names);
    // Each pass fills one row of the array; the first failed read ends the work, and the caller
    // then drops the whole structure.
    for (int k = 0; k < STATUS_CAMERA_INPUTS; ++k)
        if (read_alarm_chnIn_event_names(KXDB_PATH, names.in[k], STATUS_CHANNELS, k) != 0)
            return false;
    for (int k = 0; k < STATUS_CAMERA_OUTPUTS; ++k)
        if (read_alarm_chnOut_event_names(KXDB_PATH, names.out[k], STATUS_CHANNELS, k) != 0)
            return false;
    return true;
}

// "AlarmInName0" and its kin: the key's stem and the input or output.
static void add_numbered_int(json_object *o, const char *stem, int k, int value)
{
    // Stem "AlarmInType" with k 1 gives the key "AlarmInType1". The joined string is a temporary
    // that lives until the call returns, long enough for its c_str().
    cgi_json_add_int(o, (stem + std::to_string(k)).c_str(), value);
}

static void add_numbered_text(json_object *o, const char *stem, int k, const std::string &text)
{
    cgi_json_add_text(o, (stem + std::to_string(k)).c_str(), text);
}

// Builds the entry of channel c from three sources: the reply's masks and counters, the stored
// alarm names and the stored camera. The same c selects the mask bit and the array element, so it
// must be below STATUS_CHANNELS, which read_status_channels ensures.
static json_object *event_camera_json(const event_status_reply &r, const camera_alarm_names &names,
                                      const stored_channel &channel, int c)
{
    json_object *o = json_object_new_object();
    cgi_json_add_int(o, "id", c);
    cgi_json_add_text(o, "name", channel.name);
    cgi_json_add_text(o, "ipAddr", field_text(channel.cam.ipAddr));
    cgi_json_add_int(o, "videolossOn", mask_bit(r.videoLoss, c));
    cgi_json_add_int(o, "motionOn", mask_bit(r.motion, c));
    // A constant, not taken from the reply.
    cgi_json_add_int(o, "ioOn", 1);
    // Pairs each key with its mask, so that one loop prints them all in this order; another
    // detection needs only one more pair.
    const std::pair<const char *, uint64_t> smart[] = {
        {"entrance", r.entrance},           {"exiting", r.exiting},
        {"advancedMotion", r.advancedMotion}, {"tampering", r.tampering},
        {"lineCrossing", r.lineCrossing},   {"loitering", r.loitering},
        {"humanDetection", r.humanDetection}, {"objectleftremove", r.objectleftremove},
    };
    for (const auto &s : smart)
        cgi_json_add_int(o, s.first, mask_bit(s.second, c));
    cgi_json_add_int(o, "in", r.counters[c].in);
    cgi_json_add_int(o, "out", r.counters[c].out);
    // Inputs and outputs share this loop, which places the keys of output k right after those of
    // input k. The inner test keeps k inside the output arrays. Since the loop counts inputs,
    // outputs are printed in full only while there are no more of them than inputs.
    for (int k = 0; k < STATUS_CAMERA_INPUTS; ++k) {
        add_numbered_text(o, "AlarmInName", k, field_text(names.in[k][c].name));
        add_numbered_int(o, "AlarmInType", k, mask_bit(r.cameraInType[k], c));
        add_numbered_int(o, "AlarmInState", k, mask_bit(r.cameraInState[k], c));
        if (k < STATUS_CAMERA_OUTPUTS) {
            add_numbered_text(o, "AlarmOutName", k, field_text(names.out[k][c].name));
            add_numbered_int(o, "AlarmOutDelay", k, names.out[k][c].delayTime);
            add_numbered_int(o, "AlarmOutType", k, mask_bit(r.cameraOutType[k], c));
            add_numbered_int(o, "AlarmOutState", k, mask_bit(r.cameraOutState[k], c));
        }
    }
    return o;
}

// Null when the database cannot be read.
static json_object *event_alarm_in_json(uint32_t states)
{
    alarm_in rows[ALARM_IN_ROWS];
    memset(rows, 0, sizeof rows);
    // `count` tells the read how many rows fit. The number printed comes from the "alarm_in"
    // parameter instead, 16 when absent, so a row that the read did not fill appears with an empty
    // name and type 0.
    int count = ALARM_IN_ROWS, n = 0;
    if (read_alarm_ins(KXDB_PATH, rows, &count) != 0 || kxdb_param_int("alarm_in", 16, &n) != 0)
        return nullptr;
    // Keeps the loop inside `rows`, whatever number the parameter holds; a negative one gives an
    // empty list.
    n = std::clamp(n, 0, ALARM_IN_ROWS);
    json_object *list = json_object_new_array();
    for (int i = 0; i < n; ++i) {
        json_object *o = json_object_new_object();
        cgi_json_add_int(o, "id", i);
        cgi_json_add_text(o, "name", field_text(rows[i].name));
        cgi_json_add_int(o, "type", rows[i].type);
        // Bit i belongs to input i: states 6 marks inputs 1 and 2 as active and input 0 as not.
        cgi_json_add_int(o, "state", static_cast<int>((states >> i) & 1u));
        json_object_array_add(list, o);
    }
    return list;
}

// Null when the database cannot be read.
static json_object *event_alarm_out_json(uint32_t states)
{
    alarm_out rows[ALARM_OUT_ROWS];
    memset(rows, 0, sizeof rows);
    // As for the inputs, the "alarm_out" parameter decides the length of the list, here with 4 as
    // its default.
    int count = ALARM_OUT_ROWS, n = 0;
    if (read_alarm_outs(KXDB_PATH, rows, &count) != 0 || kxdb_param_int("alarm_out", 4, &n) != 0)
        return nullptr;
    n = std::clamp(n, 0, ALARM_OUT_ROWS);
    json_object *list = json_object_new_array();
    for (int i = 0; i < n; ++i) {
        json_object *o = json_object_new_object();
        cgi_json_add_int(o, "id", i);
        cgi_json_add_text(o, "name", field_text(rows[i].name));
        cgi_json_add_int(o, "type", rows[i].type);
        cgi_json_add_int(o, "duration", rows[i].durationTime);
        // The state comes from the daemon's reply, while name, type and duration come from the
        // stored row of the same index.
        cgi_json_add_int(o, "state", static_cast<int>((states >> i) & 1u));
        json_object_array_add(list, o);
    }
    return list;
}

// Gathers everything that can fail first, the names, the channels and both alarm lists, and only
// then builds the reply, so a database failure never yields half a page.
void on_get_event_status_cb(int count, const void *payload)
{
    page_print_record<event_status_reply>(count, payload, [](const event_status_reply &r) {
        camera_alarm_names names;
        std::vector<stored_channel> channels;
        if (!read_camera_alarm_names(names) || !read_status_channels(channels))
            return page_print_failed();
        // Both lists are owned at once, so if one is null the other is still freed on the way out.
        JsonPtr in(event_alarm_in_json(r.alarmInState)), out(event_alarm_out_json(r.alarmOutState));
        if (!in || !out)
            return page_print_failed();
        JsonPtr obj(json_object_new_object());
        json_object *cameras = json_object_new_array();
        for (size_t c = 0; c < channels.size(); ++c)
            json_object_array_add(cameras, event_camera_json(r, names, channels[c], static_cast<int>(c)));
        json_object_object_add(obj.get(), "cameras", cameras);
        // release() gives up ownership because the outer object now frees the list; keeping it in
        // both would free it twice.
        json_object_object_add(obj.get(), "alarmIn", in.release());
        json_object_object_add(obj.get(), "alarmOut", out.release());
        reply_json(obj.get());
        return CGI_REPLY_DONE;
    });
}

void on_get_disk_summary_cb(int count, const void *payload)
{
    page_print_record<disk_summary_reply>(count, payload, [](const disk_summary_reply &r) {
        page_reply_record(disk_summary_fields, r);
    });
}

// Packs the channels into two texts of STATUS_CHANNELS characters, where character c describes
// channel c. The length does not follow "max_cameras". If only channel 0 reports support 1 and
// type 2, "support" begins "1000" and "type" begins "2000".
void on_get_vca_support_all_cb(int count, const void *payload)
{
    page_print_record<vca_support_all_reply>(count, payload, [](const vca_support_all_reply &r) {
        // Starting from all '0' means that only expected values need handling: a support other
        // than 1, or a type other than 1 or 2, stays '0'.
        std::string support(STATUS_CHANNELS, '0'), type(STATUS_CHANNELS, '0');
        for (int c = 0; c < STATUS_CHANNELS; ++c) {
            if (r.channels[c].support == 1)
                support[static_cast<size_t>(c)] = '1';
            // The limit to 1 and 2 also keeps the sum a single digit, so each channel takes
            // exactly one character.
            if (r.channels[c].type == 1 || r.channels[c].type == 2)
                type[static_cast<size_t>(c)] = static_cast<char>('0' + r.channels[c].type);
        }
        JsonPtr obj(json_object_new_object());
        cgi_json_add_text(obj.get(), "support", support);
        cgi_json_add_text(obj.get(), "type", type);
        reply_json(obj.get());
    });
}

// The reply is a bare array, not an object with a named list, so the JsonPtr holds the array
// itself. With no rows it prints as an empty array.
void on_cgi_get_online_user_status_cb(int count, const void *payload)
{
    page_print_records<online_user_reply>(count, payload, [](const std::vector<online_user_reply> &rows) {
        JsonPtr list(json_object_new_array());
        for (const online_user_reply &r : rows) {
            json_object *o = json_object_new_object();
            record_print(o, online_user_fields, r);
            json_object_array_add(list.get(), o);
        }
        reply_json(list.get());
    });
}
