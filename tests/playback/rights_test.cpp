// The channel rights of live view, PTZ movement, image controls, playback,
// recording search and the recording map: an operator holds the rows'
// rights, "remoteliveview" "0011" and "remoteplayback" "1001". A refused channel gets no output, sends nothing and leaves a line
// in the debug log; an administrator may use every channel.
#include "playback_fixture.h"
#include "user_fixture.h"

#include <gtest/gtest.h>

namespace {

// Sends the same requests as an operator and as an administrator and judges from the output, the
// daemon's journal and this log whether each was let through. The builders below make complete
// bodies in which the channel varies, so a refusal comes from the rights and not from the form.
// run_case() notes the sizes of log and journal, runs one request in the named account's session
// and returns what was added. Accounts must be seeded before it is called, because the session
// cookie is made for one of them.
const char kLog[] = "/mnt/nand/cgi_log.txt";

// served is the operator's expected outcome; the administrator is expected to be served in each
// row.
struct RightsCase {
    CgiRequest request;
    bool served;
};

// Start and end are mere letters, since these tests ask only whether the request gets through, not
// what is played.
std::string open_body(int channel)
{
    return "{\"channelId\":" + std::to_string(channel) +
           ",\"sid\":-1,\"startTime\":\"a\",\"endTime\":\"b\",\"playTime\":\"2024-05-01 08:00:00\"}";
}

// Eight masks of 32 channels each. The value 9 has bits 0 and 3 set and so names channels 0 and 3;
// 2 names channel 1; a 1 in the last mask is channel 7 * 32 = 224.
std::string mask_body(const std::string &mask0, const std::string &mask7 = "0")
{
    std::string body = "{\"mask0\":" + mask0;
    for (int i = 1; i < 7; ++i)
        body += ",\"mask" + std::to_string(i) + "\":0";
    return body + ",\"mask7\":" + mask7 + ",\"playTime\":\"2024-05-01 08:00:00\"}";
}

std::string live_body(int id)
{
    return "{\"id\":" + std::to_string(id) + ",\"streamType\":0,\"streamFrom\":0}";
}

std::string image_body(int id)
{
    return "{\"id\":" + std::to_string(id) + ",\"brightness\":1,\"contrast\":1,\"saturation\":1}";
}

// A session of 5 names an earlier search to be closed, so a refused request that closed it anyway
// would show up in the journal. With -1 there is none to close.
std::string rights_search_body(int channel, int sid = -1)
{
    return "{\"channelId\":" + std::to_string(channel) + ",\"sid\":" + std::to_string(sid) +
           ",\"streamType\":0,\"time\":\"a\",\"endTime\":\"b\"}";
}

std::string rights_days_body(int channel)
{
    return "{\"chnid\":" + std::to_string(channel) + ",\"time\":\"2024-05-01 08:00:00\",\"streamType\":0}";
}

// The pages name the channel by different keys, so the key is a parameter, while the one set of
// action and speed values serves them all.
std::string rights_ptz_body(const char *key, int channel)
{
    return std::string("{\"") + key + "\":" + std::to_string(channel) +
           ",\"action\":1,\"panSpeed\":1,\"tiltSpeed\":1,\"zoomSpeed\":1,\"focusSpeed\":1}";
}

// A right's characters are indexed by channel: "0011" gives live view on 2 and 3, "1001" gives
// playback on 0 and 3. Channels 0 and 2 each hold just one of the rights, so they show which right
// a page checks: /5000 serves 2 and refuses 0, while /2013 does the opposite. Channel 1 has
// neither.
std::vector<RightsCase> channel_cases()
{
    // For a request that names several channels, one without the right refuses the whole: [0,3]
    // passes and [0,1] does not. Channels outside the four characters, such as -1, 64 or 224,
    // count as not granted.
    return {
        // The rows that move a camera follow live view.
        {page_post("/5000", rights_ptz_body("channelId", 2)), true},
        {page_post("/5000", rights_ptz_body("channelId", 0)), false},
        {page_post("/5006", rights_ptz_body("channelId", 3)), true},
        {page_post("/5006", rights_ptz_body("channelId", 1)), false},
        {page_post("/5007", rights_ptz_body("camId", 2)), true},
        {page_post("/5007", rights_ptz_body("camId", 0)), false},
        {page_post("/5002", rights_ptz_body("chn", 3)), true},
        {page_post("/5002", rights_ptz_body("chn", 1)), false},
        {page_post("/5003", rights_ptz_body("chn", 2)), true},
        {page_post("/5003", rights_ptz_body("chn", 0)), false},
        {page_post("/5009", R"({"chnid":3,"ptzCmd":1})"), true},
        {page_post("/5009", R"({"chnid":1,"ptzCmd":1})"), false},
        // Search and the day map tell when a channel recorded; a refused
        // search closes no session either.
        {page_post("/4000", rights_search_body(3, 5)), true},
        {page_post("/4000", rights_search_body(1, 5)), false},
        {page_post("/4000", rights_search_body(64)), false},   // the administrator's is unbounded
        {page_post("/4000", rights_search_body(-1, 5)), false},
        {page_post("/2013", rights_days_body(0)), true},
        {page_post("/2013", rights_days_body(2)), false},
        {page_post("/4010", live_body(2)), true},
        {page_post("/4010", live_body(0)), false},
        {page_post("/4011", live_body(3)), true},
        {page_post("/4011", live_body(1)), false},
        {page_post("/3001", image_body(3)), true},
        {page_post("/3001", image_body(1)), false},
        {text_post("/3002", "2"), true},
        {text_post("/3002", "0"), false},
        {text_post("/4024", "2"), true},
        {text_post("/4014", "1"), false},
        {text_post("/4017", "0"), false},
        {page_post("/4001", open_body(0)), true},
        {page_post("/4001", open_body(1)), false},
        {page_post("/4020", mask_body("9")), true},
        {page_post("/4020", mask_body("2")), false},
        {page_post("/4020", mask_body("1", "1")), false},   // channel 224
        {page_post("/4008", R"({"chind":[0,3],"num":2,"speed":2})"), true},
        {page_post("/4008", R"({"chind":[0,1],"num":2,"speed":2})"), false},
        {page_post("/4009", R"({"jumpTime":"t","num":1,"sid":[5],"chnid":[3]})"), true},
        {page_post("/4009", R"({"jumpTime":"t","num":1,"sid":[5],"chnid":[2]})"), false},
        {page_post("/4025", R"({"ch":3,"sid":5})"), true},
        {page_post("/4025", R"({"ch":2,"sid":5})"), false},
    };
}

// Holds what one request added, not the totals of the shared root.
struct RightsRun {
    CgiResult result;
    size_t requests;
    bool refused_logged;
};

RightsRun run_case(const TestRoot &root, DaemonHarness &daemon, const std::string &name,
                   const CgiRequest &request)
{
    // The log may not exist before the first refusal, and then counts as empty.
    const size_t log_before = root.exists(kLog) ? root.read_file(kLog).size() : 0;
    const size_t before = daemon.journal().size();
    EXPECT_TRUE(daemon.start());
    CgiRequest req = request;
    req.cookie = session_cookie(root, name);
    // These tests do not use the playback fixture, so the time zone is added here.
    req.env.push_back(kZone);
    RightsRun r;
    r.result = cgi_run(root, req);
    // Stopped before the journal is counted, so the number can no longer change.
    daemon.stop();
    r.requests = daemon.journal().size() - before;
    // Looks only at text added since the start of this run; the root is shared by all rows, and an
    // earlier refusal would otherwise be found again.
    r.refused_logged = root.exists(kLog) &&
                       root.read_file(kLog).find("refused", log_before) != std::string::npos;
    return r;
}

TEST(PlaybackRights, ChannelCharactersOfTheAccount)
{
    TestRoot root;
    DbSeed(root).factory_settings();
    seed_user(root, make_user(0, "admin", kHash, 0));
    seed_user(root, make_user(1, "op", kHash, 1));
    DaemonHarness daemon(root);
    for (const RightsCase &c : channel_cases()) {
        const std::string what = c.request.path_info + " " + c.request.body;
        RightsRun op = run_case(root, daemon, "op", c.request);
        // Checked both ways: a refusal must be logged, and a served request must not be.
        EXPECT_EQ(!c.served, op.refused_logged) << what;
        if (c.served) {
            // A page may print something, ask the daemon or do both, so the sum only has to be
            // above zero.
            EXPECT_GT(op.requests + op.result.out.size(), 0u) << what;
        } else {
            EXPECT_EQ("", op.result.out) << what;
            EXPECT_EQ(0u, op.requests) << what;
        }
        // The administrator sends the identical request, including the channels -1, 64 and 224
        // that the operator is refused.
        RightsRun admin = run_case(root, daemon, "admin", c.request);
        EXPECT_FALSE(admin.refused_logged) << what;
        EXPECT_GT(admin.requests + admin.result.out.size(), 0u) << what;
    }
}

TEST(PlaybackRights, RowsNeedTheirRight)
{
    TestRoot root;
    DbSeed(root).factory_settings();
    user op = make_user(1, "op", kHash, 1);
    // The three rights are switched off while the channel characters stay as they were. The bodies
    // below use channel 0 for playback and search and channel 2 for live view and PTZ, which those
    // characters grant, so the missing right is what refuses them.
    op.remotePlayback = 0;
    op.remoteLiveView = 0;
    op.remoteRetrieve = 0;
    seed_user(root, op);
    DaemonHarness daemon(root);
    // The /4004 row names a session and no channel, so it can be refused by the right alone.
    const CgiRequest cases[] = {
        page_post("/4001", open_body(0)),
        page_post("/4010", live_body(2)),
        page_post("/4000", R"({"channelId":0,"sid":-1,"streamType":0,"time":"a","endTime":"b"})"),
        page_post("/4004", R"({"num":1,"sid":[5]})"),
        text_post("/4024", "2"),
        // PTZ movement wants live view, whatever other rights the account holds.
        page_post("/5000", rights_ptz_body("channelId", 2)),
        page_post("/5006", rights_ptz_body("channelId", 2)),
        page_post("/5007", rights_ptz_body("camId", 2)),
        page_post("/5002", rights_ptz_body("chn", 2)),
        page_post("/5003", rights_ptz_body("chn", 2)),
        page_post("/5009", R"({"chnid":2,"ptzCmd":1})"),
    };
    // All three signs are checked, because an empty page alone could also come from a body that
    // was not understood.
    for (const CgiRequest &c : cases) {
        RightsRun r = run_case(root, daemon, "op", c);
        EXPECT_EQ("", r.result.out) << c.path_info;
        EXPECT_EQ(0u, r.requests) << c.path_info;
        EXPECT_TRUE(r.refused_logged) << c.path_info;
    }
    // Reading pages need only the session.
    EXPECT_EQ(JSON_HEADER "{ \"status\": \"OK\" }", run_case(root, daemon, "op", page_get("/3004")).result.out);
}

} // namespace
