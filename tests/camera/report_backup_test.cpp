// The report backups of people counting: the four stored entries and what a
// change keeps of them.
#include "camera_fixture.h"
#include "kxdb.h"
#include "req_codes.h"

#include <string>
#include <vector>

namespace {

using ReportBackup = ScriptedPageTest;

// Checks page /2075, which prints the four report backup entries, and /2076, which changes them.
// This helper builds a cleared, enabled entry with a given type and time; the tests store such
// entries, then look at the printed text or at the rows left after a set. The position in the
// posted list picks the row, and members that an element leaves out keep their stored value. The
// daemon's answer is scripted, so a failing one can be tried.
peoplecnt_auto_backup entry(int type, const char *time)
{
    peoplecnt_auto_backup e;
    memset(&e, 0, sizeof e);
    e.reportType = type;
    e.enable = 1;
    snprintf(e.backupTime, sizeof e.backupTime, "%s", time);
    return e;
}

TEST_F(ReportBackup, ReadPrintsTheFourEntriesAndEmailOne)
{
    // Only entry 2 is recorded, so the text searched for below can come from no other row.
    db.record("peoplecnt_auto_backup", 2, entry(2, "23:00"));
    const std::string got = plain_json(run(page_get("/2075")));
    EXPECT_NE(std::string::npos,
              got.find(R"({"reportType":2,"enable":1,"triChannels":"","triGroups":"","stayLengthType":0,)"
                       R"("stayLengthValue":0,"backupDay":0,"backupTime":"23:00","fileFormat":0,"timeRange":0,)"
                       R"("backupTo":0,"lineMask":0})"))
        << got;
    // The closing part is 12 characters long and the opening part below is 26. Together they pin
    // both ends of the reply.
    EXPECT_EQ(R"(],"email":1})", got.substr(got.size() - 12));
    EXPECT_EQ(R"({"report":[{"reportType":0)", got.substr(0, 26));
}

// A list of two elements changes the first two entries only.
TEST_F(ReportBackup, SetReplacesTheEntriesOfTheObjectsItHolds)
{
    for (int i = 0; i < 4; ++i)
        db.record("peoplecnt_auto_backup", i, entry(i, "01:00"));
    // The lists have 70 and 20 characters and are cut to 64 and 16. Element 1 is a string, and
    // element 2 has no "reportType", so its position alone leads to entry 2.
    const std::string body = R"({"report":[{"reportType":0,"enable":0,"triChannels":")" + std::string(70, '1') +
                             R"(","triGroups":")" + std::string(20, '1') + R"(","backupTime":"02:00","fileFormat":2},)"
                             R"("skip",{"backupTime":"03:00"}]})";
    // Whatever the daemon answers, the page answers 0.
    EXPECT_EQ(JSON_HEADER R"({ "res": 0 })",
              run_with(DaemonScript().reply(REQ_REPORT_BACKUP_CHANGED, int_bytes<int32_t>(-1)), page_post("/2076", body)).out);
    std::optional<peoplecnt_auto_backup> e0 = db.read<peoplecnt_auto_backup>("peoplecnt_auto_backup", 0);
    ASSERT_TRUE(e0);
    EXPECT_EQ(0, e0->enable);
    EXPECT_EQ(std::string(64, '1'), e0->triChannels);
    EXPECT_EQ(std::string(16, '1'), e0->triGroups);
    EXPECT_STREQ("02:00", e0->backupTime);
    EXPECT_EQ(2, e0->fileFormat);
    // Element 1 is no object, 3 is absent: their entries are kept.
    EXPECT_STREQ("01:00", db.read<peoplecnt_auto_backup>("peoplecnt_auto_backup", 1)->backupTime);
    EXPECT_STREQ("03:00", db.read<peoplecnt_auto_backup>("peoplecnt_auto_backup", 2)->backupTime);
    // The element gave just a time. The entry keeps its enable of 1, so a set changes the row
    // rather than building a new one.
    EXPECT_EQ(1, db.read<peoplecnt_auto_backup>("peoplecnt_auto_backup", 2)->enable);
    EXPECT_STREQ("01:00", db.read<peoplecnt_auto_backup>("peoplecnt_auto_backup", 3)->backupTime);
    std::vector<JournalEntry> j = daemon.journal();
    ASSERT_EQ((std::vector<int>{REQ_REPORT_BACKUP_CHANGED}), journal_codes(j));
    // The notice has no payload, so it does not say which entries changed.
    EXPECT_EQ(0u, j[0].size);
    // A body that is not JSON gets the error answer, unlike a daemon failure.
    EXPECT_EQ(JSON_ERROR, run(page_post("/2076", "report")).out);
}

} // namespace
