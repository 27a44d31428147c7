// Week schedules between the record and JSON, both ways.
#include "json_owner.h"
#include "page/schedule_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

schedule cleared()
{
    schedule s;
    memset(&s, 0, sizeof s);
    return s;
}

void set_period(schedule &s, int d, int p, const char *start, const char *end, int action)
{
    snprintf(s.day[d].periods[p].startTime, 32, "%s", start);
    snprintf(s.day[d].periods[p].endTime, 32, "%s", end);
    s.day[d].periods[p].actionType = action;
}

std::string start_of(int d, int p) { return std::to_string(d) + ":" + std::to_string(p) + "s"; }
std::string end_of(int d, int p) { return std::to_string(d) + ":" + std::to_string(p) + "e"; }

// A positional schedule body of `days` x `periods`, each [start, end, action].
std::string positional(int days, int periods, bool with_action)
{
    std::string j = "[";
    for (int d = 0; d < days; ++d) {
        j += d ? ",[" : "[";
        for (int p = 0; p < periods; ++p) {
            j += p ? "," : "";
            j += "[\"" + start_of(d, p) + "\",\"" + end_of(d, p) + "\"";
            if (with_action)
                j += "," + std::to_string(d * 100 + p);
            j += "]";
        }
        j += "]";
    }
    return j + "]";
}

// The expected printed form: 8 x 12 objects, texts from `text(d, p)`.
std::string printed(const std::function<std::pair<std::string, std::string>(int, int)> &text,
                    const std::function<int(int, int)> *action)
{
    std::string j = "[";
    for (int d = 0; d < 8; ++d) {
        j += d ? ",[" : "[";
        for (int p = 0; p < 12; ++p) {
            auto t = text(d, p);
            j += p ? "," : "";
            j += "{\"startTime\":\"" + t.first + "\",\"endTime\":\"" + t.second + "\"";
            if (action)
                j += ",\"actionType\":" + std::to_string((*action)(d, p));
            j += "}";
        }
        j += "]";
    }
    return j + "]";
}

std::string plain(json_object *o)
{
    return o ? json_object_to_json_string_ext(o, JSON_C_TO_STRING_PLAIN) : "(null)";
}

int read_full(const std::string &body, schedule &s, const char *key = "effective")
{
    JsonPtr obj(json_tokener_parse(body.c_str()));
    return get_schedule_by_json(obj.get(), key, &s);
}

TEST(ScheduleJson, FullFormRoundTrip)
{
    schedule s;
    memset(&s, 0x55, sizeof s);
    ASSERT_EQ(0, read_full("{\"effective\":" + positional(8, 12, true) + "}", s));
    schedule want = cleared();
    for (int d = 0; d < 8; ++d)
        for (int p = 0; p < 12; ++p)
            set_period(want, d, p, start_of(d, p).c_str(), end_of(d, p).c_str(), d * 100 + p);
    EXPECT_EQ(0, memcmp(&want, &s, sizeof s));

    JsonPtr out(get_schedule_json_object(&s));
    std::function<int(int, int)> action = [](int d, int p) { return d * 100 + p; };
    EXPECT_EQ(printed([](int d, int p) { return std::make_pair(start_of(d, p), end_of(d, p)); }, &action),
              plain(out.get()));
    JsonPtr twin(get_schedule_json_object_ex(&s));
    EXPECT_EQ(plain(out.get()), plain(twin.get()));

    schedule again;
    JsonPtr obj(json_tokener_parse(("{\"s\":" + positional(8, 12, true) + "}").c_str()));
    ASSERT_EQ(0, get_schedule_by_json_ex(obj.get(), "s", &again));
    EXPECT_EQ(0, memcmp(&want, &again, sizeof again));
}

