// The camera information pages: protocol and model lists, IPv6 and PoE
// facts, recording days, model type, channel models, motion status, chip
// code and the local display's commands.
#include "camera/camera.h"
#include "camera_fixture.h"
#include "camera_info_records.h"
#include "req_codes.h"

#include <sqlite3.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using CameraFacts = ScriptedPageTest;

ipc_protocol make_protocol(int id, const char *name, int display_model)
{
    ipc_protocol p;
    memset(&p, 0, sizeof p);
    p.id = id;
    snprintf(p.name, sizeof p.name, "%s", name);
    p.protocolFunction = 3;
    p.enable = 1;
    p.display_model = display_model;
    return p;
}

ipc_model make_model(int id, int protocol, const char *name)
{
    ipc_model m;
    memset(&m, 0, sizeof m);
    m.id = id;
    m.protocol = protocol;
    snprintf(m.name, sizeof m.name, "%s", name);
    m.alarm_type = 1;
    return m;
}

TEST_F(CameraFacts, ProtocolsListTheirModelsAndProtocolTwoHidesItsList)
{
    EXPECT_EQ(R"({"protocols":[]})", plain_json(run(page_get("/2008"))));
    db.record("ipc_protocol", 1, make_protocol(1, "ONVIF", 1));
    db.record("ipc_protocol", 2, make_protocol(2, "RTSP", 1));
    db.record("ipc_model", 0, make_model(0, 2, "R-1"));
    db.record("ipc_model", 5, make_model(5, 1, "O-5"));
    db.record("ipc_model", 7, make_model(7, 2, "R-7"));
    EXPECT_EQ(R"({"protocols":[{"id":1,"name":"ONVIF","protocolFunction":3,"enable":1,"display_model":1,)"
              R"("models":[{"id":5,"name":"O-5","alarm_type":1,"default_model":0}]},)"
              R"({"id":2,"name":"RTSP","protocolFunction":3,"enable":1,"display_model":0,)"
              R"("models":[{"id":0,"name":"R-1","alarm_type":1,"default_model":0},)"
              R"({"id":7,"name":"R-7","alarm_type":1,"default_model":0}]}]})",
              plain_json(run(page_get("/2008"))));
    EXPECT_EQ(0, db.read<ipc_protocol>("ipc_protocol", 2)->display_model);
    EXPECT_EQ(1, db.read<ipc_protocol>("ipc_protocol", 1)->display_model);
}

// The list does not depend on the repair of protocol 2: a disk that cannot
// store it, or another request holding the database, leaves the repair for
// the next read, and the list comes at once.
TEST_F(CameraFacts, ProtocolsAnswerTheirListWhenTheRepairCannotBeStored)
{
    db.record("ipc_protocol", 2, make_protocol(2, "RTSP", 1));
    const std::string list = R"({"protocols":[{"id":2,"name":"RTSP","protocolFunction":3,"enable":1,)"
                             R"("display_model":0,"models":[]}]})";
    const std::string waited = root.path("/tmp/waited");
    for (const char *how : {"commit", "lock"}) {
        CgiRequest req = page_get("/2008");
        req.env.emplace_back("NVR_KXDB_BUSY", waited);
        sqlite3 *other = nullptr;
        if (std::string(how) == "commit") {
            req.env.emplace_back("NVR_KXDB_FAULT", "commit");
        } else {
            ASSERT_EQ(SQLITE_OK, sqlite3_open(root.path(KXDB_PATH).c_str(), &other));
            ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        }
        EXPECT_EQ(list, plain_json(run(req))) << how;
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_NE(0, access(waited.c_str(), F_OK)) << how << ": it waited for the write lock";
        EXPECT_EQ(1, db.read<ipc_protocol>("ipc_protocol", 2)->display_model) << how;
    }
    EXPECT_EQ(list, plain_json(run(page_get("/2008"))));
    EXPECT_EQ(0, db.read<ipc_protocol>("ipc_protocol", 2)->display_model);
}

