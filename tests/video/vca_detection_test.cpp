// The analytics detection pages: what each set sends the camera and which
// smart event its dialog lands under, the region blocks, line positions,
// people counting, the general settings and the people-count reset.
#include "kxdb.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "vca_records.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs the pages against a scripted daemon. The tests look at two results of a set: the requests
// in the daemon's journal, which show what the camera would get, and the smart_event rows, which
// show where the dialog was stored.
class VcaPages : public PageTest {
protected:
    // Started without a script; tests that need particular replies call restart() with one.
    void SetUp() override { ASSERT_TRUE(daemon.start()); }

    void restart(const DaemonScript &script)
    {
        // The script is handed over at start, so new replies need a stopped daemon first. Journal
        // entries from before the restart remain, which matters to tests that count requests.
        daemon.stop();
        ASSERT_TRUE(daemon.start(script));
    }

    // The stored actions of (channel, event).
    std::optional<smart_event> stored_event(int channel, int event)
    {
        // Returns the optional itself, so that callers can assert on a missing row before reading
        // it. Channel 4, event 7 is row 7 * 64 + 4 = 452.
        return db.read<smart_event>("smart_event", event * 64LL + channel);
    }

    // The one request of `code` in the journal.
    JournalEntry only(int code)
    {
        const std::vector<JournalEntry> s = sent(journal(), code);
        EXPECT_EQ(1u, s.size()) << code;
        // With no match the caller gets an entry with an empty payload rather than an index past
        // the end of the vector; the failed expectation above has already marked the test.
        return s.empty() ? JournalEntry{code, 0, {}} : s[0];
    }
};

// Reads a 32-bit field by its byte offset. memcpy avoids an unaligned access, and a field past the
// end reads as 0, so an expected 0 alone does not prove that the field was sent; the caller
// compares the payload size as well.
int32_t int_at(const Bytes &payload, size_t offset)
{
    int32_t v = 0;
    if (offset + sizeof v <= payload.size())
        memcpy(&v, payload.data() + offset, sizeof v);
    return v;
}

// Reads a text field by its byte offset. The length is bounded by the rest of the payload, so a
// text without a terminator ends there, and an offset past the end gives an empty text.
std::string text_at(const Bytes &payload, size_t offset)
{
    if (offset >= payload.size())
        return "";
    const char *p = reinterpret_cast<const char *>(payload.data() + offset);
    return std::string(p, strnlen(p, payload.size() - offset));
}

// A "copyChn" text naming channel `chn` alone.
std::string copy_to(int chn)
{
    // The character's index is the channel: copy_to(3) is "0001".
    return std::string(static_cast<size_t>(chn), '0') + "1";
}

