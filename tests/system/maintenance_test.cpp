// Maintenance settings: retention, automatic restart, address filter, UPnP,
// the one-shot flags, the PoE pages and the camera address batch.
#include "json_owner.h"
#include "kxdb.h"
#include "page_fixture.h"
#include "req_codes.h"

#include <json-c/json.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Retention = PageTest;

// Each of the two values is checked on its own: {3, 2} is refused for the log value alone and {2,
// -2} for the photo value alone. -1 is accepted for the log value.
TEST_F(Retention, AcceptsOnlyTheListedValues)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(JSON_HEADER "{ \"logRetention\": 0, \"photoRetention\": 0 }", run(page_get("/1016")).out);
    struct Case {
        int log, photo;
        bool accepted;
    } cases[] = {
        {2, 12, true}, {-1, 0, true}, {3, 2, false}, {14, 2, false}, {2, -2, false}, {12, 10, true},
    };
    size_t stored = 0;
    for (const Case &c : cases) {
        std::string body = "{\"logRetention\":" + std::to_string(c.log) +
                           ",\"photoRetention\":" + std::to_string(c.photo) + "}";
        EXPECT_EQ(c.accepted ? TEXT_HEADER "OK" : "", run(page_post("/1017", body)).out) << body;
        // The bool adds 0 or 1. Three rows are accepted, so three change notices are expected at
        // the end.
        stored += c.accepted;
    }
    // Both keys are required, and a bare number is no object. None of these bodies may store or
    // send anything.
    for (const char *body : {"{\"logRetention\":2}", "{\"photoRetention\":2}", "2"})
        EXPECT_EQ("", run(page_post("/1017", body)).out) << body;
    // The values of the last accepted row, 12 and 10, untouched by the incomplete bodies sent
    // after it.
    EXPECT_EQ(JSON_HEADER "{ \"logRetention\": 12, \"photoRetention\": 10 }", run(page_get("/1016")).out);
    std::vector<JournalEntry> j = journal();
    // Builds a list of as many equal codes as rows were accepted, so a notice for a refused body
    // would make it too long.
    EXPECT_EQ(std::vector<int>(stored, REQ_AUTO_MAINTENANCE_CHANGED), journal_codes(j));
}

using AutoReboot = PageTest;

TEST_F(AutoReboot, ReplacesTheFiveValuesAndKeepsTheRest)
{
    autoreboot_conf conf;
    memset(&conf, 0, sizeof conf);
    // A fill for the part of the record that the page does not show, compared again after the
    // change.
    memset(conf.reserved, 0x42, sizeof conf.reserved);
    conf.enable = 1;
    conf.wday = 3;
    db.record("autoreboot_conf", 0, conf);
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 1, \"wday\": 3, \"hour\": 0, \"minutes\": 0, \"seconds\": 0 }",
              run(page_get("/1032")).out);
    // Values are stored without range tests; a missing key stores 0.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/1033", "{\"enable\":1,\"hour\":25,\"minutes\":-3,\"seconds\":9}")).out);
    // The body had no wday, so the stored 3 became 0. The hour 25 and the minutes -3 come back
    // exactly as sent.
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 1, \"wday\": 0, \"hour\": 25, \"minutes\": -3, \"seconds\": 9 }",
              run(page_get("/1032")).out);
    std::optional<autoreboot_conf> got = db.read<autoreboot_conf>("autoreboot_conf", 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(0, memcmp(conf.reserved, got->reserved, sizeof conf.reserved));
    // A body that is no JSON gets no answer and no notice: the journal holds one code, that of the
    // accepted change.
    EXPECT_EQ("", run(page_post("/1033", "enable=1")).out);
    EXPECT_EQ((std::vector<int>{REQ_AUTO_REBOOT_CHANGED}), journal_codes(journal()));
}

using AccessFilter = PageTest;

