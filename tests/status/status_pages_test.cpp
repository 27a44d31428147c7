// The status pages through webcgi and the daemon substitute: interfaces,
// cameras, events and alarms, disk totals, analytics support, disk groups
// and online users.
#include "status_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using StatusPages = PageTest;

// The width is the only stream value that differs between channels. Callers pass 1000 plus the
// channel, so the printed width tells which record filled which entry: channel 3 must show 1003.
camera_status_reply camera_live(int chn, int width)
{
    camera_status_reply r = cleared<camera_status_reply>();
    // The fifth value is printed as "connection" and the seventh as "connectStatus", 2 here and 3
    // for the sub stream. The sixth, 99, has no place in the expected JSON, so a page that printed
    // it would fail the comparison.
    r.main = {width, 720, 25, 2048, 1, 99, 2};
    r.sub = {640, 360, 15, 512, 1, 99, 3};
    r.recordOn = 1;
    r.alarmOn = 0;
    r.chn = chn;
    return r;
}

// What a stream prints when no record matched its channel: strings of dashes instead of numbers,
// and no "connectStatus" member at all.
const char kUnknownStream[] = R"({"res":"--","framerate":"--","bitrate":"--","connection":"--"})";

// The list always has one entry per configured channel, and the daemon's records only fill in live
// values. Matching goes forward only: once the record for 3 is taken, a later one for 1 is ignored
// and channel 1 keeps its dashes.
TEST_F(StatusPages, CameraStatusListsEveryChannelAndMergesTheRecordsInOrder)
{
    // This parameter sets the length of the list, so four entries are expected even when the
    // daemon reports one or two usable channels.
    db.param("max_cameras", 4);
    for (int c = 0; c < 4; ++c) {
        // Channel 2 is the odd one: disabled and without an address. The page must still list it,
        // with "enable" 0 and dashes for the address.
        db.record("camera", c, stored_camera_row(c, c == 2 ? "" : "10.0.0." + std::to_string(c), c != 2));
        db.record("osd", c, osd_row(c, "cam" + std::to_string(c)));
    }
    struct Case {
        const char *what;
        std::vector<int> reported;   // channels of the reply's records, in order
        std::vector<int> matched;    // channels that show live values
    } cases[] = {
        {"records for 1 and 3", {1, 3}, {1, 3}},
        {"records 3 then 1: 1 comes out of order", {3, 1}, {3}},
        {"a channel beyond the list", {1, 9}, {1}},
    };
    // Each case needs its own reply, so the daemon is started with a new script and stopped again
    // before the next round.
    for (const Case &c : cases) {
        std::vector<camera_status_reply> records;
        for (int chn : c.reported)
            records.push_back(camera_live(chn, 1000 + chn));
        ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_CAMERA_STATUS, record_bytes(records))));
        JsonPtr page = reply_object(run(page_get("/8002")));
        daemon.stop();
        json_object *list = at(page.get(), "IPC");
        ASSERT_EQ(4u, length_of(list)) << c.what;
        for (int chn = 0; chn < 4; ++chn) {
            const bool live = std::find(c.matched.begin(), c.matched.end(), chn) != c.matched.end();
            // This half comes from the database and is the same with or without a live record. For
            // channel 2 it gives id 2, name cam2, enable 0 and an address of two dashes.
            const std::string head = "{\"id\":" + std::to_string(chn) + ",\"name\":\"cam" + std::to_string(chn) +
                                     "\",\"enable\":" + (chn == 2 ? "0" : "1") + ",\"ipAddr\":\"" +
                                     (chn == 2 ? "--" : "10.0.0." + std::to_string(chn)) + "\",";
            const std::string w = std::to_string(1000 + chn);
            // This half depends on the match: numbers from camera_live for a live channel, dashes
            // otherwise. Comparing the joined text also fixes the order of the members, which a
            // lookup by key would not.
            const std::string tail =
                live ? "\"recordOn\":1,\"alarmOn\":0,\"main\":{\"res\":{\"width\":" + w +
                           ",\"height\":720},\"framerate\":25,\"bitrate\":2048,\"connection\":1,"
                           "\"connectStatus\":2},\"sub\":{\"res\":{\"width\":640,\"height\":360},"
                           "\"framerate\":15,\"bitrate\":512,\"connection\":1,\"connectStatus\":3}}"
                     : std::string("\"recordOn\":\"--\",\"alarmOn\":\"--\",\"main\":") + kUnknownStream +
                           ",\"sub\":" + kUnknownStream + "}";
            EXPECT_EQ(head + tail, text_of(nth(list, static_cast<size_t>(chn)))) << c.what << " channel " << chn;
        }
    }
}

