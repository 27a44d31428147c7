// The serial PTZ port of a channel: the validated write to each listed
// channel with its notification and log entry, and the read of channels 0-15.
#include "ptz_fixture.h"
#include "user_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

using PtzPorts = PageTest;

// Members without the enclosing braces, so that a test can join them to "cnt" and "chnid" or leave
// one of those out. Each value here is accepted; the refusal cases go outside these ranges one
// value at a time.
const char kSettings[] = R"("connectType":1,"baudRate":9600,"dataBits":8,"stopBits":1,"parityType":2,)"
                         R"("protocol":13,"address":7)";

// `channels` goes in as raw JSON, so a caller can pass a bare 7 or an array with strings and null.
// `cnt` is not derived from it, which lets the two disagree.
std::string port_body(const std::string &channels, int cnt, const std::string &settings = kSettings)
{
    return R"({"cnt":)" + std::to_string(cnt) + R"(,"chnid":)" + channels + "," + settings + "}";
}

// Lists the channels in the order they were announced; the payload of each notification is one
// 32-bit channel number.
std::vector<int> notified_channels(const std::vector<JournalEntry> &j)
{
    std::vector<int> chns;
    for (const JournalEntry &e : sent(j, REQ_PTZ_PORT_CHANGED))
        chns.push_back(journal_record<int32_t>(e));
    return chns;
}

TEST_F(PtzPorts, EachListedChannelIsWrittenAnnouncedAndLogged)
{
    ASSERT_TRUE(daemon.start());
    // 70 is no channel and drops out, so three listed elements give two writes, and channel 5
    // after it is still handled.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6051", port_body("[0, 70, 5]", 3))).out);
    std::vector<JournalEntry> j = journal();
    // Each channel's notification is followed by its own log entry before the next channel starts,
    // which puts the log records at indexes 1 and 3.
    ASSERT_EQ((std::vector<std::string>{"1252", "3485:206/904", "1252", "3485:206/904"}), sent_codes(j));
    EXPECT_EQ((std::vector<int>{0, 5}), notified_channels(j));
    // The log counts channels from 1: channel 0 is logged as 1 and channel 5 as 6.
    EXPECT_EQ(1, log_record(j[1].payload).chanNo);
    EXPECT_EQ(6, log_record(j[3].payload).chanNo);
    // The record holds connectType in its last field, although the body sends it first.
    const ptz_port want = {5, 9600, 8, 1, 2, 13, 7, 0, 1};
    EXPECT_EQ(record_bytes(want), record_bytes(db.read<ptz_port>("ptz_port", 5).value()));
    // The settings are shared, but every row keeps its own channel number.
    EXPECT_EQ(0, db.read<ptz_port>("ptz_port", 0).value().chn);
    EXPECT_EQ(9600, db.read<ptz_port>("ptz_port", 0).value().baudRate);
    EXPECT_EQ(0, db.read<ptz_port>("ptz_port", 1).value().baudRate);
}

// "cnt" and the array bound each other; elements that are no channel are skipped.
TEST_F(PtzPorts, ChannelListIsReadUpToCntAndItsLength)
{
    ASSERT_TRUE(daemon.start());
    // A skipped element still uses up part of "cnt": in the third case all five elements are read
    // and 63 alone is taken. A "cnt" of 0 or a "chnid" that is no array is still answered OK.
    const std::vector<std::pair<std::string, std::vector<int>>> cases = {
        {port_body("[1, 2, 3]", 2), {1, 2}},
        {port_body("[4]", 5), {4}},
        {port_body("[-1, \"x\", null, 63, 64]", 5), {63}},
        {port_body("[6]", 0), {}},
        {port_body("7", 1), {}},
    };
    // The journal collects the requests of all cases, so the expectation is their lists joined: 1,
    // 2, 4, 63.
    std::vector<int> want;
    for (const auto &c : cases) {
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6051", c.first)).out) << c.first;
        want.insert(want.end(), c.second.begin(), c.second.end());
    }
    EXPECT_EQ(want, notified_channels(journal()));
}

TEST_F(PtzPorts, InvalidSettingsWriteNothing)
{
    ASSERT_TRUE(daemon.start());
    // The first three bodies lack JSON, "cnt" or "chnid". Each later one breaks a single setting:
    // dataBits fails at 4 and at 9, protocol at 14 where 13 is accepted. The last omits the
    // address, which must not be read as 0.
    const std::vector<std::string> cases = {
        "x",
        R"({"chnid":[1],)" + std::string(kSettings) + "}",
        R"({"cnt":1,)" + std::string(kSettings) + "}",
        port_body("[1]", 1, R"("connectType":2,"baudRate":9600,"dataBits":8,"stopBits":1,"parityType":0,"protocol":0,"address":0)"),
        port_body("[1]", 1, R"("connectType":0,"baudRate":-1,"dataBits":8,"stopBits":1,"parityType":0,"protocol":0,"address":0)"),
        port_body("[1]", 1, R"("connectType":0,"baudRate":9600,"dataBits":4,"stopBits":1,"parityType":0,"protocol":0,"address":0)"),
        port_body("[1]", 1, R"("connectType":0,"baudRate":9600,"dataBits":9,"stopBits":1,"parityType":0,"protocol":0,"address":0)"),
        port_body("[1]", 1, R"("connectType":0,"baudRate":9600,"dataBits":5,"stopBits":-1,"parityType":0,"protocol":0,"address":0)"),
        port_body("[1]", 1, R"("connectType":0,"baudRate":9600,"dataBits":5,"stopBits":1,"parityType":3,"protocol":0,"address":0)"),
        port_body("[1]", 1, R"("connectType":0,"baudRate":9600,"dataBits":5,"stopBits":1,"parityType":0,"protocol":14,"address":0)"),
        port_body("[1]", 1, R"("connectType":0,"baudRate":9600,"dataBits":5,"stopBits":1,"parityType":0,"protocol":0,"address":-1)"),
        port_body("[1]", 1, R"("connectType":0,"baudRate":9600,"dataBits":5,"stopBits":1,"parityType":0,"protocol":0)"),
    };
    const std::string before = db.table_snapshot("ptz_port");
    for (const std::string &body : cases)
        EXPECT_EQ("", run(page_post("/6051", body)).out) << body;
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(before, db.table_snapshot("ptz_port"));
}

TEST_F(PtzPorts, ReadServesChannelsZeroToFifteen)
{
    // No daemon is started here: the read is answered from the database alone.
    db.record("ptz_port", 15, ptz_port{15, 4800, 7, 2, 1, 3, 9, 0, 1});
    EXPECT_EQ(R"({"camId":15,"connectType":1,"baudRate":4800,"dataBits":7,"stopBits":2,"parityType":1,)"
              R"("protocol":3,"address":9})",
              plain_json(run(page_post("/6050", R"({"chnid":15})"))));
    // 16 is the first channel past the range. The request must name its channel "chnid", although
    // the answer calls it "camId". A refused read answers an error object, while a refused write
    // answers nothing.
    for (const char *bad : {R"({"chnid":16})", R"({"chnid":-1})", R"({"camId":1})", "x"})
        EXPECT_EQ(JSON_ERROR, run(page_post("/6050", bad)).out) << bad;
}

} // namespace