TEST(ScheduleJson, FullFormInputCases)
{
    std::string long40(40, 'x');
    struct Case {
        const char *name;
        std::string body;
        std::function<void(schedule &)> want;
    } cases[] = {
        {"start text of 40 characters is cut to 31",
         "{\"effective\":[[[\"" + long40 + "\",\"08:00\",2]]]}",
         [&](schedule &w) { set_period(w, 0, 0, std::string(31, 'x').c_str(), "08:00", 2); }},
        {"five days fill days 0 to 4", "{\"effective\":" + positional(5, 12, true) + "}",
         [](schedule &w) {
             for (int d = 0; d < 5; ++d)
                 for (int p = 0; p < 12; ++p)
                     set_period(w, d, p, start_of(d, p).c_str(), end_of(d, p).c_str(), d * 100 + p);
         }},
        {"days, periods and values beyond 8 x 12 x 3 are ignored",
         "{\"effective\":" + positional(9, 13, true) + "}",
         [](schedule &w) {
             for (int d = 0; d < 8; ++d)
                 for (int p = 0; p < 12; ++p)
                     set_period(w, d, p, start_of(d, p).c_str(), end_of(d, p).c_str(), d * 100 + p);
         }},
        {"short periods and a fourth value",
         "{\"effective\":[[[\"a\"],[],[\"b\",\"c\",4,\"extra\"]],[]]}",
         [](schedule &w) {
             set_period(w, 0, 0, "a", "", 0);
             set_period(w, 0, 2, "b", "c", 4);
         }},
        {"a schedule that is a number reads as empty", "{\"effective\":5}", [](schedule &) {}},
        {"a day that is an object, a period that is a text",
         "{\"effective\":[{\"a\":1},[\"x\",[\"1\",\"2\",3]],[[\"d\",\"e\",1]]]}",
         [](schedule &w) {
             set_period(w, 1, 1, "1", "2", 3);
             set_period(w, 2, 0, "d", "e", 1);
         }},
        {"values of other types: texts in JSON form, action as json-c reads it",
         "{\"effective\":[[[5,true,\"3\"],[null,\"e\",\"x\"],[{\"a\":1},[1],{}],[\"s\",null,null]]]}",
         [](schedule &w) {
             set_period(w, 0, 0, "5", "true", 3);
             set_period(w, 0, 1, "", "e", 0);
             set_period(w, 0, 2, "{ \"a\": 1 }", "[ 1 ]", 0);
             set_period(w, 0, 3, "s", "", 0);
         }},
    };
    for (const Case &c : cases) {
        schedule s;
        memset(&s, 0x55, sizeof s);
        ASSERT_EQ(0, read_full(c.body, s)) << c.name;
        schedule w = cleared();
        c.want(w);
        EXPECT_EQ(0, memcmp(&w, &s, sizeof s)) << c.name;
    }
}

TEST(ScheduleJson, MissingKeyOrArgumentLeavesTheRecord)
{
    struct Case {
        const char *body;
        const char *key;
    } cases[] = {{"{\"audible\":[]}", "effective"}, {"{\"effective\":null}", "effective"},
                 {"[1,2]", "effective"}, {"{\"effective\":[]}", nullptr}};
    for (const Case &c : cases) {
        schedule s;
        memset(&s, 0x55, sizeof s);
        schedule before = s;
        JsonPtr obj(json_tokener_parse(c.body));
        EXPECT_EQ(-1, get_schedule_by_json(obj.get(), c.key, &s)) << c.body;
        EXPECT_EQ(-1, get_schedule_by_json_ipc(obj.get(), c.key, &s)) << c.body;
        EXPECT_EQ(0, memcmp(&before, &s, sizeof s)) << c.body;
    }
    JsonPtr obj(json_tokener_parse("{\"effective\":[]}"));
    EXPECT_EQ(-1, get_schedule_by_json(nullptr, "effective", nullptr));
    EXPECT_EQ(-1, get_schedule_by_json(obj.get(), "effective", nullptr));
    EXPECT_EQ(nullptr, get_schedule_json_object(nullptr));
    EXPECT_EQ(nullptr, get_schedule_json_object_ipc(nullptr));
}

// A schedule with a text holding a NUL, anywhere in it, is refused whole:
// the record is cleared and the page refuses the request.
TEST(ScheduleJson, ATextHoldingANulRefusesTheWholeSchedule)
{
    for (const char *body : {R"({"effective":[[["00:00","2\u00003:59",1]]]})",
                             R"({"effective":[[],[],[["\u0000","23:59"]]]})"}) {
        JsonPtr obj(json_tokener_parse(body));
        const schedule empty = cleared();
        schedule s;
        memset(&s, 0x55, sizeof s);
        EXPECT_EQ(CGI_TEXT_REFUSED, get_schedule_by_json(obj.get(), "effective", &s)) << body;
        EXPECT_EQ(0, memcmp(&s, &empty, sizeof s)) << body;
        memset(&s, 0x55, sizeof s);
        EXPECT_EQ(CGI_TEXT_REFUSED, get_schedule_by_json_ipc(obj.get(), "effective", &s)) << body;
        EXPECT_EQ(0, memcmp(&s, &empty, sizeof s)) << body;
        EXPECT_FALSE(get_plain_schedule_by_json(obj.get(), "effective", &s)) << body;
    }
    JsonPtr period(json_tokener_parse(R"(["01:00","0\u0000",2])"));
    schedule_period p;
    memset(&p, 0x55, sizeof p);
    const schedule_period before = p;
    EXPECT_FALSE(get_schedule_period_by_json(period.get(), &p));
    EXPECT_EQ(0, memcmp(&p, &before, sizeof p));
}

