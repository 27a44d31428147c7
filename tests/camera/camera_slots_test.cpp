// Adding, editing and removing camera slots, their login and transport: the
// stored slot and name, the notifications and the operation-log entries.
#include "camera/camera.h"
#include "camera_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

const int kAdded = REQ_CAMERA_ADDED, kRemoved = REQ_CAMERA_REMOVED, kChanged = REQ_CAMERA_CHANGED,
          kPoe = REQ_CAMERA_OTHER_POE, kLog = REQ_LOG_WRITE;

class CameraSlots : public PageTest {
protected:
    void SetUp() override { ASSERT_TRUE(daemon.start()); }

    camera slot(int id) const
    {
        std::optional<camera> c = db.read<camera>("camera", id);
        EXPECT_TRUE(c);
        return c ? *c : camera{};
    }
    std::string name(int id) const
    {
        std::optional<osd> o = db.read<osd>("osd", id);
        return o ? std::string(o->name) : "absent";
    }
    // A stored RTSP slot with a login, for the edits.
    void seed_rtsp_slot(int id)
    {
        camera c = make_slot(id, "10.9.9.9");
        c.camProtocol = CAMERA_PROTOCOL_RTSP;
        snprintf(c.userName, sizeof c.userName, "old");
        snprintf(c.password, sizeof c.password, "oldpass");
        c.mainRtspPort = 554;
        snprintf(c.mainSourcePath, sizeof c.mainSourcePath, "/main");
        snprintf(c.mainrtspurl, sizeof c.mainrtspurl, "rtsp://old:oldpass@10.9.9.9/main");
        snprintf(c.subrtspurl, sizeof c.subrtspurl, "rtsp://10.9.9.9/sub");
        c.record_stream = 7;
        memset(c.reserved3, 0x5a, sizeof c.reserved3);
        db.record("camera", id, c);
    }
};

TEST_F(CameraSlots, AddStoresTheSlotAndTheNameThenNotifiesAndLogs)
{
    SlotBody b;
    b.protocol = CAMERA_PROTOCOL_RTSP;
    b.extra = R"(,"mac_addr":"00:1A:2B:3C:4D:5E","poechannel":3,"physicalport":2,"enableSubStream":1,)"
              R"("mainRtspPort":554,"mainSourcePath":"/live","subRtspPort":555,"subSourcePath":"/sub",)"
              R"("mainrtspurl":"rtsp://cam:s3cret@10.1.1.5/live","subrtspurl":"rtsp://10.1.1.5/sub","otherPoe":1)";
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2004", b.json())).out);

    camera c = slot(2);
    EXPECT_EQ(2, c.id);
    EXPECT_EQ(1, c.enable);
    EXPECT_STREQ("10.1.1.5", c.ipAddr);
    EXPECT_EQ(8080, c.managePort);
    EXPECT_STREQ("cam", c.userName);
    EXPECT_STREQ("s3cret", c.password);
    EXPECT_EQ(1, c.transmitProtocol);
    EXPECT_EQ(1, c.enableSubStream);
    EXPECT_EQ(1, c.syncTime);
    EXPECT_EQ(4, c.minorid);
    EXPECT_EQ(554, c.mainRtspPort);
    EXPECT_STREQ("/sub", c.subSourcePath);
    EXPECT_STREQ("rtsp://cam:s3cret@10.1.1.5/live", c.mainrtspurl);
    EXPECT_STREQ("00:1A:2B:3C:4D:5E", c.mac_addr);
    EXPECT_EQ(3, c.poechannel);
    EXPECT_EQ(2, c.physicalport);
    EXPECT_STREQ("d.example", c.ddns);
    EXPECT_EQ(443, c.httpsPort);
    EXPECT_EQ("Gate", name(2));

    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{kAdded, kPoe, kLog}), journal_codes(j));
    EXPECT_EQ(int_bytes<int32_t>(2), j[0].payload);
    EXPECT_EQ(record_bytes(std::vector<int32_t>{2, 1}), j[1].payload);
    const op_log_record rec = journal_record<op_log_record>(j[2]);
    EXPECT_EQ(4, rec.mainType);
    EXPECT_EQ(210, rec.subType);
    EXPECT_EQ(901, rec.parameter);
    EXPECT_EQ(3, rec.chanNo);
    const camera_log_detail d = log_detail(rec);
    EXPECT_EQ(901, d.parameter);
    EXPECT_STREQ("10.1.1.5", d.ip);
    EXPECT_EQ(8080, d.port);
    EXPECT_EQ(3, d.channel);
    EXPECT_STREQ("RTSP", d.protocol);
    EXPECT_STREQ("TCP", d.transport);
    EXPECT_EQ(1, d.syncTime);
    EXPECT_EQ(std::string(64, '\0'), std::string(reinterpret_cast<const char *>(d.reserved0), 64));
}

