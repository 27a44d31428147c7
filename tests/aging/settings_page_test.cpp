// The commissioning switches: SSH, automatic login, the record mode of all
// channels, the start-up wizard and one camera slot.
#include "aging/aging.h"
#include "kxdb.h"
#include "page_fixture.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

// Posts JSON bodies to the pages /3300 to /3304 and checks the answer, the stored rows and the
// journal of notices. Rows are seeded with non-zero fill and compared as whole structs, so a
// change to a field the request does not own shows up. Refused requests must answer with nothing
// and leave the table snapshots equal. stored_slot serves as both the seeded camera row and the
// base of the expected one.
camera stored_slot(int id)
{
    camera c;
    // The fill also fixes the padding bytes and the text behind each terminator, which the memcmp
    // over the struct includes.
    memset(&c, 0x44, sizeof c);
    c.id = id;
    c.enable = 1;
    snprintf(c.userName, sizeof c.userName, "old-user");
    snprintf(c.password, sizeof c.password, "old-secret");
    snprintf(c.ipAddr, sizeof c.ipAddr, "10.1.1.1");
    c.managePort = 8000;
    c.camProtocol = 5;
    return c;
}

// Parameters are not in this snapshot, so the Params test reads them one by one.
std::string tables(const DbSeed &db)
{
    std::string s;
    for (const char *table : {"port", "record", "camera"})
        s += db.table_snapshot(table);
    return s;
}

using SshSwitch = PageTest;

TEST_F(SshSwitch, StoresTheSwitchThenAppliesTheService)
{
    port p;
    memset(&p, 0x21, sizeof p);
    p.enableSsh = 0;
    db.record("port", 0, p);
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/3300", R"({"sshEnable":1})")).out);
    port want = p;
    want.enableSsh = 1;
    std::optional<port> got = db.read<port>("port", 0);
    ASSERT_TRUE(got);
    EXPECT_EQ(0, memcmp(&want, &*got, sizeof want));
    // Taken after the accepted request, so the refusals below are measured against the switch
    // already on.
    const std::string before = tables(db);
    // The service knows on and off only.
    for (const char *body : {R"({"sshEnable":5})", R"({"sshEnable":-1})", "sshEnable=1"})
        EXPECT_EQ("", run(page_post("/3300", body)).out) << body;
    EXPECT_EQ(before, tables(db));
    // Read after all four requests: the single entry shows that the three refused bodies sent
    // nothing.
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_APPLY_SERVICE}), journal_codes(j));
    EXPECT_EQ(std::string("more") + std::string(28, '\0'),
              std::string(j[0].payload.begin(), j[0].payload.end()));
}

using Params = PageTest;