// Nine set pages (the region page for both of its events and a "type" it
// does not use): the request, its size and main fields at their offsets,
// and the smart event whose record the dialog changed (-1: none).
TEST_F(VcaPages, SetPagesSendTheirRecordAndStoreTheDialogUnderTheirOwnEvent)
{
    // Offsets are spelled out as numbers instead of going through the record structs, so a change
    // in a struct's layout makes this table fail. That is the point: the layout is what the camera
    // reads.
    const struct {
        const char *path;
        std::string body;   // without chnid and dialog
        int code;
        size_t size;
        std::vector<std::pair<size_t, int32_t>> ints;   // chnid at 0 is checked for all
        std::vector<std::pair<size_t, std::string>> texts;
        int event;
        // Must stay the last member, as rows without a copy simply leave it out and take the -1.
        int copy = -1;   // the channel that "copyChn" names
    } pages[] = {
        {"/6133", R"("type":0,"enable":1,"sensitivity":60,"objtype":2,"region":"r0","polygonX":"1,2","polygonY":"3,4")",
         REQ_SET_VCA_REGION_ENTRANCE, 4480, {{4, 1}, {24, 60}, {344, 2}}, {{40, "r0"}, {348, "1,2"}, {412, "3,4"}}, 0},
        {"/6133", R"("type":1,"enable":1,"region":"r1")", REQ_SET_VCA_REGION_EXIT, 4480, {{4, 1}}, {{40, "r1"}}, 1},
        {"/6133", R"("type":5,"sensitivity":9)", REQ_SET_VCA_REGION_EXIT, 4480, {{24, 9}}, {}, 1},
        // A "type" of another event does not move the dialog.
        {"/6135", R"("type":5,"enable":1,"ignore_time":7,"objtype":3,"polygonY":"9")", REQ_SET_VCA_MOTION, 4480,
         {{4, 1}, {340, 7}, {344, 3}}, {{412, "9"}}, 2},
        {"/6137", R"("enable":1,"sensitivity":44,"copyChn":")" + copy_to(40) + "\"", REQ_SET_VCA_TAMPER, 4480,
         {{4, 1}, {24, 44}}, {{476, copy_to(40)}}, 3, 40},
        {"/6139", R"("enable":1,"objtype":4,"width":1920,"height":1080,"line":[{"position":"0;0;460;260","direction":2}])",
         REQ_SET_VCA_LINE, 612, {{4, 1}, {8, 0}, {12, 0}, {16, 1}, {20, 1}, {24, 1920}, {28, 1080}, {32, 2}, {512, 4}},
         {}, 4},
        {"/6141", R"("type":0,"enable":1,"time":15,"size":2,"region":"loiter")", REQ_SET_VCA_LOITERING, 4480,
         {{4, 1}, {28, 15}, {32, 2}}, {{40, "loiter"}}, 5},
        {"/6143", R"("enable":1,"tracks":3)", REQ_SET_VCA_HUMAN, 4480, {{4, 1}, {36, 3}}, {}, 6},
        {"/6145", R"("width":1920,"height":1080,"sensitivity":5,"lineNum":2,"lineEnable":[1])", REQ_SET_VCA_PEOPLE,
         28072, {{4, 1920}, {8, 1080}, {24, 5}, {32, 2}}, {}, 7},
        {"/6147", R"("fps":12,"mode":1,"width":1920,"height":1080)", REQ_SET_VCA_SETTINGS, 64,
         {{4, 0}, {8, 12}, {12, 1}, {24, 1920}, {28, 1080}}, {}, -1},
        {"/6171", R"("left_enable":1,"remove_enable":1,"min_time":30,"sensitivity":8,"region":"lr","copyChn":")" +
             copy_to(41) + "\"",
         REQ_SET_VCA_LEFTREMOVE, 4468, {{4, 8}, {8, 1}, {12, 1}, {16, 30}}, {{36, "lr"}, {464, copy_to(41)}}, 8, 41},
    };
    // The codes are collected in the order of sending: a page stores its dialog, which sends the
    // change notice, before it sends its own request to the camera.
    std::vector<std::string> expected_codes;
    for (size_t i = 0; i < sizeof pages / sizeof pages[0]; ++i) {
        // Each row gets a channel of its own, 1 to 11, so no row can pass on what another one
        // stored. The copy targets 40 and 41 lie outside that range for the same reason.
        const int chn = static_cast<int>(i) + 1;
        // The interval 17 in the dialog is the marker that is looked for later in the smart event
        // records.
        const std::string body = "{\"chnid\":" + std::to_string(chn) + "," + pages[i].body +
                                 ",\"dialog\":{\"chnid\":" + std::to_string(chn) + ",\"interval\":17}}";
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post(pages[i].path, body)).out) << pages[i].path;
        // The settings page has event -1: its body carries a dialog too, but no notice may come
        // from it.
        if (pages[i].event >= 0)
            expected_codes.push_back(std::to_string(REQ_SMART_EVENT_CHANGED_MASK));
        expected_codes.push_back(std::to_string(pages[i].code));
    }
    const std::vector<JournalEntry> j = journal();
    EXPECT_EQ(expected_codes, sent_codes(j));
    // Walks the journal alongside the table: two entries for a row with an event, one for the
    // settings row.
    size_t at = 0;
    for (size_t i = 0; i < sizeof pages / sizeof pages[0]; ++i) {
        const int chn = static_cast<int>(i) + 1;
        if (pages[i].event >= 0) {
            // The comparison of the codes above does not stop the test, so the index is checked
            // again before each use.
            ASSERT_LT(at, j.size());
            // For the tamper row this is channel 5 with copy target 40, so the notice is expected
            // to hold bits 5 and 40. The 64-bit one is needed, as shifting an int by 40 is
            // undefined.
            const uint64_t copied = pages[i].copy >= 0 ? uint64_t{1} << pages[i].copy : 0;
            EXPECT_EQ(int_bytes((uint64_t{1} << chn) | copied), j[at].payload) << pages[i].path << " row " << i;
            ++at;
        }
        ASSERT_LT(at, j.size());
        const JournalEntry &e = j[at++];
        // The exact size also guards the field checks below, in which a payload that is too short
        // would read as zeros.
        EXPECT_EQ(pages[i].size, e.size) << pages[i].path << " row " << i;
        EXPECT_EQ(chn, int_at(e.payload, 0)) << pages[i].path << " row " << i;
        // In the line row, offsets 16 and 20 expect 1 for the canvas point 0;0, because a
        // converted number is raised to at least 1; 460;260 becomes 1920 and 1080 at offsets 24
        // and 28.
        for (const auto &f : pages[i].ints)
            EXPECT_EQ(f.second, int_at(e.payload, f.first)) << pages[i].path << " row " << i << " @" << f.first;
        for (const auto &f : pages[i].texts)
            EXPECT_EQ(f.second, text_at(e.payload, f.first)) << pages[i].path << " row " << i << " @" << f.first;
        // Looks at each event of the channel, not just the expected one, so a dialog stored under
        // a second event as well would show. For the settings row no event may hold the 17.
        for (int ev = 0; ev < SMART_EVENTS; ++ev) {
            const std::optional<smart_event> rec = stored_event(chn, ev);
            ASSERT_TRUE(rec) << chn << "/" << ev;
            EXPECT_EQ(ev == pages[i].event ? 17 : 0, rec->interval) << pages[i].path << " row " << i << " event " << ev;
        }
        if (pages[i].copy >= 0) {
            const std::optional<smart_event> copy = stored_event(pages[i].copy, pages[i].event);
            ASSERT_TRUE(copy);
            EXPECT_EQ(17, copy->interval) << pages[i].path;
            // The copied row is rewritten to name its own channel, 40 or 41, instead of the
            // channel that was posted.
            EXPECT_EQ(pages[i].copy, copy->chnid) << pages[i].path;
        }
    }
}