TEST_F(CameraSlots, LogDetailNamesProtocolAndTransport)
{
    struct Case {
        int protocol, transport;
        const char *protocol_name, *transport_name;
    } cases[] = {
        {0, 0, "ONVIF", "UDP"}, {1, 1, "RTSP", "TCP"}, {2, 2, "KXSF", "TCP"},
        {7, 3, "KXSF", "RTSP Over HTTPS"},
    };
    for (const Case &c : cases) {
        SlotBody b;
        b.protocol = c.protocol;
        b.extra = R"(,"transmitProtocol":)" + std::to_string(c.transport);
        ASSERT_EQ(TEXT_HEADER "OK", run(page_post("/2003", b.json())).out);
    }
    std::vector<JournalEntry> logs = sent(journal(), kLog);
    ASSERT_EQ(4u, logs.size());
    for (size_t i = 0; i < logs.size(); ++i) {
        const op_log_record rec = journal_record<op_log_record>(logs[i]);
        EXPECT_EQ(204, rec.subType);
        EXPECT_EQ(903, rec.parameter);
        const camera_log_detail d = log_detail(rec);
        EXPECT_STREQ(cases[i].protocol_name, d.protocol);
        EXPECT_STREQ(cases[i].transport_name, d.transport);
    }
}

TEST_F(CameraSlots, EditKeepsWhatTheBodyMayNotChange)
{
    struct Case {
        const char *what;
        int protocol;
        std::string extra;
        const char *user, *password, *main_url;
        int rtsp_port;
    } cases[] = {
        {"type 1 keeps the login", 1, R"(,"type":1,"mainrtspurl":"rtsp://x/y","mainRtspPort":1)", "old",
         "oldpass", "rtsp://x/y", 1},
        {"an empty password keeps the stored one", 1, R"(,"password":"","mainRtspPort":1)", "cam", "oldpass",
         "", 1},
        {"no RTSP keys for another protocol", 2, R"(,"mainrtspurl":"rtsp://x/y","mainRtspPort":1)", "cam",
         "s3cret", "rtsp://old:oldpass@10.9.9.9/main", 554},
        {"the shown address keeps its login", 1, R"(,"mainrtspurl":"rtsp://old:@10.9.9.9/main")", "cam",
         "s3cret", "rtsp://old:oldpass@10.9.9.9/main", 0},
        {"a new address replaces it", 1, R"(,"mainrtspurl":"rtsp://old:@10.9.9.9/other")", "cam", "s3cret",
         "rtsp://old:@10.9.9.9/other", 0},
    };
    for (const Case &c : cases) {
        seed_rtsp_slot(2);
        SlotBody b;
        b.protocol = c.protocol;
        b.extra = c.extra;
        ASSERT_EQ(TEXT_HEADER "OK", run(page_post("/2003", b.json())).out) << c.what;
        const camera s = slot(2);
        EXPECT_STREQ(c.user, s.userName) << c.what;
        EXPECT_STREQ(c.password, s.password) << c.what;
        EXPECT_STREQ(c.main_url, s.mainrtspurl) << c.what;
        EXPECT_EQ(c.rtsp_port, s.mainRtspPort) << c.what;
        // An RTSP body without the key clears it.
        EXPECT_STREQ(c.protocol == 1 ? "" : "rtsp://10.9.9.9/sub", s.subrtspurl) << c.what;
        EXPECT_EQ(7, s.record_stream) << c.what;
        EXPECT_EQ(0x5a, s.reserved3[63]) << c.what;
        EXPECT_STREQ("", s.mac_addr) << c.what;
    }
    EXPECT_EQ(5u, sent(journal(), kChanged).size());
}