TEST_F(CameraFacts, PlainFactsOfTheRecorder)
{
    struct Case {
        const char *path;
        std::string answer;
    } before[] = {{"/2034", TEXT_HEADER "0"}, {"/2018", TEXT_HEADER "0"}, {"/2016", TEXT_HEADER ""}};
    for (const Case &c : before)
        EXPECT_EQ(c.answer, run(page_get(c.path)).out) << c.path;
    root.write_file("/proc/net/if_inet6", "");
    db.param("max_poe_num", 8);
    db.param("poepsd", "tv9087");
    const Case after[] = {{"/2034", TEXT_HEADER "1"}, {"/2018", TEXT_HEADER "8"}, {"/2016", TEXT_HEADER ""}};
    for (const Case &c : after)
        EXPECT_EQ(c.answer, run(page_get(c.path)).out) << c.path;
}

record_days_req days_request(int stream, int year, int month, int channel)
{
    record_days_req p;
    memset(&p, 0, sizeof p);
    p.streamType = stream;
    p.year = year;
    p.month = month;
    memset(p.channel_mask_text, '0', 64);
    p.channel_mask_text[channel] = '1';
    return p;
}

TEST_F(CameraFacts, RecordDaysAskForTheMonthOfTheTime)
{
    ASSERT_TRUE(daemon.start());
    struct Case {
        const char *body;
        record_days_req sent;
    } cases[] = {
        {R"({"time":"2024-02-10 08:00:00","chnid":63,"streamType":2})", days_request(0, 2024, 2, 63)},
        {R"({"time":"2023-12-31 23:59:59","chnid":0,"streamType":1})", days_request(1, 2023, 12, 0)},
        {R"({"time":"yesterday","chnid":1,"streamType":0})", days_request(0, 1900, 1, 1)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JSON_HEADER "[ 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ]",
                  run(page_post("/2013", c.body)).out)
            << c.body;
    for (const char *body : {R"({"time":"2024-02-10 08:00:00","chnid":64,"streamType":0})",
                             R"({"time":"2024-02-10 08:00:00","streamType":0})",
                             R"({"chnid":1,"streamType":0})", R"({"time":"2024-02-10 08:00:00","chnid":1})", ""})
        EXPECT_EQ("", run(page_post("/2013", body)).out) << body;
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(3u, j.size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(record_bytes(cases[i].sent), j[i].payload) << cases[i].body;
}

// A time holding a NUL is not a time: the page refuses it as a bad body and
// asks the daemon nothing.
TEST_F(CameraFacts, RecordDaysRefuseATimeHoldingANul)
{
    ASSERT_TRUE(daemon.start());
    for (const char *body : {R"({"time":"2024-02-10 08:00:00\u0000x","chnid":1,"streamType":0})",
                             R"({"time":"\u0000","chnid":1,"streamType":0})"})
        EXPECT_EQ("", run(page_post("/2013", body)).out) << body;
    EXPECT_TRUE(journal().empty());
}

TEST_F(CameraFacts, RecordDaysPrintTheDaysOfEveryReplyForm)
{
    const char body[] = R"({"time":"2024-02-10 08:00:00","chnid":1,"streamType":0})";
    std::vector<int32_t> days(33, 0);
    days[1] = 5;
    days[31] = -1;
    const std::string first_and_last =
        JSON_HEADER "[ 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 ]";
    // The daemon's 132 bytes, and the 128 the page reads.
    EXPECT_EQ(first_and_last, run_with(DaemonScript().reply(REQ_GET_RECORD_DAYS, record_bytes(days)),
                                       page_post("/2013", body)).out);
    days.resize(32);
    EXPECT_EQ(first_and_last, run_with(DaemonScript().reply(REQ_GET_RECORD_DAYS, record_bytes(days)),
                                       page_post("/2013", body)).out);
    record_days_str_reply text;
    memset(&text, '0', sizeof text);
    text.day[0] = '1';
    text.day[30] = 'x';
    EXPECT_EQ(first_and_last,
              run_with(DaemonScript().reply_as(REQ_GET_RECORD_DAYS, RECORD_DAYS_STR_REPLY, record_bytes(text)),
                       page_post("/2013", body)).out);
}

TEST_F(CameraFacts, DaemonAnswersBecomeTheirPages)
{
    std::unique_ptr<channels_model_reply> models(new channels_model_reply);
    memset(models.get(), 0, sizeof *models);
    models->channel[0] = {0, "10.0.0.2", "D200", "V1"};
    models->channel[63].chnid = 63;
    memset(models->channel[63].fwversion, 'f', sizeof models->channel[63].fwversion);
    const uint64_t moving = 1ull | (1ull << 63);
    const Bytes chip = {'A', 'B'};   // a short code, without its NUL
    struct Case {
        DaemonScript script;
        CgiRequest request;
        std::string answer;
    } cases[] = {
        {DaemonScript().reply_record(REQ_GET_MOTION_STATUS, moving), page_get("/2028"),
         R"({"Motion":"1)" + std::string(62, '0') + R"(1"})"},
        {DaemonScript().reply(REQ_GET_CHIP_CODE, chip), page_get("/2027"), R"({"chip_code":"AB"})"},
        {DaemonScript().reply_record(REQ_GET_IPC_MODEL_TYPE, int32_t{7}), page_post("/2025", R"({"id":3})"),
         R"({"type":7})"},
    };
    for (Case &c : cases)
        EXPECT_EQ(c.answer, plain_json(run_with(c.script, c.request))) << c.request.path_info;
    EXPECT_EQ(int_bytes<int32_t>(3), sent(daemon.journal(), REQ_GET_IPC_MODEL_TYPE).at(0).payload);

    const std::string out = plain_json(run_with(DaemonScript().reply_record(REQ_GET_CHANNELS_MODEL, *models),
                                                page_get("/2029")));
    EXPECT_EQ(0u, out.find(R"({"IPC":[{"chnid":0,"ipaddr":"10.0.0.2","model":"D200","fwversion":"V1"},)"
                           R"({"chnid":0,"ipaddr":"","model":"","fwversion":""},)"))
        << out.substr(0, 200);
    EXPECT_NE(std::string::npos,
              out.find(R"({"chnid":63,"ipaddr":"","model":"","fwversion":")" + std::string(64, 'f') + R"("}]})"));
}

TEST_F(CameraFacts, CommandsReachTheDisplayProgramAsData)
{
    Bytes reply(16, 0x7f);
    for (char c : std::string("shown"))
        reply.push_back(static_cast<unsigned char>(c));
    const std::string cmd = "switch; rm -rf / " + std::string(100, 'c');
    EXPECT_EQ(R"({"result":"shown"})",
              plain_json(run_with(DaemonScript().reply(REQ_GUI_COMMAND, reply),
                                  page_post("/2026", R"({"cmd":")" + cmd + R"("})"))));
    gui_command_req p;
    memset(&p, 0, sizeof p);
    memcpy(p.cmd, cmd.data(), 99);
    EXPECT_EQ(record_bytes(p), daemon.journal().at(0).payload);
    EXPECT_EQ(R"({"result":"shown"})",
              plain_json(run_with(DaemonScript().reply_as(REQ_GUI_COMMAND, GUI_COMMAND_OTHER_REPLY, reply),
                                  page_post("/2026", R"({"cmd":"x"})"))));
    // A reply that ends before its text is no answer.
    EXPECT_EQ(TEXT_ERROR, run_with(DaemonScript().reply(REQ_GUI_COMMAND, Bytes(15, 'a')),
                                   page_post("/2026", R"({"cmd":"x"})")).out);
    EXPECT_EQ(R"({"result":""})", plain_json(run_with(DaemonScript().reply(REQ_GUI_COMMAND, Bytes(16, 'a')),
                                                      page_post("/2026", R"({"cmd":"x"})"))));
    ASSERT_TRUE(daemon.start());
    for (const char *body : {"", "cmd=x"})
        EXPECT_EQ("", run(page_post("/2026", body)).out);
}

} // namespace