TEST_F(AccessFilter, StoresAtMostAHundredRowsAndReplacesTheList)
{
    ASSERT_TRUE(daemon.start());
    // The answer on a database in which no filter was set: disabled, type 1, empty list.
    EXPECT_EQ(JSON_HEADER "{ \"filterEnable\": 0, \"filterType\": 1, \"filterList\": [ ] }",
              run(page_get("/6300")).out);
    std::string list;
    // 150 rows with types that alternate between 0 and 1. The row with index 99, the last one
    // kept, has type 1 and address 10.0.0.99.
    for (int i = 0; i < 150; ++i)
        list += std::string(i ? "," : "") + "{\"address_type\":" + std::to_string(i % 2) +
                ",\"address\":\"10.0.0." + std::to_string(i) + "\"}";
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6301", "{\"filterEnable\":1,\"filterType\":0,\"filterList\":[" + list + "]}")).out);
    CgiResult r = run(page_get("/6300"));
    JsonPtr page(json_tokener_parse(r.body().c_str()));
    ASSERT_TRUE(page) << r.out;
    json_object *rows = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(page.get(), "filterList", &rows));
    // The 50 rows beyond the limit are dropped without an error: the answer above was still "OK".
    ASSERT_EQ(100u, json_object_array_length(rows));
    EXPECT_STREQ("{ \"address_type\": 1, \"address\": \"10.0.0.99\" }",
                 json_object_to_json_string(json_object_array_get_idx(rows, 99)));
    // The two switches are kept as parameters, not in the rows of the list.
    EXPECT_EQ("1", db.param("access_filter_enable").value_or(""));
    EXPECT_EQ("0", db.param("access_filter_type").value_or(""));

    // 40 characters are more than an address can hold. The page cuts it to the first 31 and
    // accepts it, and type 2 is stored as it is.
    const std::string long_address(40, '9');
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6301", "{\"filterEnable\":0,\"filterType\":1,\"filterList\":["
                                     "{\"address_type\":2,\"address\":\"" + long_address + "\"}]}"))
                  .out);
    // One row only: the new list replaces the hundred rows and is not added to them.
    EXPECT_EQ(JSON_HEADER "{ \"filterEnable\": 0, \"filterType\": 1, \"filterList\": [ { \"address_type\": 2, "
                          "\"address\": \"" + std::string(31, '9') + "\" } ] }",
              run(page_get("/6300")).out);
    EXPECT_EQ("", run(page_post("/6301", "filterEnable=1")).out);
    // One notice for each of the two accepted lists and none for the body that is no JSON.
    EXPECT_EQ(std::vector<int>(2, REQ_ACCESS_FILTER_CHANGED), journal_codes(journal()));
}

using Upnp = PageTest;

TEST_F(Upnp, SendsTheStoredRecordWithTheFourFieldsChanged)
{
    upnp u;
    memset(&u, 0, sizeof u);
    u.enable = 0;
    u.type = 1;
    // This fill and the two status values must arrive at the daemon unchanged, since the whole
    // record is sent and not only the changed fields.
    memset(u.reserved, 0x61, sizeof u.reserved);
    u.external_http_port = 8080;
    u.http_status = 3;
    u.external_rtsp_port = 8554;
    u.rtsp_status = 4;
    db.record("upnp", 0, u);
    port p;
    memset(&p, 0, sizeof p);
    // The page shows these two ports next to the mapping, though they come from another table.
    p.httpPort = 80;
    p.rtspPort = 554;
    db.record("port", 0, p);
    // The daemon records the request but gives no reply and stores nothing. The page answers "OK"
    // all the same, and the stored record can be compared later to show that the page did not
    // write it.
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_SET_UPNP)));
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 0, \"type\": 1, \"external_http_port\": 8080, \"http_status\": 3, "
                          "\"external_rtsp_port\": 8554, \"rtsp_status\": 4, \"http_port\": 80, \"rtsp_port\": 554 }",
              run(page_get("/1030")).out);
    // The body also carries an http_status of 7, which is not one of the four fields. The record
    // sent must keep the stored 3.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/1031", "{\"enable\":1,\"type\":2,\"external_http_port\":9080,"
                                                       "\"external_rtsp_port\":9554,\"http_status\":7}"))
                                    .out);
    EXPECT_EQ("", run(page_post("/1031", "enable")).out);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_SET_UPNP}), journal_codes(j));
    upnp sent = journal_record<upnp>(j[0]);
    // Starts from the seeded record and changes just the four fields, so the memcmp also covers
    // what has to stay.
    upnp want = u;
    want.enable = 1;
    want.type = 2;
    want.external_http_port = 9080;
    want.external_rtsp_port = 9554;
    EXPECT_EQ(0, memcmp(&want, &sent, sizeof want));
    // The page leaves storing to the daemon.
    std::optional<upnp> stored = db.read<upnp>("upnp", 0);
    ASSERT_TRUE(stored);
    EXPECT_EQ(0, memcmp(&u, &*stored, sizeof u));
}

