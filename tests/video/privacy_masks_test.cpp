// Stored privacy masks and the masks a camera keeps.
#include "kxdb.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "video_records.h"

#include <string>

namespace {

class PrivacyMasks : public PageTest {
protected:
    // Starts the daemon, posts the body to /6019 and returns the mask request that reached the
    // daemon, so tests can check the binary record instead of the page's answer.
    privacy_mask_req sent_mask(const std::string &body)
    {
        EXPECT_TRUE(daemon.start());
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6019", body)).out);
        // The journal keeps the requests of earlier runs of the daemon.
        std::vector<JournalEntry> j = sent(journal(), REQ_SET_PRIVACY_MASK);
        EXPECT_FALSE(j.empty());
        // Calling back() on an empty vector is undefined, so a missing request gives a zeroed
        // record and leaves the failure to the check above.
        return j.empty() ? privacy_mask_req{} : journal_record<privacy_mask_req>(j.back());
    }
    // The reply is scripted at start, so a caller that wants a second answer has to stop the
    // daemon between calls.
    std::string camera_masks(const ipc_privacy_mask_reply &r)
    {
        EXPECT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_IPC_PRIVACY_MASK, r)));
        return run(page_post("/6115", R"({"id":3})")).out;
    }
};

// Area k gets start_x 100 + k and the name "a" plus k. Each area can thus be recognised after the
// copy: area 27 has 127 and "a27".
std::string areas_json(int n)
{
    std::string s = "[";
    for (int k = 0; k < n; ++k)
        s += (k ? "," : "") + std::string("{\"area_id\":") + std::to_string(k) +
             ",\"start_x\":" + std::to_string(100 + k) + ",\"name\":\"a" + std::to_string(k) + "\"}";
    return s + "]";
}