TEST_F(CameraSlots, AddMacAddressAndPoeFlag)
{
    struct Case {
        std::string extra;
        const char *mac;
        int flag;
    } cases[] = {
        {R"j(,"mac_addr":"(null)","otherPoe":2)j", "", 0},
        {R"(,"otherPoe":1)", "", 1},
        {R"(,"mac_addr":"00:11:22:33:44:55:66:77:88:99:AA:BB")", "00:11:22:33:44:55:66:77:88:99:A", 0},
    };
    std::vector<Bytes> flags;
    for (const Case &c : cases) {
        SlotBody b;
        b.extra = c.extra;
        ASSERT_EQ(TEXT_HEADER "OK", run(page_post("/2004", b.json())).out) << c.extra;
        EXPECT_STREQ(c.mac, slot(2).mac_addr) << c.extra;
        flags.push_back(record_bytes(std::vector<int32_t>{2, c.flag}));
    }
    std::vector<Bytes> got;
    for (const JournalEntry &e : sent(journal(), kPoe))
        got.push_back(e.payload);
    EXPECT_EQ(flags, got);
}

TEST_F(CameraSlots, RefusedBodiesChangeNothing)
{
    SlotBody slot64;
    slot64.id = 64;
    SlotBody negative;
    negative.id = -1;
    const std::string no_address = R"({"id":1,"name":"a","enable":1,"camProtocol":0,"managePort":80,)"
                                   R"("transmitProtocol":0})";
    const std::string no_port_proto7 = R"({"id":1,"name":"a","enable":1,"camProtocol":7,"transmitProtocol":0})";
    struct Case {
        const char *path;
        std::string body;
    } cases[] = {
        {"/2004", slot64.json()},
        {"/2003", slot64.json()},
        {"/2004", negative.json()},
        {"/2004", no_address},
        {"/2004", R"({"id":1,"name":"a","enable":2,"camProtocol":7,"transmitProtocol":0})"},
        {"/2004", R"({"id":1,"name":"a","enable":1,"camProtocol":8,"transmitProtocol":0})"},
        {"/2004", R"({"id":1,"name":"a","enable":1,"camProtocol":7,"transmitProtocol":4})"},
        {"/2004", R"({"id":1,"enable":1,"camProtocol":7,"transmitProtocol":0})"},
        {"/2004", R"({"id":1,"name":"a","enable":1,"camProtocol":0,"ipAddr":"","managePort":80,"transmitProtocol":0})"},
        {"/2004", R"({"id":1,"name":"a","enable":1,"camProtocol":0,"ipAddr":"x","managePort":-1,"transmitProtocol":0})"},
        {"/2004", "id=1"},
        {"/2017", R"({"id":64,"userName":"u","password":"p"})"},
        {"/2017", R"({"id":1,"userName":"","password":"p"})"},
        {"/2017", R"({"id":1,"userName":"u","password":""})"},
        {"/2017", R"({"userName":"u","password":"p"})"},
        {"/2031", R"({"transmitProtocol":1,"syncTime":1,"httpsPort":443})"},
        {"/2031", R"({"id":64,"transmitProtocol":1})"},
        {"/2031", "[1]"},
    };
    const camera before = slot(0);
    for (const Case &c : cases)
        EXPECT_EQ("", run(page_post(c.path, c.body)).out) << c.path << " " << c.body;
    EXPECT_TRUE(journal().empty());
    const camera after = slot(0);
    EXPECT_EQ(0, memcmp(&before, &after, sizeof before));
    EXPECT_EQ("CH2", name(1));   // the factory name stays
    EXPECT_FALSE(db.bytes("camera", 64));
    // A protocol that needs no address passes without one.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2004", no_port_proto7)).out);
    EXPECT_EQ(7, slot(1).camProtocol);
}