// Every 64-bit mask of the record with bits 40 and 63 set.
event_status_reply high_channel_events()
{
    event_status_reply r = cleared<event_status_reply>();
    // The ull suffix is needed, since shifting a plain int by 40 or 63 is undefined. Bit 40 is
    // lost if a mask is cut to 32 bits, and bit 63 is the highest one, where a signed shift could
    // go wrong.
    const uint64_t bits = (1ull << 40) | (1ull << 63);
    // The masks are reached through their addresses so that one loop fills them. A mask left out
    // of this list stays 0, and the expectation of 1 for its member then fails.
    for (uint64_t *m : {&r.videoLoss, &r.motion, &r.entrance, &r.exiting, &r.advancedMotion, &r.tampering,
                        &r.lineCrossing, &r.loitering, &r.humanDetection, &r.objectleftremove})
        *m = bits;
    // Inputs and outputs keep a separate pair of masks per index, each again with one bit per
    // channel.
    for (int k = 0; k < STATUS_CAMERA_INPUTS; ++k)
        r.cameraInState[k] = r.cameraInType[k] = bits;
    for (int k = 0; k < STATUS_CAMERA_OUTPUTS; ++k)
        r.cameraOutState[k] = r.cameraOutType[k] = bits;
    // Only channel 40 has counts, so channel 63 must print 0 for both although its bits are set.
    r.counters[40] = {5, 6};
    // These two masks hold one bit per input or output of the recorder, not per camera. Bit 15
    // belongs to the last of 16 inputs and bit 1 to the second output.
    r.alarmInState = 1u << 15;
    r.alarmOutState = 1u << 1;
    return r;
}

TEST_F(StatusPages, EventStatusTakesEachChannelsBitOfEveryMask)
{
    // All 64 channels are needed for bit 63 to have an entry in the list.
    db.param("max_cameras", 64);
    db.record("camera", 40, stored_camera_row(40, "10.0.0.40"));
    // Only channel 40 gets a stored name. The others fall back to "CH" and the channel plus one,
    // so 63 prints CH64.
    db.record("osd", 40, osd_row(40, "gate"));
    alarm_chn_in_event_name in = cleared<alarm_chn_in_event_name>();
    in.chn = 40;
    in.index = 2;
    snprintf(in.name, sizeof in.name, "door");
    // The row key is the input's index times 64 plus the channel: input 2 of channel 40 is row
    // 168. The record repeats both numbers in its own fields.
    db.record("alarm_chnIn_event_name", 2 * 64 + 40, in);
    alarm_chn_out_event_name out = cleared<alarm_chn_out_event_name>();
    out.chn = 40;
    out.index = 1;
    out.delayTime = 9;
    snprintf(out.name, sizeof out.name, "siren");
    // Same key rule for outputs: index 1 of channel 40 is row 104.
    db.record("alarm_chnOut_event_name", 64 + 40, out);
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_EVENT_STATUS, high_channel_events())));
    JsonPtr page = reply_object(run(page_get("/8003")));
    json_object *cameras = at(page.get(), "cameras");
    ASSERT_EQ(64u, length_of(cameras));
    // Builds the whole text of one camera entry. The single `bit` stands for every mask of the
    // channel, since high_channel_events sets them all alike; "ioOn" is 1 in each of the three
    // entries compared, even where the bits are clear.
    auto expected = [](int c, const std::string &name, const std::string &address, int bit, int count_in, int count_out,
                       const std::string &in2, const std::string &out1, int delay1) {
        const std::string b = std::to_string(bit);
        std::string s = "{\"id\":" + std::to_string(c) + ",\"name\":\"" + name + "\",\"ipAddr\":\"" + address +
                        "\",\"videolossOn\":" + b + ",\"motionOn\":" + b + ",\"ioOn\":1";
        for (const char *k : {"entrance", "exiting", "advancedMotion", "tampering", "lineCrossing", "loitering",
                              "humanDetection", "objectleftremove"})
            s += std::string(",\"") + k + "\":" + b;
        s += ",\"in\":" + std::to_string(count_in) + ",\"out\":" + std::to_string(count_out);
        // Inputs and outputs are interleaved by index, not printed as two groups: input 0, output
        // 0, input 1, output 1, then inputs 2 and 3 alone. Names and the delay appear only at the
        // index whose row was stored.
        for (int k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k);
            s += ",\"AlarmInName" + n + "\":\"" + (k == 2 ? in2 : "") + "\",\"AlarmInType" + n + "\":" + b +
                 ",\"AlarmInState" + n + "\":" + b;
            if (k < 2)
                s += ",\"AlarmOutName" + n + "\":\"" + (k == 1 ? out1 : "") + "\",\"AlarmOutDelay" + n +
                     "\":" + std::to_string(k == 1 ? delay1 : 0) + ",\"AlarmOutType" + n + "\":" + b +
                     ",\"AlarmOutState" + n + "\":" + b;
        }
        return s + "}";
    };
    EXPECT_EQ(expected(40, "gate", "10.0.0.40", 1, 5, 6, "door", "siren", 9), text_of(nth(cameras, 40)));
    // Bit 63, the last channel; its neighbour has none; a channel without
    // an address shows it empty here.
    EXPECT_EQ(expected(63, "CH64", "", 1, 0, 0, "", "", 0), text_of(nth(cameras, 63)));
    // Channel 39 lies just below bit 40, so a shift that is off by one would print ones here.
    EXPECT_EQ(expected(39, "CH40", "", 0, 0, 0, "", "", 0), text_of(nth(cameras, 39)));
}