// The blocks of one set of either form, by "regionType": none for 0 (even
// with "regionInfo"), polygon 0 only for 1, all five otherwise (a negative
// type too, read unsigned).
TEST_F(VcaPages, RegionBlocksFollowTheRegionType)
{
    // Builds four blocks whose values tell where they belong: polygon 3 of block 2 is "x23" and
    // "y23", and block 2 has objType 4 and time 12. A value that lands in the wrong block or
    // polygon is then visible at once.
    std::string info = "[";
    for (int b = 0; b < 4; ++b) {
        std::string polygons;
        for (int p = 0; p < 5; ++p)
            polygons += std::string(p ? "," : "") + R"({"polygonX":"x)" + std::to_string(b) + std::to_string(p) +
                        R"(","polygonY":"y)" + std::to_string(b) + std::to_string(p) + "\"}";
        // Block 1 has no "time": it stays 0; "objtype" is not the block's key.
        info += std::string(b ? "," : "") + R"({"enable":1,"objType":)" + std::to_string(b + 2) +
                (b == 1 ? R"(,"objtype":9)" : R"(,"time":)" + std::to_string(b + 10)) +
                R"(,"leftEnable":1,"removeEnable":)" + std::to_string(b) + R"(,"region":[)" + polygons + "]}";
    }
    info += "]";
    const int types[] = {0, 1, 2, -1};
    for (int type : types) {
        // One body serves both pages: the region page takes enable, objType and time from a block,
        // the left/remove page leftEnable and removeEnable. Type 0 makes the region page send the
        // entrance request.
        const std::string body = R"({"chnid":2,"type":0,"regionType":)" + std::to_string(type) +
                                 R"(,"regionScene":4,"objtype":6,"regionInfo":)" + info + "}";
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6133", body)).out) << type;
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6171", body)).out) << type;
    }
    const std::vector<JournalEntry> j = journal();
    // The two pages were posted in turn, so their requests alternate in the journal. After the
    // split by code, entry t of either list belongs to types[t].
    const std::vector<JournalEntry> events = sent(j, REQ_SET_VCA_REGION_ENTRANCE);
    const std::vector<JournalEntry> lefts = sent(j, REQ_SET_VCA_LEFTREMOVE);
    // Fatal, since the loop below indexes both lists by t.
    ASSERT_EQ(4u, events.size());
    ASSERT_EQ(4u, lefts.size());
    for (size_t t = 0; t < 4; ++t) {
        const int type = types[t];
        const vca_event_req ev = journal_record<vca_event_req>(events[t]);
        const vca_leftremove_req lr = journal_record<vca_leftremove_req>(lefts[t]);
        // The type is sent on as posted, -1 included; it is just the choice of blocks that reads
        // it unsigned.
        EXPECT_EQ(type, ev.regionType);
        EXPECT_EQ(4, ev.regionScene);
        // This is the event's own "objtype" 6, which must not be mixed up with the "objType"
        // inside each block.
        EXPECT_EQ(6, ev.objtype);
        EXPECT_EQ(type, lr.regionType);
        // As an unsigned number -1 is far above 1, so it takes the five-polygon branch just as 2
        // does.
        const size_t polygons = type == 0 ? 0 : type == 1 ? 1 : 5;
        for (int b = 0; b < 4; ++b) {
            const vca_region_block &eb = ev.block[b];
            const vca_leftremove_block &lb = lr.block[b];
            EXPECT_EQ(type ? 1 : 0, eb.enable) << type;
            EXPECT_EQ(type ? b + 2 : 0, eb.objType) << type;
            // With type 2, blocks 0 to 3 expect 10, 0, 12 and 13: block 1 was posted without a
            // time.
            EXPECT_EQ(type && b != 1 ? b + 10 : 0, eb.time) << type << " block " << b;
            EXPECT_EQ(type ? 1 : 0, lb.leftEnable) << type;
            EXPECT_EQ(type ? b : 0, lb.removeEnable) << type;
            for (size_t p = 0; p < 5; ++p) {
                // Polygons past the limit must be empty although the body had them: with type 1,
                // block 2 keeps "x20" and drops "x21" to "x24".
                const std::string x = p < polygons ? "x" + std::to_string(b) + std::to_string(p) : "";
                const std::string y = p < polygons ? "y" + std::to_string(b) + std::to_string(p) : "";
                EXPECT_EQ(x, eb.polygon[p].polygonX) << type << " " << b << " " << p;
                EXPECT_EQ(y, eb.polygon[p].polygonY) << type << " " << b << " " << p;
                EXPECT_EQ(x, lb.polygon[p].polygonX) << type << " " << b << " " << p;
                EXPECT_EQ(y, lb.polygon[p].polygonY) << type << " " << b << " " << p;
            }
        }
    }
}