TEST_F(Upnp, DaemonStoresAndShowsTheMapping)
{
    upnp u;
    memset(&u, 0, sizeof u);
    db.record("upnp", 0, u);
    ASSERT_TRUE(daemon.start());
    // Only two of the four fields are given. The type and the RTSP port keep their stored 0.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/1031", "{\"enable\":1,\"external_http_port\":81}")).out);
    daemon.stop();
    // Both status values were seeded as 0 and no page sent them, so the 1 shown here was put there
    // by the daemon.
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 1, \"type\": 0, \"external_http_port\": 81, \"http_status\": 1, "
                          "\"external_rtsp_port\": 0, \"rtsp_status\": 1, \"http_port\": 0, \"rtsp_port\": 0 }",
              run(page_get("/1030")).out);
}

// Two changes of the mapping at once, each of its own port: the daemon
// stores the whole record that each page sends, so a page that read the
// record before the other's change was stored sent the other port back as
// it was (through lighttpd 51 of 60 rounds lost one). Both ports are kept
// in every round; the sanitizer build, whose starts cost several times as
// much, sends fewer rounds.
TEST_F(Upnp, TwoChangesAtOnceKeepBoth)
{
    ASSERT_TRUE(daemon.start());
#if defined(__SANITIZE_ADDRESS__)
    const int rounds = 10;
#else
    const int rounds = 30;
#endif
    // Rounds are counted and not asserted one by one, so a failure tells how often a change was
    // lost.
    int lost = 0;
    for (int round = 0; round < rounds; ++round) {
        // The record is reset in each round, so the ports of an earlier round cannot make this one
        // pass.
        upnp u;
        memset(&u, 0, sizeof u);
        u.external_http_port = 80;
        u.external_rtsp_port = 554;
        db.record("upnp", 0, u);
        // At most 30 rounds give 8100 to 8129 and 8500 to 8529. The two ranges never meet, and
        // each round has values of its own.
        const int http = 8100 + round, rtsp = 8500 + round;
        CgiResult ra, rb;
        // Each thread writes only its own result, and both are joined before the results are read.
        std::thread a([&] { ra = run(page_post("/1031", "{\"external_http_port\":" + std::to_string(http) + "}")); });
        std::thread b([&] { rb = run(page_post("/1031", "{\"external_rtsp_port\":" + std::to_string(rtsp) + "}")); });
        a.join();
        b.join();
        EXPECT_EQ(TEXT_HEADER "OK", ra.out);
        EXPECT_EQ(TEXT_HEADER "OK", rb.out);
        // The daemon takes what was sent in the order sent: once it has
        // stored the later of the two the record stays as it is.
        std::optional<upnp> stored;
        // The pages do not wait for the record to be stored, so it is polled every 10 ms, up to
        // 200 times or about two seconds. The loop ends early when both ports are there.
        for (int i = 0; i < 200; ++i) {
            stored = db.read<upnp>("upnp", 0);
            if (stored && stored->external_http_port == http && stored->external_rtsp_port == rtsp)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(stored);
        // Adds 1 if at least one port is not the one sent in this round.
        lost += stored->external_http_port != http || stored->external_rtsp_port != rtsp;
    }
    EXPECT_EQ(0, lost) << "one of the two changes lost in " << lost << " of " << rounds << " rounds";
}

using Flags = PageTest;

// Both flags are set first, so that each page can be seen to clear its own and leave the other
// alone.
TEST_F(Flags, OneShotFlagsAreCleared)
{
    db.param("kxfs_dbup", 1);
    db.param("permission_update", 1);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_get("/1023")).out);
    EXPECT_EQ("0", db.param("kxfs_dbup").value_or(""));
    EXPECT_EQ("1", db.param("permission_update").value_or(""));
    EXPECT_EQ(TEXT_HEADER "OK", run(page_get("/1024")).out);
    EXPECT_EQ("0", db.param("permission_update").value_or(""));
}

using Poe = PageTest;

TEST_F(Poe, PasswordChangeAnswersTheDaemonsResult)
{
    ASSERT_TRUE(daemon.start());
    // The answer is the number from the daemon's reply as text: 0 from the standard daemon, -7
    // from the script below.
    EXPECT_EQ(TEXT_HEADER "0", run(page_get("/6075")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_get("/6076")).out);
    EXPECT_EQ((std::vector<int>{REQ_CHANGE_POE_PASSWORD, REQ_POE_NOTICE}), journal_codes(journal()));

    int32_t result = -7;
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_CHANGE_POE_PASSWORD, result)));
    EXPECT_EQ(TEXT_HEADER "-7", run(page_get("/6075")).out);
    daemon.stop();
    // Less than a whole result is no answer.
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_CHANGE_POE_PASSWORD, Bytes{1, 2})));
    EXPECT_EQ(JSON_ERROR, run(page_get("/6075")).out);
}

