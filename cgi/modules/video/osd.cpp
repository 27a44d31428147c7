// The recorder's overlay of each channel and the camera's display name,
// both kept in the channel's `osd` record.
#include "video.h"

#include "json_owner.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "req_codes.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The keys of a set body in the record's order: the channel, "camName",
// the flags and formats, the positions, the alpha.
static constexpr page_int_rule osd_channel = {"camId", PAGE_INT_PRESENT, 0, OSD_CHANNELS - 1};
// Both ends of a range count, so "dateFormat" takes 0, 1, 2 or 3 and the other keys take 0 or 1. A
// key added here is checked by check_osd_info, but on_set_osd_info and on_get_osd_info name their
// fields one by one and need it added too.
static constexpr page_int_rule osd_flags[] = {
    {"showName", PAGE_INT_PRESENT, 0, 1},
    {"showDate", PAGE_INT_PRESENT, 0, 1},
    {"showWeek", PAGE_INT_PRESENT, 0, 1},
    {"dateFormat", PAGE_INT_PRESENT, 0, 3},
    {"timeFormat", PAGE_INT_PRESENT, 0, 1},
};
// The positions are doubles, so the integer rules cannot check them; position_valid does.
static const char *const osd_position_keys[] = {"datePosX", "datePosY", "namePosX", "namePosY"};
static constexpr page_int_rule osd_alpha = {"alpha", PAGE_INT_PRESENT, 0, INT_MAX};

// The camera whose name the name page sets: "camId" (0 when absent).
static constexpr page_int_rule osd_name_channel =
    page_member_index("camId", PAGE_INT_OR_ZERO, OSD_CHANNELS);

// json-c's parser accepts NaN and Infinity; neither is a position, and a
// "v < 0" test alone would let NaN through.
static bool position_valid(json_object *body, const char *key)
{
    json_object *v = cgi_json_member(body, key);
    // json-c reads a null object as 0.0, which would pass the test below, so a missing key has to
    // be refused first.
    if (!v)
        return false;
    const double d = json_object_get_double(v);
    return std::isfinite(d) && d >= 0.0;
}

// Checks nothing itself: check_osd_info must have accepted the same body before.
static double position_of(json_object *body, const char *key)
{
    return json_object_get_double(cgi_json_member(body, key));
}

// Stops at the first key that fails. "camName" need only be present here; its text is judged
// later, when on_set_osd_info copies it.
int check_osd_info(json_object *body)
{
    if (!page_int_in(body, osd_channel) || !video_has_keys(body, {"camName"}) ||
        !video_ints_in(body, osd_flags))
        return -1;
    for (const char *key : osd_position_keys)
        if (!position_valid(body, key))
            return -1;
    return page_int_in(body, osd_alpha) ? 0 : -1;
}

int on_get_osd_info(char *arg)
{
    int ch;
    if (!page_text_int_or_reply(arg, video_channel_text, &ch, PAGE_NO_ANSWER))
        return -1;
    osd rec;
    memset(&rec, 0, sizeof rec);
    if (!page_stored_or_reply(read_osd(KXDB_PATH, &rec, ch), PAGE_NO_ANSWER))
        return -1;
    // The name is printed as a C string, so a stored name that fills the whole array gives up its
    // last byte to the terminator.
    rec.name[sizeof rec.name - 1] = '\0';
    JsonPtr o(json_object_new_object());
    cgi_json_add_int(o.get(), "camId", rec.id);
    cgi_json_add_text(o.get(), "camName", rec.name);
    cgi_json_add_int(o.get(), "showName", rec.showName);
    cgi_json_add_int(o.get(), "showDate", rec.showDate);
    cgi_json_add_int(o.get(), "showWeek", rec.showWeek);
    cgi_json_add_int(o.get(), "dateFormat", rec.dateFormat);
    cgi_json_add_int(o.get(), "timeFormat", rec.timeFormat);
    // json_object_object_add takes over the new double, which is then freed along with the object.
    json_object_object_add(o.get(), "datePosX", json_object_new_double(rec.datePosX));
    json_object_object_add(o.get(), "datePosY", json_object_new_double(rec.datePosY));
    json_object_object_add(o.get(), "namePosX", json_object_new_double(rec.namePosX));
    json_object_object_add(o.get(), "namePosY", json_object_new_double(rec.namePosY));
    cgi_json_add_int(o.get(), "alpha", rec.alpha);
    reply_json(o.get());
    return 0;
}

int on_set_osd_info(char *arg)
{
    JsonPtr body;
    if (!page_body_or_reply(arg, body, PAGE_NO_ANSWER) || check_osd_info(body.get()) != 0)
        return -1;
    json_object *b = body.get();
    osd rec;
    memset(&rec, 0, sizeof rec);
    const int ch = cgi_json_member_int(b, "camId");
    // The stored record is read first, so whatever the body does not carry survives the write. Any
    // nonzero result for the name ends the call, where OnSetOSDName stops only at
    // CGI_TEXT_REFUSED.
    if (read_osd(KXDB_PATH, &rec, ch) != 0 ||
        on_cgi_get_string_from_json(b, "camName", rec.name, sizeof rec.name) != 0)
        return -1;
    rec.id = ch;
    rec.showName = cgi_json_member_int(b, "showName");
    rec.showDate = cgi_json_member_int(b, "showDate");
    rec.showWeek = cgi_json_member_int(b, "showWeek");
    rec.dateFormat = cgi_json_member_int(b, "dateFormat");
    rec.timeFormat = cgi_json_member_int(b, "timeFormat");
    rec.datePosX = position_of(b, "datePosX");
    rec.datePosY = position_of(b, "datePosY");
    rec.namePosX = position_of(b, "namePosX");
    rec.namePosY = position_of(b, "namePosY");
    rec.alpha = cgi_json_member_int(b, "alpha");
    if (write_osd(KXDB_PATH, &rec) != 0)
        return -1;
    // Sent only after the write succeeded, so no change is announced that was not stored. Channel
    // 5 goes out as {5, 1, 0}.
    const int32_t changed[3] = {ch, 1, 0};
    page_notify(on_video_ipc_callback, REQ_OSD_CHANGED, changed, sizeof changed);
    reply_ok();
    return 0;
}

// Changes the name alone: the record is read, its name replaced and the whole record written back,
// so the flags, positions and alpha stay as stored.
int OnSetOSDName(char *arg)
{
    JsonPtr body;
    int ch;
    if (!page_body_int_or_reply(arg, body, osd_name_channel, &ch, PAGE_NO_ANSWER))
        return -1;
    char name[32] = {0};
    // Only a refused text ends the call. With any other result the work goes on with what the
    // buffer holds, which is zeros until a text is copied in.
    if (on_cgi_get_string_from_json(body.get(), "camName", name, sizeof name) == CGI_TEXT_REFUSED)
        return -1;
    osd rec;
    memset(&rec, 0, sizeof rec);
    if (read_osd(KXDB_PATH, &rec, ch) != 0)
        return -1;
    rec.id = ch;
    // The copy below covers just the 32 bytes of the buffer, so the whole field is cleared first
    // to leave no tail of the old name. The field must hold at least 32 bytes.
    memset(rec.name, 0, sizeof rec.name);
    memcpy(rec.name, name, sizeof name);
    if (write_osd(KXDB_PATH, &rec) != 0)
        return -1;
    reply_ok();
    return 0;
}