// Line crossing: positions from the canvas with the body's picture size,
// each number at least 1, the record's picture size left 0.
TEST_F(VcaPages, LineSetConvertsClampsAndKeepsThePictureSizeOut)
{
    // Four ways a line can be incomplete: two numbers instead of four, no direction, empty fields
    // between the separators, and no position at all.
    const std::string lines = R"([{"position":"100;50","direction":1},{"position":"0;0;460;260"},)"
                              R"({"position":";;230;;130;"},{"direction":3}])";
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6139", R"({"chnid":1,"width":1920,"height":1080,"line":)" + lines + "}")).out);
    // Without a picture size every converted number is 0, stored as 1.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6139", R"({"chnid":1,"line":)" + lines + "}")).out);
    // The page reads 31 characters of a position: the fourth number is cut.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6139", R"({"width":460,"height":260,"line":[{"position":")" + std::string(22, ' ') +
                                         R"(11;22;33;44"}]})"))
                  .out);
    const std::vector<JournalEntry> s = sent(journal(), REQ_SET_VCA_LINE);
    ASSERT_EQ(3u, s.size());
    const vca_line_req a = journal_record<vca_line_req>(s[0]);
    EXPECT_EQ(0, a.width);
    EXPECT_EQ(0, a.height);
    const std::array<int32_t, 5> expected[] = {
        {417, 208, 1, 1, 1}, {1, 1, 1920, 1080, 0}, {960, 540, 1, 1, 0}, {1, 1, 1, 1, 3}};
    for (size_t i = 0; i < 4; ++i) {
        const vca_line &l = a.line[i];
        EXPECT_EQ(expected[i], (std::array<int32_t, 5>{l.x1, l.y1, l.x2, l.y2, l.direction})) << i;
    }
    const vca_line_req b = journal_record<vca_line_req>(s[1]);
    for (size_t i = 0; i < 4; ++i) {
        const vca_line &l = b.line[i];
        EXPECT_EQ((std::array<int32_t, 4>{1, 1, 1, 1}), (std::array<int32_t, 4>{l.x1, l.y1, l.x2, l.y2})) << i;
    }
    // The 22 spaces and "11;22;33;" fill the 31 characters, so 44 is lost as a whole and its place
    // gets the minimum 1. With a picture of 460 x 260 the conversion changes nothing, which keeps
    // the other numbers readable.
    const vca_line &cut = journal_record<vca_line_req>(s[2]).line[0];
    EXPECT_EQ((std::array<int32_t, 4>{11, 22, 33, 1}), (std::array<int32_t, 4>{cut.x1, cut.y1, cut.x2, cut.y2}));
}

TEST_F(VcaPages, LineGetShowsTheLinesOnTheCanvasUnclamped)
{
    vca_line_req r;
    memset(&r, 0, sizeof r);
    r.enable = 1;
    r.width = 1920;
    r.height = 1080;
    r.objtype = 2;
    r.line[0] = vca_line{0, 0, 1920, 1080, 1, {}};
    // Outside the picture on purpose. (-10 * 460 + 960) / 1920 truncates to -1, and the page shows
    // it as it is; (4 * 260 + 540) / 1080 gives 1.
    r.line[1] = vca_line{-10, 4, 960, 540, 0, {}};
    // With the width alone at 0, both coordinates of a point come out as 0, while the height is
    // still reported as 1080.
    vca_line_req flat = r;
    flat.width = 0;
    restart(DaemonScript().reply_record(REQ_GET_VCA_LINE, r));
    EXPECT_EQ(JSON_HEADER "{ \"line\": [ { \"direction\": 1, \"position\": \"0;0;460;260\" }, "
                          "{ \"direction\": 0, \"position\": \"-1;1;230;130\" }, "
                          "{ \"direction\": 0, \"position\": \"0;0;0;0\" }, "
                          "{ \"direction\": 0, \"position\": \"0;0;0;0\" } ], "
                          "\"enable\": 1, \"width\": 1920, \"height\": 1080, \"objtype\": 2 }",
              run(page_post("/6138", R"({"channel":3})")).out);
    // Has to come before the second post: only() accepts a single request of the code, and the
    // journal is kept across the restart.
    EXPECT_EQ(3, journal_record<int32_t>(only(REQ_GET_VCA_LINE)));
    restart(DaemonScript().reply_record(REQ_GET_VCA_LINE, flat));
    const std::string zeros = "{ \"direction\": 0, \"position\": \"0;0;0;0\" }";
    EXPECT_EQ(JSON_HEADER "{ \"line\": [ { \"direction\": 1, \"position\": \"0;0;0;0\" }, " + zeros + ", " +
                  zeros + ", " + zeros + " ], \"enable\": 1, \"width\": 0, \"height\": 1080, \"objtype\": 2 }",
              run(page_post("/6138", R"({"channel":3})")).out);
}