TEST_F(StatusPages, EventStatusListsTheRecordersInputsAndOutputsUpToTheirCounts)
{
    alarm_in input = cleared<alarm_in>();
    // The id is the highest of the 16 inputs. Its state is not in this row; the page takes it from
    // bit 15 of the daemon's mask.
    input.id = 15;
    input.type = 1;
    snprintf(input.name, sizeof input.name, "in15");
    db.record("alarm_in", 15, input);
    alarm_out output = cleared<alarm_out>();
    output.id = 1;
    output.type = 1;
    output.durationTime = 30;
    snprintf(output.name, sizeof output.name, "out1");
    db.record("alarm_out", 1, output);
    // The parameters can only shorten the lists: 16 inputs and 4 outputs are both the default and
    // the ceiling. So 20 inputs become 16 and 9 outputs become 4, while 3 and 2 are taken as they
    // are.
    struct Case {
        const char *alarm_in, *alarm_out;   // nullptr: the parameter is absent
        size_t inputs, outputs;
    } cases[] = {
        {nullptr, nullptr, 16, 4},
        {"20", "2", 16, 2},
        {"3", "9", 3, 4},
    };
    for (const Case &c : cases) {
        // The case without parameters has to run first, because values stored by one case stay in
        // the database for the following ones.
        if (c.alarm_in) {
            db.param("alarm_in", c.alarm_in);
            db.param("alarm_out", c.alarm_out);
        }
        ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_EVENT_STATUS, high_channel_events())));
        JsonPtr page = reply_object(run(page_get("/8003")));
        daemon.stop();
        json_object *ins = at(page.get(), "alarmIn"), *outs = at(page.get(), "alarmOut");
        EXPECT_EQ(c.inputs, length_of(ins)) << (c.alarm_in ? c.alarm_in : "absent");
        EXPECT_EQ(c.outputs, length_of(outs)) << (c.alarm_out ? c.alarm_out : "absent");
        // Input 0 has no row and its bit is clear, yet it is listed with an empty name and zeros
        // rather than skipped.
        EXPECT_EQ(R"({"id":0,"name":"","type":0,"state":0})", text_of(nth(ins, 0)));
        // With a count of 3 the list ends before index 15, so this entry can be checked only in
        // the cases with all 16.
        if (c.inputs == 16) {
            EXPECT_EQ(R"({"id":15,"name":"in15","type":1,"state":1})", text_of(nth(ins, 15)));
        }
        // Output 1 exists in each case, the smallest output count being 2. Its state comes from
        // bit 1 of the daemon's mask, the rest from the row.
        EXPECT_EQ(R"({"id":1,"name":"out1","type":1,"duration":30,"state":1})", text_of(nth(outs, 1)));
    }
}

