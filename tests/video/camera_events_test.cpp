// A camera's I/O event and volume detection.
#include "kxdb.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "video_records.h"

#include <array>
#include <string>

namespace {

// Fixture for the I/O event pages (/6090 and /6091) and the volume pages (/6092 and /6093). Each
// set is checked from two sides: the row it stores and the messages it leaves in the daemon's
// journal.
class CameraEvents : public PageTest {
protected:
    // Starts the daemon without a script. A test that needs prepared answers has to stop it and
    // start it again.
    void SetUp() override { ASSERT_TRUE(daemon.start()); }
};

// Builds a text of 64 characters with a '1' at each given index. The indexes must be 0 to 63, as
// they are not checked.
std::string channels_of(std::initializer_list<int> ones)
{
    std::string s(64, '0');
    for (int i : ones)
        s[static_cast<size_t>(i)] = '1';
    return s;
}

// Every key valid; `key` is left out, or given `value` when that is not empty.
std::string volume_body(const std::string &key = "", const std::string &value = "")
{
    // Holds the keys of the volume page, which include those of the I/O page, so one body can
    // serve both.
    const std::pair<const char *, const char *> fields[] = {
        {"camId", "7"},  {"enable", "1"},  {"type", "2"},         {"volume", "60"},
        {"duration", "3"}, {"onEvent", "1"}, {"offEvent", "0"},   {"ongoingEvent", "4"},
        {"triActions", "5"}, {"triChannels", "\"0101\""},
    };
    std::string body = "{";
    for (const auto &f : fields) {
        // An empty value means that the key is missing from the body, not that it is an empty
        // text.
        if (f.first == key && value.empty())
            continue;
        // The value goes in as raw JSON, so a text has to bring its own quotes. A size above 1
        // means that something already follows the opening brace, and only then is a comma needed.
        body += (body.size() > 1 ? "," : "") + std::string("\"") + f.first + "\":" +
                (f.first == key ? value : f.second);
    }
    return body + "}";
}

TEST_F(CameraEvents, IoSetStoresTheMaskOfItsChannelsSendsTheCameraItsPartAndLogs)
{
    // Channels 31 and 40 are the awkward ones for the mask: bit 31 is the sign bit of a 32-bit
    // int, and bit 40 does not fit in one at all.
    const std::string chans = channels_of({31, 40});
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6091", R"({"camId":12,"enable":1,"type":3,"triActions":6,)"
                                                       R"("triChannels":")" + chans + "\"}"))
                                    .out);
    const std::optional<cameraio> rec = db.read<cameraio>("cameraio", 12);
    ASSERT_TRUE(rec);
    // Both bits and no others: a sign-extended bit 31 would have set the whole upper half.
    EXPECT_EQ((uint64_t{1} << 31) | (uint64_t{1} << 40), rec->chnMask);
    EXPECT_EQ(12, rec->camId);
    EXPECT_EQ(1, rec->enable);
    EXPECT_EQ(6, rec->triActions);
    EXPECT_EQ(chans, rec->triChannels);

    const std::vector<JournalEntry> j = journal();
    // The camera's message comes first and the log entry second; the lines below rely on that
    // order.
    EXPECT_EQ((std::vector<std::string>{"3214", "3485:204/923"}), sent_codes(j));
    const cameraio_req req = journal_record<cameraio_req>(j.at(0));
    EXPECT_EQ(12, req.camId);
    EXPECT_EQ(1, req.enable);
    EXPECT_EQ(3, req.type);
    // The log counts channels from one, so camera 12 is logged as 13.
    EXPECT_EQ(13, journal_record<op_log_record>(j.at(1)).chanNo);
}

TEST_F(CameraEvents, VolumeSetSendsItsNumbersAndStoresOnlyTheActions)
{
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6093", volume_body())).out);
    const std::optional<volumedetect> rec = db.read<volumedetect>("volumedetect", 7);
    ASSERT_TRUE(rec);
    // In "0101" the characters at index 1 and 3 are set, which gives bits 1 and 3: 2 + 8 = 0xa.
    EXPECT_EQ(uint64_t{0xa}, rec->chnMask);
    EXPECT_EQ(5, rec->triActions);
    const std::vector<JournalEntry> j = journal();
    EXPECT_EQ((std::vector<std::string>{"3216", "3485:204/924"}), sent_codes(j));
    const volumedetect_req req = journal_record<volumedetect_req>(j.at(0));
    // Every number in the body differs enough from its neighbours in the record for most swapped
    // fields to show up.
    EXPECT_EQ((std::array<int32_t, 8>{7, 1, 2, 60, 3, 1, 0, 4}),
              (std::array<int32_t, 8>{req.camId, req.enable, req.type, req.volume, req.duration, req.onEvent,
                                      req.offEvent, req.ongoingEvent}));
    EXPECT_EQ(8, journal_record<op_log_record>(j.at(1)).chanNo);
}