// The get pages take "channel" 0-63 of a JSON body; the region page's
// "type" picks entrance (0) or exit.
TEST_F(VcaPages, GetsCheckTheChannelAndPrintTheirKeys)
{
    // One record answers five of the pages. Its fields hold different values, so a page that
    // prints the wrong field under a key is caught, and each page must pick out just its own keys.
    vca_event_req ev;
    memset(&ev, 0, sizeof ev);
    ev.enable = 1;
    ev.sensitivity = 50;
    ev.time = 11;
    ev.size = 2;
    ev.tracks = 3;
    ev.ignore_time = 4;
    ev.objtype = 5;
    memset(ev.region, 'r', sizeof ev.region);   // not terminated
    strcpy(ev.polygonX, "1,2");
    strcpy(ev.polygonY, "3,4");
    vca_leftremove_req lr;
    memset(&lr, 0, sizeof lr);
    lr.left_enable = 1;
    lr.min_time = 9;
    lr.sensitivity = 7;
    strcpy(lr.region, "abc");
    // The entrance request gets no scripted record, so the reply to "type" 2 can match only if the
    // page asked for exit.
    restart(DaemonScript()
                .reply_record(REQ_GET_VCA_REGION_EXIT, ev)
                .reply_record(REQ_GET_VCA_MOTION, ev)
                .reply_record(REQ_GET_VCA_TAMPER, ev)
                .reply_record(REQ_GET_VCA_LOITERING, ev)
                .reply_record(REQ_GET_VCA_HUMAN, ev)
                .reply_record(REQ_GET_VCA_LEFTREMOVE, lr));
    // The field is filled without a terminator, so the expected text shows that the page stops at
    // VCA_REGION_TEXT characters instead of running on into the next field.
    const std::string region = std::string(VCA_REGION_TEXT, 'r');
    const struct {
        const char *path, *body;
        std::string reply;
    } cases[] = {
        {"/6132", R"({"channel":63,"type":2})",
         "{ \"region\": \"" + region + "\", \"enable\": 1, \"sensitivity\": 50, \"objtype\": 5, \"polygonX\": \"1,2\", "
         "\"polygonY\": \"3,4\" }"},
        {"/6134", R"({"channel":0})",
         "{ \"region\": \"" + region + "\", \"enable\": 1, \"sensitivity\": 50, \"ignore_time\": 4, \"objtype\": 5, "
         "\"polygonX\": \"1,2\", \"polygonY\": \"3,4\" }"},
        {"/6136", R"({})", "{ \"enable\": 1, \"sensitivity\": 50 }"},
        {"/6140", R"({"channel":1})",
         "{ \"region\": \"" + region + "\", \"enable\": 1, \"time\": 11, \"size\": 2, \"objtype\": 5, "
         "\"polygonX\": \"1,2\", \"polygonY\": \"3,4\" }"},
        {"/6142", R"({"channel":1})", "{ \"enable\": 1, \"tracks\": 3 }"},
        {"/6172", R"({"channel":1})",
         "{ \"region\": \"abc\", \"left_enable\": 1, \"remove_enable\": 0, \"min_time\": 9, \"sensitivity\": 7, "
         "\"polygonX\": \"\", \"polygonY\": \"\" }"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JSON_HEADER + c.reply, run(page_post(c.path, c.body)).out) << c.path;
    for (const char *path : {"/6132", "/6134", "/6136", "/6138", "/6140", "/6142", "/6144", "/6146", "/6172", "/6154",
                             "/6194"}) {
        // The nearest values outside 0-63 on either side. They get the JSON error, whereas a body
        // that is not JSON, or a GET, gets no reply at all.
        for (const char *channel : {"64", "-1"})
            EXPECT_EQ(JSON_ERROR, run(page_post(path, std::string("{\"channel\":") + channel + "}")).out) << path;
        EXPECT_EQ("", run(page_post(path, "channel=1")).out) << path;
        EXPECT_EQ("", run(page_get(path)).out) << path;
    }
    // Six entries for the six good requests: none of the refused ones reached the camera.
    const std::vector<JournalEntry> j = journal();
    EXPECT_EQ((std::vector<int>{REQ_GET_VCA_REGION_EXIT, REQ_GET_VCA_MOTION, REQ_GET_VCA_TAMPER, REQ_GET_VCA_LOITERING,
                                REQ_GET_VCA_HUMAN, REQ_GET_VCA_LEFTREMOVE}),
              journal_codes(j));
    // The upper end of the channel range is passed on unchanged.
    EXPECT_EQ(63, journal_record<int32_t>(j.at(0)));
    // The tamper page was posted with an empty object, so a missing "channel" means channel 0
    // here.
    EXPECT_EQ(0, journal_record<int32_t>(j.at(2)));
}

TEST_F(VcaPages, SetsAnswerTheCamerasResult)
{
    // Any chnid goes to the camera, whose result decides.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6143", R"({"chnid":99})")).out);
    // Checked before the restart, because later posts add a second request with this code and
    // only() would then fail.
    EXPECT_EQ(99, int_at(only(REQ_SET_VCA_HUMAN).payload, 0));
    // One negative and one positive result: both must read as a failure, so a page may not test
    // for just one sign.
    restart(DaemonScript().reply_record(REQ_SET_VCA_HUMAN, int32_t{-3}).reply_record(REQ_SET_VCA_LEFTREMOVE, int32_t{1}));
    EXPECT_EQ(TEXT_HEADER "FAILED", run(page_post("/6143", R"({"chnid":1})")).out);
    EXPECT_EQ(TEXT_HEADER "FAILED", run(page_post("/6171", R"({"chnid":1})")).out);
    // A body that is not JSON: the text error, or no reply on the pages
    // that give none.
    for (const char *path : {"/6133", "/6135", "/6137", "/6139", "/6141", "/6143", "/6145", "/6193"})
        EXPECT_EQ(TEXT_ERROR, run(page_post(path, "chnid=1")).out) << path;
    // The split between these lists and the one above is part of what the web pages see, so moving
    // a page from one answer to the other changes its interface.
    for (const char *path : {"/6147", "/6171", "/6195"})
        EXPECT_EQ("", run(page_post(path, "chnid=1")).out) << path;
    EXPECT_EQ(JSON_ERROR, run(page_post("/6192", "chnid=1")).out);
    // The journal goes on across restarts of the daemon.
    EXPECT_EQ((std::vector<int>{REQ_SET_VCA_HUMAN, REQ_SET_VCA_HUMAN, REQ_SET_VCA_LEFTREMOVE}), journal_codes(journal()));
}

// People counting: the lines in pixels, the event armed by any counting
// line and written before the dialog is stored.
TEST_F(VcaPages, PeopleSetTakesPixelsAndArmsTheEventByItsLines)
{
    // Several values here are picked for their edges: 257 and 258 do not fit in a byte, there are
    // five total thresholds, the second position has two numbers, and most arrays are shorter than
    // the four lines.
    const std::string body =
        R"({"chnid":4,"width":1920,"height":1080,"osdEnable":1,"osdFontSize":2,"osdTextPos":3,"osdType":257,)"
        R"("sensitivity":6,"lineNum":2,"triggerType":1,"triggerEnable":1,"totalAlarmEnable":1,)"
        R"("totalAlarmThreshold":[10,20,30,40,50],"copyChn":"0001",)"
        R"("lineEnable":[0,0],"autoResetEnable":[1],"direction":[2,258],"showCntEnable":[0,1],)"
        R"("autoResetWeekday":[3],"autoResetHour":[4],"autoResetMin":[5],"autoResetSec":[6],"alarmEnable":[1,1],)"
        R"("alarmThreshold":[[1,2,3,4],[5]],"position":["480;360;1440;360","10;20"],)"
        R"("dialog":{"chnid":4,"interval":5}})";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6145", body)).out);
    std::optional<smart_event> ev = stored_event(4, 7);
    ASSERT_TRUE(ev);
    EXPECT_EQ(4, ev->chnid);
    // Both entries of "lineEnable" are 0, so the event is not armed even though the dialog itself
    // was stored.
    EXPECT_EQ(0, ev->enable);
    EXPECT_EQ(5, ev->interval);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6145", R"({"chnid":4,"lineEnable":[0,0,0,2]})")).out);
    ev = stored_event(4, 7);
    ASSERT_TRUE(ev);
    // The fourth line alone arms the event, and its 2 is stored as 1. The interval 5 from the
    // first post survives, so this write changes the existing record instead of replacing it.
    EXPECT_EQ(1, ev->enable);
    EXPECT_EQ(5, ev->interval);

    // One notice for two posts: the second has no dialog, so it sends just the people request,
    // even though it changed the event's enable. The notice of the first post stands ahead of its
    // request, which is why the record is read from entry 1.
    const std::vector<JournalEntry> j = journal();
    EXPECT_EQ((std::vector<int>{REQ_SMART_EVENT_CHANGED_MASK, REQ_SET_VCA_PEOPLE, REQ_SET_VCA_PEOPLE}),
              journal_codes(j));
    const vca_people_req r = journal_record<vca_people_req>(j.at(1));
    EXPECT_EQ((std::array<int32_t, 8>{4, 1920, 1080, 1, 2, 3, 6, 2}),
              (std::array<int32_t, 8>{r.chnid, r.width, r.height, r.osdEnable, r.osdFontSize, r.osdTextPos,
                                      r.sensitivity, r.lineNum}));
    // The low byte of 257.
    EXPECT_EQ(1, r.osdType);
    EXPECT_EQ((std::array<int32_t, 3>{1, 1, 1}), (std::array<int32_t, 3>{r.triggerType, r.triggerEnable, r.totalAlarmEnable}));
    // The first four of the five posted thresholds, in their places.
    EXPECT_EQ((std::array<int32_t, 4>{10, 20, 30, 40}),
              (std::array<int32_t, 4>{r.totalAlarmThreshold[0], r.totalAlarmThreshold[1], r.totalAlarmThreshold[2],
                                      r.totalAlarmThreshold[3]}));
    EXPECT_STREQ("0001", r.copyChn);
    const vca_people_line &a = r.line[0];
    const vca_people_line &b = r.line[1];
    // Positions on this page are already pixels. A conversion from the canvas would turn 480 into
    // 2003, since 480 * 1920 / 460 is about 2003.5 and the halves are cut here.
    EXPECT_EQ((std::array<int32_t, 4>{480, 360, 1440, 360}), (std::array<int32_t, 4>{a.x1, a.y1, a.x2, a.y2}));
    // A missing end point stays 0; unlike in line crossing, nothing is raised to 1.
    EXPECT_EQ((std::array<int32_t, 4>{10, 20, 0, 0}), (std::array<int32_t, 4>{b.x1, b.y1, b.x2, b.y2}));
    // The body holds one array per key, the record one struct per line: element i of every array
    // goes to line[i].
    EXPECT_EQ((std::array<int, 4>{0, 1, 2, 0}), (std::array<int, 4>{a.lineEnable, a.autoResetEnable, a.direction, a.showCntEnable}));
    EXPECT_EQ(2, b.direction);   // the low byte of 258
    EXPECT_EQ(1, b.showCntEnable);
    EXPECT_EQ((std::array<int32_t, 4>{3, 4, 5, 6}),
              (std::array<int32_t, 4>{a.autoResetWeekday, a.autoResetHour, a.autoResetMin, a.autoResetSec}));
    EXPECT_EQ((std::array<int32_t, 4>{1, 2, 3, 4}),
              (std::array<int32_t, 4>{a.alarmThreshold[0], a.alarmThreshold[1], a.alarmThreshold[2], a.alarmThreshold[3]}));
    // A short inner list fills from the front and leaves the other thresholds 0.
    EXPECT_EQ((std::array<int32_t, 4>{5, 0, 0, 0}),
              (std::array<int32_t, 4>{b.alarmThreshold[0], b.alarmThreshold[1], b.alarmThreshold[2], b.alarmThreshold[3]}));
    EXPECT_EQ(1, b.alarmEnable);
    // "alarmEnable" was posted for two lines, so the third stays off.
    EXPECT_EQ(0, r.line[2].alarmEnable);
}

TEST_F(VcaPages, PeopleGetShowsTheLinesInPixelsAndOnTheCanvas)
{
    vca_people_req r;
    memset(&r, 0, sizeof r);
    r.width = 1920;
    r.height = 1080;
    // Above 127, so that a signed read of the byte would print -56 instead of 200.
    r.osdType = 200;
    r.lineNum = 2;
    r.line[0].lineEnable = 1;
    r.line[0].direction = 2;
    r.line[0].x1 = 0;
    r.line[0].y1 = 0;
    r.line[0].x2 = 1920;
    r.line[0].y2 = 1080;
    r.line[1].showCntEnable = 1;
    r.line[1].x1 = 960;
    r.line[1].y1 = 540;
    r.line[1].autoResetHour = 23;
    restart(DaemonScript().reply_record(REQ_GET_VCA_PEOPLE, r));
    EXPECT_EQ(JSON_HEADER "{ \"width\": 1920, \"height\": 1080, \"osdEnable\": 0, \"osdFontSize\": 0, \"osdTextPos\": 0, "
                          "\"osdType\": 200, \"sensitivity\": 0, \"lineNum\": 2, "
                          "\"lineEnable\": [ 1, 0, 0, 0 ], \"autoResetEnable\": [ 0, 0, 0, 0 ], "
                          "\"direction\": [ 2, 0, 0, 0 ], \"showCntEnable\": [ 0, 1, 0, 0 ], "
                          "\"startX\": [ 0, 960, 0, 0 ], \"startY\": [ 0, 540, 0, 0 ], "
                          "\"stopX\": [ 1920, 0, 0, 0 ], \"stopY\": [ 1080, 0, 0, 0 ], "
                          "\"autoResetWeekday\": [ 0, 0, 0, 0 ], \"autoResetHour\": [ 0, 23, 0, 0 ], "
                          "\"autoResetMin\": [ 0, 0, 0, 0 ], \"autoResetSec\": [ 0, 0, 0, 0 ], "
                          "\"position\": [ \"1;1;460;260\", \"230;130;1;1\", \"1;1;1;1\", \"1;1;1;1\" ] }",
              run(page_post("/6144", R"({"channel":2})")).out);
}

// A people set whose event record cannot be read sends nothing.
TEST(VcaPeopleBare, SetWithoutTheEventRecordAnswersTheErrorAndSendsNothing)
{
    // Builds the root and the daemon by hand instead of through the page fixture, since the event
    // record must not be readable here. The daemon does run, so an empty journal means that
    // nothing was sent, not that nobody listened.
    TestRoot root;
    DaemonHarness daemon(root);
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_ERROR, run_page(root, page_post("/6145", R"({"chnid":2,"dialog":{"chnid":2,"interval":3}})")).out);
    // The same error without a dialog in the body: the page needs the event record for the enable
    // flag whether or not there is a dialog to store.
    EXPECT_EQ(TEXT_ERROR, run_page(root, page_post("/6145", R"({"chnid":64})")).out);
    // After the stop nothing more can be added, so the empty journal is final.
    daemon.stop();
    EXPECT_TRUE(daemon.journal().empty());
}