// An absent key stores 0, numbers are not limited to 0 and 1, and a quoted number is taken too.
// The order of the cases matters: {} must overwrite the 1 stored just before it, and "0" the 7.
TEST_F(Params, SwitchesGoToTheirNamedParameters)
{
    struct Case {
        const char *path, *body, *param, *stored;
    } cases[] = {
        {"/3301", R"({"autoLoginEnable":1})", "local_auth_enable", "1"},
        {"/3301", R"({})", "local_auth_enable", "0"},
        {"/3303", R"({"wizardEnable":7})", "wizard_enable", "7"},
        {"/3303", R"({"wizardEnable":"0"})", "wizard_enable", "0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post(c.path, c.body)).out) << c.body;
        EXPECT_EQ(c.stored, db.param(c.param).value_or("absent")) << c.body;
    }
    EXPECT_EQ("", run(page_post("/3301", "x")).out);
    EXPECT_EQ("", run(page_post("/3303", "")).out);
    // Still the value of the last case, so the empty body did not write.
    EXPECT_EQ("0", db.param("wizard_enable").value_or("absent"));
}

using AllRecordModes = InProcessPageTest;

TEST_F(AllRecordModes, RewritesEveryRowThenNotifiesEachChannel)
{
    record r;
    memset(&r, 0x5a, sizeof r);
    for (int i = 0; i < RECORD_CHANNELS; ++i) {
        r.id = i;
        // The modes run 0, 1, 2, 0 and so on, so some rows already hold the requested 2; they must
        // be notified like the others.
        r.mode = i % 3;
        db.record("record", i, r);
    }
    ASSERT_TRUE(daemon.start());
    char body[] = R"({"recordMode":2})";
    on_set_all_record_mode(body);
    EXPECT_EQ(TEXT_HEADER "OK", page);
    // The handler runs inside the test process here, which lets the fixture note how many notices
    // existed when the answer was made.
    EXPECT_EQ(0, journaled_at_reply) << "the notices follow the answer";
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(static_cast<size_t>(RECORD_CHANNELS), j.size());
    for (int i = 0; i < RECORD_CHANNELS; ++i) {
        EXPECT_EQ(REQ_RECORD_MODE_CHANGED, j[static_cast<size_t>(i)].code);
        EXPECT_EQ(i, journal_record<int32_t>(j[static_cast<size_t>(i)])) << i;
        // `r` still carries the 0x5a fill, so only the mode may differ from the seeded row.
        r.id = i;
        r.mode = 2;
        std::optional<record> got = db.read<record>("record", i);
        ASSERT_TRUE(got);
        EXPECT_EQ(0, memcmp(&r, &*got, sizeof r)) << i;
    }
}

using AllRecordModesRefused = PageTest;

TEST_F(AllRecordModesRefused, ModesOutsideTheThreeChangeNothing)
{
    const std::string before = tables(db);
    ASSERT_TRUE(daemon.start());
    // 3 and -1 lie just outside the accepted range 0 to 2.
    for (const char *body : {R"({"recordMode":3})", R"({"recordMode":-1})", "recordMode=1"})
        EXPECT_EQ("", run(page_post("/3302", body)).out) << body;
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(before, tables(db));
}

// Slot 63 is the highest one accepted; id 64 is refused below.
class CameraSlot : public PageTest {
protected:
    void SetUp() override { db.record("camera", 63, stored_slot(63)); }
};

// The 70 nines are cut to 63 with zeros behind them, and the text need not be a real address. An
// empty password keeps the stored one, whereas an absent user name clears the field and the
// protocol falls from 5 to 0.
TEST_F(CameraSlot, SetsAddressAndCredentialsAndKeepsTheRest)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/3304", R"({"id":63,"enable":0,"ipAddr":")" + std::string(70, '9') +
                                                       R"(","managePort":81,"password":""})"))
                                    .out);
    camera want = stored_slot(63);
    want.enable = 0;
    memset(want.ipAddr, 0, sizeof want.ipAddr);
    memset(want.ipAddr, '9', 63);
    want.managePort = 81;
    want.camProtocol = 0;
    memset(want.userName, 0, sizeof want.userName);   // absent: an empty name
    std::optional<camera> got = db.read<camera>("camera", 63);
    ASSERT_TRUE(got);
    EXPECT_EQ(0, memcmp(&want, &*got, sizeof want)) << "the stored password stays";

    // Port 0 is accepted here, while -1 is refused in the next test.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/3304", R"({"id":2,"enable":1,"ipAddr":"10.0.0.2",)"
                                                       R"("managePort":0,"userName":"admin","password":"pw"})"))
                                    .out);
    got = db.read<camera>("camera", 2);
    ASSERT_TRUE(got);
    EXPECT_STREQ("admin", got->userName);
    EXPECT_STREQ("pw", got->password);
    EXPECT_EQ(2, got->id);

    std::vector<JournalEntry> j = journal();
    // The notice follows the enable value, 0 for removed and 1 for added, and each payload starts
    // with the slot id.
    ASSERT_EQ((std::vector<int>{REQ_CAMERA_REMOVED, REQ_CAMERA_ADDED}), journal_codes(j));
    EXPECT_EQ(63, journal_record<int32_t>(j[0]));
    EXPECT_EQ(2, journal_record<int32_t>(j[1]));
}

TEST_F(CameraSlot, RefusedBodiesChangeNothing)
{
    const std::string before = tables(db);
    ASSERT_TRUE(daemon.start());
    for (const char *body : {
             R"({"id":64,"enable":1,"ipAddr":"10.0.0.1","managePort":80})",   // a 65th slot
             R"({"id":65,"enable":1,"ipAddr":"10.0.0.1","managePort":80})",
             R"({"id":-1,"enable":1,"ipAddr":"10.0.0.1","managePort":80})",
             R"({"enable":1,"ipAddr":"10.0.0.1","managePort":80})",
             R"({"id":1,"enable":2,"ipAddr":"10.0.0.1","managePort":80})",
             R"({"id":1,"ipAddr":"10.0.0.1","managePort":80})",
             R"({"id":1,"enable":1,"ipAddr":"","managePort":80})",
             R"({"id":1,"enable":1,"managePort":80})",
             R"({"id":1,"enable":1,"ipAddr":"10.0.0.1"})",
             R"({"id":1,"enable":1,"ipAddr":"10.0.0.1","managePort":-1})",
             "id=1",
         })
        EXPECT_EQ("", run(page_post("/3304", body)).out) << body;
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(before, tables(db));
}

using MissingSettingsRows = BareRootPageTest;

// Only record rows from 1 up are seeded. Their mode is 0 and the request asks for 1, so a handler
// that wrote some rows before finding row 0 missing would change the snapshot.
TEST_F(MissingSettingsRows, SwitchesWithoutTheirRowsAnswerNothingAndSendNothing)
{
    record r;
    memset(&r, 0, sizeof r);
    for (int i = 1; i < RECORD_CHANNELS; ++i) {
        r.id = i;
        db.record("record", i, r);
    }
    const std::string before = tables(db);
    ASSERT_TRUE(daemon.start());
    const struct Case {
        const char *path, *body;
    } cases[] = {
        {"/3300", R"({"sshEnable":1})"},
        {"/3302", R"({"recordMode":1})"},   // row 0 is missing
        {"/3304", R"({"id":1,"enable":1,"ipAddr":"10.0.0.1","managePort":80})"},
    };
    for (const Case &c : cases)
        EXPECT_EQ("", run(page_post(c.path, c.body)).out) << c.path;
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(before, tables(db));
}

} // namespace