TEST_F(CameraEvents, SetsRefuseAMissingOrOutOfRangeKey)
{
    // An empty value leaves the key out. Rows with io false concern keys that belong to the volume
    // page alone, so /6091 is not tried with them.
    const struct {
        const char *key, *value;
        bool io;   // the I/O event checks the key too
    } refused[] = {
        {"camId", "", true},        {"camId", "-1", true},     {"camId", "64", true},
        {"enable", "", true},       {"enable", "2", true},     {"type", "", true},
        {"type", "-1", true},       {"triActions", "", true},  {"triChannels", "", true},
        {"volume", "-1", false},    {"duration", "-1", false}, {"duration", "", false},
        {"onEvent", "-1", false},   {"offEvent", "-1", false}, {"ongoingEvent", "", false},
    };
    for (const auto &c : refused) {
        EXPECT_EQ("", run(page_post("/6093", volume_body(c.key, c.value))).out) << c.key << "=" << c.value;
        if (c.io) {
            EXPECT_EQ("", run(page_post("/6091", volume_body(c.key, c.value))).out) << c.key << "=" << c.value;
        }
    }
    // A form body instead of JSON is refused in the same way, with no output at all.
    EXPECT_EQ("", run(page_post("/6091", "camId=1")).out);
    // Most of the refused bodies name camera 7, so this is the row a set would have created if it
    // had stored before checking every key.
    EXPECT_FALSE(db.bytes("volumedetect", 7));
    EXPECT_FALSE(db.bytes("cameraio", 7));
    EXPECT_TRUE(journal().empty());
}

// A channel text holding a NUL is refused as a bad body is: the stored
// record stays and neither the camera nor the log hears of it.
TEST_F(CameraEvents, SetsRefuseChannelsHoldingANul)
{
    cameraio io;
    // Cleared first, so that any padding has known bytes; the record is compared as a whole
    // further down.
    memset(&io, 0, sizeof io);
    io.camId = 7;
    io.chnMask = 0x3;
    snprintf(io.triChannels, sizeof io.triChannels, "11");
    db.record("cameraio", 7, io);
    volumedetect vd;
    memset(&vd, 0, sizeof vd);
    vd.camId = 7;
    vd.chnMask = 0x3;
    snprintf(vd.triChannels, sizeof vd.triChannels, "11");
    db.record("volumedetect", 7, vd);
    // The first text has a NUL between two ones and would look like "1" when read as a C string;
    // the second would look empty. The escape reaches the page as written and becomes a NUL only
    // when the JSON is parsed.
    for (const char *value : {R"("1\u00001")", R"("\u0000")"}) {
        EXPECT_EQ("", run(page_post("/6091", volume_body("triChannels", value))).out) << value;
        EXPECT_EQ("", run(page_post("/6093", volume_body("triChannels", value))).out) << value;
    }
    // The old row has to be there byte for byte, not just with the same mask.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&io), sizeof io), db.bytes("cameraio", 7));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&vd), sizeof vd), db.bytes("volumedetect", 7));
    EXPECT_TRUE(journal().empty());
}

TEST_F(CameraEvents, GetsTakeTheChannelAsDecimalText)
{
    cameraio_reply io;
    memset(&io, 0, sizeof io);
    io.camId = 5;
    io.enable = 1;
    io.type = 2;
    io.triActions = 3;
    // Fills the field completely, so the reply has to stop at its 68 bytes.
    memset(io.triChannels, '1', sizeof io.triChannels);   // no terminator
    volumedetect_reply vol;
    memset(&vol, 0, sizeof vol);
    vol.camId = 5;
    vol.volume = 40;
    vol.duration = 2;
    vol.ongoingEvent = 1;
    strcpy(vol.triChannels, "01");
    // The daemon from SetUp has no answers prepared, so it is replaced by one that has.
    daemon.stop();
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_CAMERAIO, io).reply_record(REQ_GET_VOLUMEDETECT, vol)));
    EXPECT_EQ(JSON_HEADER "{ \"camId\": 5, \"enable\": 1, \"type\": 2, \"triActions\": 3, \"triChannels\": \"" +
                  std::string(68, '1') + "\" }",
              run(page_get("/6090", "5")).out);
    // Channel 63, the highest allowed, is asked for, but the scripted answer says 5: the page
    // prints the camera number from the answer, not the one from the request.
    EXPECT_EQ(JSON_HEADER "{ \"camId\": 5, \"enable\": 0, \"type\": 0, \"volume\": 40, \"duration\": 2, "
                          "\"onEvent\": 0, \"offEvent\": 0, \"ongoingEvent\": 1, \"triActions\": 0, "
                          "\"triChannels\": \"01\" }",
              run(page_get("/6092", "63")).out);
    for (const char *path : {"/6090", "/6092"})
        for (const char *text : {"64", "-1", "4294967296"})
            EXPECT_EQ("", run(page_get(path, text)).out) << path << " " << text;
    const std::vector<JournalEntry> j = journal();
    // Only the two valid requests got as far as the daemon.
    EXPECT_EQ((std::vector<int>{REQ_GET_CAMERAIO, REQ_GET_VOLUMEDETECT}), journal_codes(j));
    EXPECT_EQ(5, journal_record<int32_t>(j.at(0)));
    EXPECT_EQ(63, journal_record<int32_t>(j.at(1)));
}

} // namespace