TEST_F(StatusPages, InterfacesAndTheirTrafficPrintEveryRecordThatCame)
{
    netif_status_reply s = cleared<netif_status_reply>();
    snprintf(s.ifname, sizeof s.ifname, "eth0");
    s.id = 0;
    s.state = 1;
    s.speedMode = 1000;
    s.duplex = 1;
    s.enable = 1;
    s.dhcpEnable = 0;
    snprintf(s.ipAddr, sizeof s.ipAddr, "192.168.1.10");
    snprintf(s.MAC, sizeof s.MAC, "00:1C:27:00:00:01");
    snprintf(s.primaryDNS, sizeof s.primaryDNS, "8.8.8.8");
    snprintf(s.secondDNS, sizeof s.secondDNS, "8.8.4.4");
    snprintf(s.gateway, sizeof s.gateway, "192.168.1.1");
    snprintf(s.netmask, sizeof s.netmask, "255.255.255.0");
    s.mtu = 1500;
    s.ip6mode = 2;
    snprintf(s.ip6address, sizeof s.ip6address, "2001:db8::10");
    s.ip6prefix = 64;
    snprintf(s.ip6gateway, sizeof s.ip6gateway, "2001:db8::1");
    // A copy of the first record, so only the name and the id differ between the two.
    netif_status_reply second = s;
    memset(second.ifname, 'x', sizeof second.ifname);   // no NUL in the field
    second.id = 1;
    netif_speed_reply a = cleared<netif_speed_reply>(), b = cleared<netif_speed_reply>();
    snprintf(a.ifname, sizeof a.ifname, "eth0");
    a.RxSpeed = 2048;
    a.TxSpeed = 512;
    snprintf(b.ifname, sizeof b.ifname, "eth1");
    b.id = 1;
    // One script answers both pages below, which lets the journal show one request for each.
    ASSERT_TRUE(daemon.start(DaemonScript()
                                 .reply(REQ_GET_NETIF_STATUS, record_bytes(std::vector<netif_status_reply>{s, second}))
                                 .reply(REQ_GET_NETIF_SPEED, record_bytes(std::vector<netif_speed_reply>{a, b}))));
    JsonPtr status = reply_object(run(page_get("/8000")));
    // The text after the name is kept apart because the comparison below puts the name in front of
    // it.
    const std::string fields = R"("id":0,"state":1,"speedMode":1000,"duplex":1,"enable":1,"dhcpEnable":0,)"
                               R"("ipAddr":"192.168.1.10","MAC":"00:1C:27:00:00:01","primaryDNS":"8.8.8.8",)"
                               R"("secondDNS":"8.8.4.4","gateway":"192.168.1.1","netmask":"255.255.255.0",)"
                               R"("mtu":1500,"ip6mode":2,"ip6address":"2001:db8::10","ip6prefix":64,)"
                               R"("ip6gateway":"2001:db8::1"})";
    json_object *list = at(status.get(), "netif");
    ASSERT_EQ(2u, length_of(list));
    EXPECT_EQ("{\"ifname\":\"eth0\"," + fields, text_of(nth(list, 0)));
    // Twelve characters fill the whole field. The page has to stop at the field's size, or it
    // would run on into the members that follow.
    EXPECT_EQ("\"xxxxxxxxxxxx\"", text_of(at(nth(list, 1), "ifname")));
    // The traffic page prints the id before the name, the reverse of the status page. The second
    // interface has no speeds set and still shows zeros.
    EXPECT_EQ(R"({"netif":[{"id":0,"ifname":"eth0","RxSpeed":2048,"TxSpeed":512},)"
              R"({"id":1,"ifname":"eth1","RxSpeed":0,"TxSpeed":0}]})",
              text_of(reply_object(run(page_get("/8001"))).get()));
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(2u, j.size());
    EXPECT_EQ(REQ_GET_NETIF_STATUS, j[0].code);
    // The status request is a bare code without a payload.
    EXPECT_EQ(0u, j[0].size);
}

TEST_F(StatusPages, AnalyticsSupportAndTypeAreOneCharacterPerChannel)
{
    vca_support_all_reply r = cleared<vca_support_all_reply>();
    // Support prints as 1 only for the value 1, so the 2 of channel 1 becomes 0. Type keeps 1 and
    // 2, but the 3 of channel 2 becomes 0.
    const struct {
        int channel, support, type;
    } rows[] = {{0, 1, 1}, {1, 2, 2}, {2, 1, 3}, {63, 1, 2}};
    for (const auto &row : rows) {
        r.channels[row.channel].support = row.support;
        r.channels[row.channel].type = row.type;
    }
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_VCA_SUPPORT_ALL, r)));
    // Three leading characters, 60 zeros and the one for channel 63 make 64, one per channel.
    // Channels without a row print 0 in both strings.
    const std::string zeros(60, '0');
    EXPECT_EQ("{\"support\":\"101" + zeros + "1\",\"type\":\"120" + zeros + "2\"}",
              text_of(reply_object(run(page_get("/8009"))).get()));
}