// The general settings: boxes from the canvas with the body's picture size
// (at least 1), and back on the canvas (at least 1).
TEST_F(VcaPages, SettingsBoxesTravelInPixelsAndShowOnTheCanvas)
{
    vca_settings_req r;
    memset(&r, 0, sizeof r);
    r.vcaType = 2;
    r.fps = 10;
    r.width = 1920;
    r.height = 1080;
    // Values for the way back to the canvas: 960 and 540 are the centre, 230 and 130; 4 * 460 /
    // 1920 rounds to 1; the height 0 and the start -8 would show as 0 and -1 and are raised to 1.
    r.minStartX = 960;
    r.minStartY = 540;
    r.minWidth = 4;
    r.minHeight = 0;
    r.maxStartX = -8;
    r.maxWidth = 1920;
    r.maxHeight = 1080;
    restart(DaemonScript().reply_record(REQ_GET_VCA_SETTINGS, r));
    EXPECT_EQ(JSON_HEADER "{ \"fps\": 10, \"mode\": 0, \"installation\": 0, \"analysis\": 0, \"width\": 1920, "
                          "\"height\": 1080, \"vcaType\": 2, \"position\": [ { \"minStartX\": 230, \"minStartY\": 130, "
                          "\"minWidth\": 1, \"minHeight\": 1, \"maxStartX\": 1, \"maxStartY\": 1, \"maxWidth\": 460, "
                          "\"maxHeight\": 260 } ] }",
              run(page_post("/6146", R"({"channel":5})")).out);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6147", R"({"chnid":5,"fps":8,"mode":1,"installation":2,"analysis":3,"width":1920,)"
                                     R"("height":1080,"vcaType":9,"position":[{"minStartX":230,"minStartY":130,)"
                                     R"("minWidth":1,"minHeight":-5,"maxStartX":460,"maxStartY":260,"maxWidth":460,)"
                                     R"("maxHeight":260}]})"))
                  .out);
    // The set is the first request of its code in this test; the get before it used another one,
    // so only() finds a single entry.
    const vca_settings_req s = journal_record<vca_settings_req>(only(REQ_SET_VCA_SETTINGS));
    // vcaType was posted as 9 but goes out as 0, so the page does not take that key from the body.
    EXPECT_EQ((std::array<int32_t, 8>{5, 0, 8, 1, 2, 3, 1920, 1080}),
              (std::array<int32_t, 8>{s.chnid, s.vcaType, s.fps, s.mode, s.installation, s.analysis, s.width, s.height}));
    // The canvas width 1 becomes 4 pixels, (1 * 1920 + 230) / 460. The height -5 converts to -20
    // and is raised to 1, and the far corner 460, 260 reaches the full 1920, 1080.
    EXPECT_EQ((std::array<int32_t, 8>{960, 540, 4, 1, 1920, 1080, 1920, 1080}),
              (std::array<int32_t, 8>{s.minStartX, s.minStartY, s.minWidth, s.minHeight, s.maxStartX, s.maxStartY,
                                      s.maxWidth, s.maxHeight}));
}

TEST_F(VcaPages, PeopleCountResetSendsTheChannelLineAndDatabaseFlag)
{
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6154", R"({"channel":9,"line":2,"resetdb":1})")).out);
    const vca_clear_people_req r = journal_record<vca_clear_people_req>(only(REQ_CLEAR_VCA_PEOPLE_COUNT));
    // The two reserved words lie between the channel and the line, so they are compared as well: a
    // value written one field too early would show up in them.
    EXPECT_EQ((std::array<int32_t, 5>{9, 0, 0, 2, 1}),
              (std::array<int32_t, 5>{r.channel, r.reserved[0], r.reserved[1], r.line, r.resetdb}));
}

} // namespace