// The older pages' form: whatever the record held, the result is cleared
// first, also when the member is absent.
TEST(ScheduleJson, PlainFormStartsFromAClearedRecord)
{
    struct Case {
        const char *body;
        const char *period;   // day 0, period 0 as "start-end/action"
    } cases[] = {
        {"{\"schedule\":[[[\"01:00\",\"02:00\",5]]]}", "01:00-02:00/5"},
        {"{\"schedule\":[[[\"01:00\"]]]}", "01:00-/0"},
        {"{\"other\":[]}", "-/0"},
        {"[]", "-/0"},
    };
    for (const Case &c : cases) {
        schedule s;
        memset(&s, 0x55, sizeof s);
        JsonPtr obj(json_tokener_parse(c.body));
        EXPECT_TRUE(get_plain_schedule_by_json(obj.get(), "schedule", &s)) << c.body;
        const schedule_period &p = s.day[0].periods[0];
        EXPECT_EQ(c.period, std::string(p.startTime) + "-" + p.endTime + "/" + std::to_string(p.actionType))
            << c.body;
        schedule rest = cleared();
        rest.day[0].periods[0] = p;
        EXPECT_EQ(0, memcmp(&rest, &s, sizeof s)) << c.body;
    }
    EXPECT_TRUE(get_plain_schedule_by_json(nullptr, "schedule", nullptr));
}

TEST(ScheduleJson, CameraForm)
{
    // Camera in: 7 x 10 of [start, end]; a longer body is cut there.
    for (std::string body : {positional(7, 10, false), positional(8, 12, true)}) {
        schedule s;
        memset(&s, 0x55, sizeof s);
        JsonPtr obj(json_tokener_parse(("{\"effective\":" + body + "}").c_str()));
        ASSERT_EQ(0, get_schedule_by_json_ipc(obj.get(), "effective", &s));
        schedule want = cleared();
        for (int d = 0; d < 7; ++d) {
            for (int p = 0; p < 10; ++p)
                set_period(want, d, p, start_of(d, p).c_str(), end_of(d, p).c_str(), 0);
            want.day[d].wholedayEnable = 1;
        }
        EXPECT_EQ(0, memcmp(&want, &s, sizeof s)) << body.substr(0, 40);

        // Printed in the camera form: days 0-6 with 10 periods and 2 empty
        // ones, day 7 empty.
        JsonPtr out(get_schedule_json_object_ipc(&s));
        EXPECT_EQ(printed(
                      [](int d, int p) {
                          if (d < 7 && p < 10)
                              return std::make_pair(start_of(d, p), end_of(d, p));
                          return std::make_pair(std::string(), std::string());
                      },
                      nullptr),
                  plain(out.get()));
    }

    // Fewer days still mark days 0-6 as set through the camera form.
    schedule s;
    JsonPtr three(json_tokener_parse(("{\"e\":" + positional(3, 2, false) + "}").c_str()));
    ASSERT_EQ(0, get_schedule_by_json_ipc(three.get(), "e", &s));
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(d < 7 ? 1 : 0, s.day[d].wholedayEnable) << d;
    EXPECT_STREQ("", s.day[3].periods[0].startTime);

    // A record written in the full form prints empty in the camera form.
    schedule full;
    ASSERT_EQ(0, read_full("{\"effective\":" + positional(8, 12, true) + "}", full));
    JsonPtr out(get_schedule_json_object_ipc(&full));
    EXPECT_EQ(printed([](int, int) { return std::make_pair(std::string(), std::string()); }, nullptr),
              plain(out.get()));
}

TEST(ScheduleJson, PrintedTextsStayWithinTheirFields)
{
    schedule s = cleared();
    memset(s.day[0].periods[0].startTime, 'a', 32);  // no NUL in the field
    memset(s.day[0].periods[0].endTime, 'b', 32);
    s.day[0].wholedayEnable = 1;
    JsonPtr full(get_schedule_json_object(&s));
    json_object *p0 = json_object_array_get_idx(json_object_array_get_idx(full.get(), 0), 0);
    EXPECT_EQ(std::string(32, 'a'), json_object_get_string(json_object_object_get(p0, "startTime")));
    EXPECT_EQ(std::string(32, 'b'), json_object_get_string(json_object_object_get(p0, "endTime")));
    JsonPtr cam(get_schedule_json_object_ipc(&s));
    p0 = json_object_array_get_idx(json_object_array_get_idx(cam.get(), 0), 0);
    EXPECT_EQ(std::string(32, 'a'), json_object_get_string(json_object_object_get(p0, "startTime")));
}

} // namespace