TEST_F(StatusPages, SingleRecordPagesTakeAShortPayloadForNoReply)
{
    const struct {
        const char *path;
        int code;
        size_t record;
    } cases[] = {
        {"/8003", REQ_GET_EVENT_STATUS, sizeof(event_status_reply)},
        {"/8008", REQ_GET_DISK_SUMMARY, sizeof(disk_summary_reply)},
        {"/8009", REQ_GET_VCA_SUPPORT_ALL, sizeof(vca_support_all_reply)},
    };
    for (const auto &c : cases) {
        // One byte less than the record, and filled with ones rather than zeros, so a page that
        // read it anyway would print visible numbers instead of the error.
        ASSERT_TRUE(daemon.start(DaemonScript().reply(c.code, Bytes(c.record - 1, 0x01))));
        EXPECT_EQ(JSON_ERROR, run(page_get(c.path)).out) << c.path;
        daemon.stop();
    }
    // The counterpart to the loop: a payload of the full size is accepted. The three values
    // differ, so swapped members would show.
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_DISK_SUMMARY, disk_summary_reply{1000, 600, 400})));
    // This compares the raw output, header and spacing included, where most tests here compare
    // JSON parsed and printed again.
    EXPECT_EQ(JSON_HEADER "{ \"total\": 1000, \"free\": 600, \"used\": 400 }", run(page_get("/8008")).out);
}

TEST_F(StatusPages, OnlineUsersAreAListOfEveryRecord)
{
    online_user_reply a = cleared<online_user_reply>(), b = cleared<online_user_reply>();
    snprintf(a.userName, sizeof a.userName, "admin");
    snprintf(a.ipaddr, sizeof a.ipaddr, "192.168.1.20");
    snprintf(a.loginTime, sizeof a.loginTime, "2024-03-07 09:05:03");
    snprintf(b.userName, sizeof b.userName, "op");
    b.userLevel = 2;
    snprintf(b.ipaddr, sizeof b.ipaddr, "10.0.0.7");
    memset(b.loginTime, '9', sizeof b.loginTime);   // no NUL in the field
    ASSERT_TRUE(daemon.start(
        DaemonScript().reply(REQ_GET_ONLINE_USERS, record_bytes(std::vector<online_user_reply>{a, b}))));
    // The page is a bare array, not an object around a list. The first user's level was never set
    // and prints as 0; the second's login time must end after the 20 characters of its field.
    EXPECT_EQ(R"([{"userName":"admin","userLevel":0,"ipaddr":"192.168.1.20","loginTime":"2024-03-07 09:05:03"},)"
              R"({"userName":"op","userLevel":2,"ipaddr":"10.0.0.7","loginTime":")" +
                  std::string(20, '9') + "\"}]",
              text_of(reply_object(run(page_get("/8011"))).get()));
}

TEST_F(StatusPages, DiskGroupsComeFromTheDatabaseAlone)
{
    // A disk's place in the list is its port minus one, and its value is the group plus one, or 0
    // when disabled. Port 1 in group 0 gives 1, disabled port 2 gives 0 despite group 3, and port
    // 3 in group 2 gives 3.
    const struct {
        int port, enable, group;
    } rows[] = {{1, 1, 0}, {2, 0, 3}, {3, 1, 2}};
    for (const auto &r : rows) {
        disk d = cleared<disk>();
        d.port = r.port;
        d.enable = r.enable;
        d.group = r.group;
        db.record("disk", r.port, d);
    }
    group g = cleared<group>();
    snprintf(g.channels, sizeof g.channels, "1100");
    db.record("group", 0, g);
    db.param("group_mode", 1);
    // The page needs no answer from the daemon. It runs so that its journal can prove that nothing
    // was sent.
    ASSERT_TRUE(daemon.start());
    JsonPtr page = reply_object(run(page_get("/8010")));
    std::string disks = "[1,0,3";
    // Ports without a row print 0 up to the full 36 entries.
    for (int i = 3; i < 36; ++i)
        disks += ",0";
    EXPECT_EQ(disks + "]", text_of(at(page.get(), "disk")));
    // Only group 0 is stored, but the list has an entry for each of the 16 groups.
    EXPECT_EQ(16u, length_of(at(page.get(), "channel")));
    EXPECT_EQ("\"1100\"", text_of(nth(at(page.get(), "channel"), 0)));
    EXPECT_EQ("32", text_of(at(page.get(), "max_chan")));
    EXPECT_EQ("1", text_of(at(page.get(), "group_enable")));
    EXPECT_TRUE(journal().empty());
}

TEST_F(StatusPages, NoopPageAnswersNothingAndSendsNothing)
{
    // A running daemon is needed here too, since the empty journal is half of what is tested. The
    // output lacks even a header.
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ("", run(page_get("/8004")).out);
    EXPECT_TRUE(journal().empty());
}

} // namespace