TEST_F(CameraSlots, RemoveKeepsTheRecordStreamAndTheAreasIdentity)
{
    seed_rtsp_slot(3);
    db.record("osd", 3, make_osd(3, "Gate"));
    privacy_mask m;
    memset(&m, 0, sizeof m);
    m.id = 3;
    for (int i = 0; i < PRIVACY_MASK_AREAS; ++i)
        m.area[i] = {i, 1, 10, 20, 30, 40, 704, 576, 5, {1, 2, 3, 4}};
    db.record("privacy_mask", 3, m);

    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2005", R"({"chnid":3})")).out);
    camera c = slot(3);
    camera want;
    memset(&want, 0, sizeof want);
    want.id = 3;
    want.slot_state = 1;
    want.record_stream = 7;
    EXPECT_EQ(0, memcmp(&want, &c, sizeof want));
    EXPECT_EQ("CAM4", name(3));
    std::optional<privacy_mask> got = db.read<privacy_mask>("privacy_mask", 3);
    ASSERT_TRUE(got);
    for (int i = 0; i < PRIVACY_MASK_AREAS; ++i) {
        const privacy_mask_area &a = got->area[i];
        EXPECT_EQ(i, a.area_id);
        EXPECT_EQ(0, a.enable + a.start_x + a.start_y + a.area_width + a.area_height) << i;
        EXPECT_EQ(704, a.width);
        EXPECT_EQ(576, a.height);
        EXPECT_EQ(5, a.fill_color);
        EXPECT_EQ(4, a.reserved[3]);
    }

    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{kRemoved, kPoe, kLog}), journal_codes(j));
    EXPECT_EQ(int_bytes<int32_t>(3), j[0].payload);
    EXPECT_EQ(record_bytes(std::vector<int32_t>{3, 0}), j[1].payload);
    const op_log_record rec = journal_record<op_log_record>(j[2]);
    EXPECT_EQ(211, rec.subType);
    EXPECT_EQ(902, rec.parameter);
    EXPECT_EQ(4, rec.chanNo);
    EXPECT_EQ(0, rec.size);
}

TEST_F(CameraSlots, RemoveServesChannelsZeroToFifteen)
{
    for (const char *body : {R"({"chnid":16})", R"({"chnid":-1})", "{}", "chnid=1"})
        EXPECT_EQ(JSON_ERROR, run(page_post("/2005", body)).out) << body;
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ("CH16", name(15));   // the factory name stays
}

TEST_F(CameraSlots, LoginAndTransportChangeOnlyTheirFields)
{
    seed_rtsp_slot(9);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/2017", R"({"id":9,"userName":"new","password":"newpass"})")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/2031", R"({"id":9,"transmitProtocol":3,"syncTime":258})")).out);
    camera want = slot(9);
    seed_rtsp_slot(9);
    camera c = slot(9);
    snprintf(c.userName, sizeof c.userName, "new");
    snprintf(c.password, sizeof c.password, "newpass");
    c.transmitProtocol = 3;
    c.syncTime = 258;
    c.httpsPort = 0;
    EXPECT_EQ(0, memcmp(&c, &want, sizeof c));

    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{kChanged, kLog, kChanged, kLog}), journal_codes(j));
    EXPECT_EQ(int_bytes<int32_t>(9), j[2].payload);
    const camera_log_detail d = log_detail(journal_record<op_log_record>(j[3]));
    EXPECT_EQ(903, d.parameter);
    EXPECT_STREQ("RTSP Over HTTPS", d.transport);
    EXPECT_EQ(2, d.syncTime);
    EXPECT_EQ(10, d.channel);
}

using CameraSlotsWithoutRows = BareRootPageTest;

TEST_F(CameraSlotsWithoutRows, MissingRecordsChangeNothing)
{
    ASSERT_TRUE(daemon.start());
    SlotBody b;
    EXPECT_EQ("", run(page_post("/2004", b.json())).out);
    EXPECT_EQ("", run(page_post("/2031", R"({"id":2,"syncTime":1})")).out);
    EXPECT_EQ(JSON_ERROR, run(page_post("/2005", R"({"chnid":2})")).out);
    EXPECT_TRUE(journal().empty());
    for (const char *table : {"camera", "osd", "privacy_mask"})
        for (int id : {0, 2})
            EXPECT_FALSE(db.bytes(table, id)) << table << " " << id;
}

} // namespace