size_t count_in(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Starts from a root without seeded records, which the first check needs to see an empty list.
class StoredMasks : public BareRootPageTest {};

// Channel 40 is beyond the first 32 records.
TEST_F(StoredMasks, ListHoldsEveryChannelWithARecord)
{
    EXPECT_EQ(JSON_HEADER "[ ]", run(page_get("/6018")).out);
    privacy_mask m;
    memset(&m, 0, sizeof m);
    // Only the second area is marked, so the expected text also proves that the areas print in
    // stored order.
    m.area[1].start_x = 7;
    for (int ch : {0, 40}) {
        m.id = ch;
        db.record("privacy_mask", ch, m);
    }
    const std::string out = run(page_get("/6018")).out;
    ASSERT_EQ(0u, out.find(JSON_HEADER "[ { \"id\": 0, \"area\": [ { \"area_id\": 0, \"enable\": 0, "
                                       "\"start_x\": 0, \"start_y\": 0, \"area_width\": 0, "
                                       "\"area_height\": 0, \"width\": 0, \"height\": 0, \"fill_color\": 0 }, "
                                       "{ \"area_id\": 0, \"enable\": 0, \"start_x\": 7,"))
        << out;
    EXPECT_NE(std::string::npos, out.find("{ \"id\": 40, \"area\": ["));
    // The opening quote in the pattern keeps it from matching inside "area_id", so only the two
    // channel ids are counted.
    EXPECT_EQ(2u, count_in(out, "\"id\": "));
    // Two channels with 24 areas each; unused areas are printed too.
    EXPECT_EQ(48u, count_in(out, "\"area_id\""));
}

TEST_F(PrivacyMasks, SetCopiesAtMost28AreasAndOnlyValidTargets)
{
    const privacy_mask_req r = sent_mask(R"({"cnt":3,"chnid":[3,70,-1],"num":20,"mosaicNum":12,"enable":1,)"
                                         R"("areaMaskEnable":1,"mosaicSupport":1,"area":)" + areas_json(32) + "}");
    // channels holds one character per channel, '0' or '1', and is read by length because 64 flags
    // leave no room for a terminator. Of the targets 3, 70 and -1 only 3 is valid: 3 + 1 + 60
    // characters.
    EXPECT_EQ(std::string(3, '0') + "1" + std::string(60, '0'), std::string(r.channels, 64));
    // num and mosaicNum pass through as sent. Together they claim 32 areas, while the copy stops
    // at 28.
    EXPECT_EQ(20, r.num);
    EXPECT_EQ(12, r.mosaicNum);
    EXPECT_EQ(1, r.areaMaskEnable);
    // Index 27 is the last of the 28 areas copied from the 32 posted.
    EXPECT_EQ(127, r.area[27].start_x);
    EXPECT_STREQ("a27", r.area[27].name);
    EXPECT_EQ(0, r.delMask);
}

TEST_F(PrivacyMasks, SetDelMaskIsSignExtendedAndShortListsAreSkipped)
{
    // delMask has 64 bits. A 32-bit -1 widened without its sign would arrive as 4294967295, which
    // is what the first case rules out.
    const struct {
        const char *del;
        int64_t want;
    } cases[] = {{"-1", -1}, {"5", 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.del);
        // "cnt" claims 5 channels and "num" 3 areas, but each list holds one element. The missing
        // ones must be skipped, so area 1 stays zero below.
        const privacy_mask_req r =
            sent_mask(std::string(R"({"cnt":5,"chnid":[1],"num":3,"area":)") + areas_json(1) +
                      ",\"delMask\":" + c.del + "}");
        EXPECT_EQ(c.want, r.delMask);
        EXPECT_EQ(100, r.area[0].start_x);
        EXPECT_EQ(0, r.area[1].start_x);
        EXPECT_EQ('1', r.channels[1]);
    }
}

TEST_F(PrivacyMasks, SetNeedsItsThreeKeys)
{
    ASSERT_TRUE(daemon.start());
    // The first three bodies each lack one key: "cnt", "area", then "chnid". An empty list is
    // present and does not count as missing.
    for (const char *body : {R"({"area":[],"chnid":[]})", R"({"cnt":1,"chnid":[]})", R"({"cnt":1,"area":[]})", "cnt=1"})
        EXPECT_EQ("", run(page_post("/6019", body)).out) << body;
    EXPECT_TRUE(journal().empty());
}

TEST_F(PrivacyMasks, CameraListPrintsAtMost28AreasOfMaxMaskSum)
{
    ipc_privacy_mask_reply r;
    memset(&r, 0, sizeof r);
    r.id = 3;
    // Fills the field to its last byte with no NUL, so the page has to stop at 32 characters by
    // itself.
    memset(r.sdkversion, 'v', sizeof r.sdkversion);
    for (int k = 0; k < IPC_PRIVACY_MASK_AREAS; ++k)
        r.area[k].start_x = k;
    // The number of areas comes from the camera and is limited both ways: 40 is cut to 28, and -1
    // prints an empty list.
    const struct {
        int claimed;
        size_t areas;
    } cases[] = {{0, 0}, {2, 2}, {40, 28}, {-1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.claimed);
        r.maxMaskSum = c.claimed;
        const std::string out = camera_masks(r);
        EXPECT_NE(std::string::npos, out.find("\"sdkversion\": \"" + std::string(32, 'v') + "\", \"cgiSdkFlag\""));
        // Each printed area has this width exactly once, so counting it counts the areas. The
        // leading quote keeps "area_width" out.
        EXPECT_EQ(c.areas, count_in(out, "\"width\": 460"));
        if (c.areas == 0) {
            EXPECT_NE(std::string::npos, out.find("\"area\": [ ]"));
        }
        daemon.stop();
    }
    // The camera's coordinates pass through: left/top/right/bottom repeat them.
    r.maxMaskSum = 1;
    // Distinct numbers make a swapped field visible. The printed width 460 and height 260 are not
    // taken from this record.
    r.area[0] = ipc_privacy_mask_area{4, 1, 11, 12, 13, 14, 2, 1, "door"};
    EXPECT_NE(std::string::npos,
              camera_masks(r).find("{ \"area_id\": 4, \"enable\": 1, \"start_x\": 11, \"start_y\": 12, "
                                   "\"area_width\": 13, \"area_height\": 14, \"width\": 460, \"height\": 260, "
                                   "\"fill_color\": 2, \"left\": 11, \"top\": 12, \"right\": 13, \"bottom\": 14, "
                                   "\"ratio\": 1, \"name\": \"door\" }"));
    std::vector<JournalEntry> j = sent(journal(), REQ_GET_IPC_PRIVACY_MASK);
    ASSERT_FALSE(j.empty());
    EXPECT_EQ(3, journal_record<int32_t>(j.back()));
}

TEST_F(PrivacyMasks, ModelTypeAndSilentCamera)
{
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_IPC_MODEL_TYPE, int32_t{9})));
    EXPECT_EQ(JSON_HEADER "{ \"result\": 9 }", run(page_post("/6116", R"({"id":2})")).out);
    EXPECT_EQ("", run(page_post("/6116", "id=2")).out);
    EXPECT_EQ("", run(page_post("/6115", "id=2")).out);
}

TEST_F(PrivacyMasks, DeleteChecksChannelAndArea)
{
    ASSERT_TRUE(daemon.start());
    const struct {
        const char *body;
        // Channels up to 63 and areas up to 24 are accepted, and one past either limit is refused.
        // A body without "chan_id" still passes.
        const char *out;
    } cases[] = {
        {R"({"chan_id":63,"area_id":24})", TEXT_HEADER "OK"},
        {R"({"area_id":0})", TEXT_HEADER "OK"},
        {R"({"chan_id":63,"area_id":25})", JSON_ERROR},
        {R"({"chan_id":64,"area_id":0})", JSON_ERROR},
        {R"({"chan_id":-1,"area_id":0})", JSON_ERROR},
        {R"({"chan_id":0,"area_id":-1})", JSON_ERROR},
        {"chan_id=1", JSON_ERROR},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.out, run(page_post("/6173", c.body)).out) << c.body;
    const std::vector<JournalEntry> all = journal();
    // Seven posts leave two entries, one for each "OK", so a refused body never reaches the
    // daemon.
    EXPECT_EQ(2u, all.size());   // no operation-log entries
    std::vector<JournalEntry> j = sent(all, REQ_DEL_PRIVACY_MASK);
    ASSERT_EQ(2u, j.size());
    const privacy_mask_del_req first = journal_record<privacy_mask_del_req>(j[0]);
    EXPECT_EQ(63, first.chan_id);
    EXPECT_EQ(24, first.area_id);
}

} // namespace