// Fills each camera slot with the address "old", so that a slot the batch did not write can be
// told from one that it did.
class CameraBatch : public PageTest {
protected:
    void SetUp() override
    {
        camera c;
        memset(&c, 0, sizeof c);
        // A fill outside the address, used to check that the batch changes the address and keeps
        // the rest of the row.
        memset(c.reserved3, 0x11, sizeof c.reserved3);
        for (int i = 0; i < CAMERA_SLOTS; ++i) {
            c.id = i;
            snprintf(c.ipAddr, sizeof c.ipAddr, "old");
            db.record("camera", i, c);
        }
    }

    // Returns the address of each slot from 0 on, or "absent" where no row is stored, so a removed
    // row does not look like an unchanged one.
    std::vector<std::string> addresses(int slots) const
    {
        std::vector<std::string> v;
        for (int i = 0; i < slots; ++i) {
            std::optional<camera> c = db.read<camera>("camera", i);
            v.push_back(c ? c->ipAddr : "absent");
        }
        return v;
    }
};

TEST_F(CameraBatch, LastOctetWrapsWithinTheNetwork)
{
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/ipc", "{\"startip\":\"192.168.1.250\",\"chnNum\":10,\"chnFre\":1}")).out);
    std::vector<std::string> want;
    // 250 plus 5 is 255 and the next one is 0: the last number wraps while 192.168.1 stays as it
    // is.
    for (int o : {250, 251, 252, 253, 254, 255, 0, 1, 2, 3})
        want.push_back("192.168.1." + std::to_string(o));
    // Ten addresses fill the slots 0 to 9, so slot 10 must be untouched.
    want.push_back("old");
    EXPECT_EQ(want, addresses(11));
    std::optional<camera> c = db.read<camera>("camera", 9);
    EXPECT_EQ(9, c->id);
    EXPECT_EQ(0x11, c->reserved3[0]);
}

TEST_F(CameraBatch, EachAddressGoesToConsecutiveSlotsUpToMaxCameras)
{
    // With chnFre 2 each address fills two slots: four addresses cover the slots 0 to 7, and slot
    // 8 keeps its old value.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/ipc", "{\"startip\":\"10.0.0.1\",\"chnNum\":4,\"chnFre\":2}")).out);
    EXPECT_EQ((std::vector<std::string>{"10.0.0.1", "10.0.0.1", "10.0.0.2", "10.0.0.2", "10.0.0.3", "10.0.0.3",
                                        "10.0.0.4", "10.0.0.4", "old"}),
              addresses(9));

    // The limit of 16 ends the batch long before the requested count, whose product with 3 would
    // not fit in 32 bits. Slots 0 to 14 take the addresses 1 to 5, three each, and slot 15 is the
    // first and last to get 10.0.1.6.
    db.param("max_cameras", 16);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/ipc", "{\"startip\":\"10.0.1.1\",\"chnNum\":2000000000,\"chnFre\":3}")).out);
    std::vector<std::string> got = addresses(17);
    EXPECT_EQ("10.0.1.6", got[15]);
    EXPECT_EQ("old", got[16]);

    db.param("max_cameras", 1000);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/ipc", "{\"startip\":\"10.0.2.1\",\"chnNum\":100,\"chnFre\":1}")).out);
    EXPECT_EQ("10.0.2.64", addresses(64)[63]);
    EXPECT_FALSE(db.bytes("camera", 64));
}

TEST_F(CameraBatch, RefusesAStartThatIsNoIpv4Address)
{
    // Too few or too many parts, a number above 255, IPv6, a trailing space and letters: the text
    // must be exactly one dotted address.
    for (const char *start : {"", "192.168.1", "192.168.1.256", "fe80::1", "10.0.0.1 ", "a.b.c.d", "1.2.3.4.5"}) {
        std::string body = std::string("{\"startip\":\"") + start + "\",\"chnNum\":2,\"chnFre\":1}";
        EXPECT_EQ("", run(page_post("/ipc", body)).out) << start;
    }
    EXPECT_EQ("", run(page_post("/ipc", "startip=10.0.0.1")).out);
    // No slot per address writes nothing.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/ipc", "{\"startip\":\"10.0.0.1\",\"chnNum\":3,\"chnFre\":0}")).out);
    // The first slots still hold the seeded value, after the refused starts as well as after the
    // batch with chnFre 0.
    EXPECT_EQ(std::vector<std::string>(3, "old"), addresses(3));
}

} // namespace
