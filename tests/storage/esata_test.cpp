// The eSATA backup: settings, state, the eSATA disk and its formatting.
#include "storage_fixture.h"

#include <string>
#include <vector>

namespace {

using Esata = StorageTest;

// The first daemon accepts the settings, which are read back through page 6220. The second refuses
// a stop request, which must leave the stored settings as they were.
TEST_F(Esata, SettingsAreStoredUnlessTheBackupIsStopped)
{
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_SET_ESATA_BACKUP, int_reply(0))));
    // Both texts are longer than what page 6220 gives back below: the time is cut from 40 to 31
    // characters and the channel mask from 70 to 64.
    const std::string time(40, '2'), channel(70, '1');
    EXPECT_EQ(JSON_HEADER "{ \"result\": 0 }",
              run(page_post("/6221", "{\"enable\":1,\"streamType\":1,\"fileType\":2,\"recycle\":1,"
                                     "\"backupTime\":\"" + time + "\",\"channel\":\"" + channel +
                                     "\",\"device\":3,\"port\":25}"))
                  .out);
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 1, \"streamType\": 1, \"fileType\": 2, \"recycle\": 1, \"channel\": \"" +
                  std::string(64, '1') + "\", \"backupTime\": \"" + std::string(31, '2') +
                  "\", \"device\": 3, \"port\": 25 }",
              run(page_get("/6220")).out);
    daemon.stop();
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_SET_ESATA_BACKUP, int_reply(-2))));
    // The daemon's -2 reaches the answer unchanged. The body also carries "enable":0, which would
    // replace the stored 1 if a stop request were saved like ordinary settings.
    EXPECT_EQ(JSON_HEADER "{ \"result\": -2 }", run(page_post("/6221", R"({"stopBackup":1,"enable":0})")).out);
    EXPECT_EQ(1, db.read<esata_auto_backup>("esata_auto_backup", 0)->enable);
    // An empty body and one that is not JSON get no output at all. The journal check below expects
    // two codes only, so neither may reach the daemon.
    for (const char *body : {"", "enable=1"})
        EXPECT_EQ("", run(page_post("/6221", body)).out) << body;
    // The journal is first read here, so it holds the requests of both daemon runs in order:
    // record 0 for the saved settings, then 1 for the stop.
    std::vector<JournalEntry> j = new_requests();
    ASSERT_EQ((std::vector<int>{REQ_SET_ESATA_BACKUP, REQ_SET_ESATA_BACKUP}), journal_codes(j));
    EXPECT_EQ(0, journal_record<int32_t>(j[0]));
    EXPECT_EQ(1, journal_record<int32_t>(j[1]));
}

TEST_F(Esata, StatusPrintsThePercentWithOneDecimal)
{
    // The text is rounded, not cut: 99.96 becomes "100.0", and 7 still shows its decimal as "7.0".
    struct Case {
        float percent;
        const char *text;
    } cases[] = {{12.5f, "12.5"}, {7.0f, "7.0"}, {99.96f, "100.0"}};
    for (const Case &c : cases) {
        esata_backup_status s;
        memset(&s, 0, sizeof s);
        s.status = 2;
        memset(s.last_time, 'T', sizeof s.last_time);   // no NUL: read within the field
        s.percent = c.percent;
        s.capacity = 931;
        ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_GET_ESATA_BACKUP_STATUS, s)));
        EXPECT_EQ(JSON_HEADER "{ \"status\": 2, \"percent\": \"" + std::string(c.text) + "\", \"last_time\": \"" +
                      std::string(32, 'T') + "\", \"capacity\": 931 }",
                  run(page_get("/6222")).out);
        daemon.stop();
    }
}

TEST_F(Esata, ExportDiskIsTheFirstOfTypeFive)
{
    // The type 1 disk in front must be skipped, and of the two matching disks the one on port 26
    // must win over port 27.
    std::vector<export_disk_info> disks(3);
    memset(disks.data(), 0, sizeof(export_disk_info) * disks.size());
    disks[0].port = 3;
    disks[0].type = 1;
    disks[1].port = 26;
    disks[1].type = ESATA_DISK_TYPE;
    disks[2].port = 27;
    disks[2].type = ESATA_DISK_TYPE;
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_EXPORT_DISK, record_bytes(disks))));
    EXPECT_EQ(JSON_HEADER "{ \"port\": 26, \"result\": 0 }", run(page_get("/6223")).out);
    daemon.stop();
    // Only the type 1 disk is left. The answer then has no "port" key, just the result -1.
    disks.resize(1);
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_GET_EXPORT_DISK, record_bytes(disks))));
    EXPECT_EQ(JSON_HEADER "{ \"result\": -1 }", run(page_get("/6223")).out);
}

TEST_F(Esata, FormatNeedsAPortUpToThirtySix)
{
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_FORMAT_ESATA, int_reply(-1))));
    // These are one port above the limit, a negative one, a missing one and a body that is not
    // JSON. The empty journal below shows that they are refused before the daemon is asked.
    for (const char *body : {R"({"port":37})", R"({"port":-1})", R"({})", "port=3"})
        EXPECT_EQ(JSON_ERROR, run(page_post("/6224", body)).out) << body;
    EXPECT_TRUE(new_requests().empty());
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_FORMAT_ESATA, int_reply(-1))));
    // Port 36 is the highest one accepted, so the -1 here is the daemon's own reply and not the
    // page's refusal.
    EXPECT_EQ(JSON_HEADER "{ \"result\": -1 }", run(page_post("/6224", R"({"port":36})")).out);
    std::vector<JournalEntry> j = new_requests();
    ASSERT_EQ(1u, j.size());
    EXPECT_EQ(36, journal_record<int32_t>(j[0]));
}

TEST_F(Esata, BackupAndFormatStates)
{
    format_info f;
    memset(&f, 0, sizeof f);
    f.status = 1;
    // Percent 250 and port 200 are printed as they come, without a range check. Read as signed
    // bytes they would show as -6 and -56.
    f.percent = 250;
    f.port = 200;
    f.type = 5;
    ASSERT_TRUE(daemon.start(DaemonScript()
                                 .reply(REQ_GET_AUTO_BACKUP_STATUS, int_reply(3))
                                 .reply(REQ_STOP_AUTO_BACKUP, int_reply(-1))
                                 .reply_record(REQ_GET_FORMAT_INFO, f)));
    EXPECT_EQ(JSON_HEADER "{ \"status\": 3 }", run(page_get("/6225")).out);
    EXPECT_EQ(JSON_HEADER "{ \"result\": -1 }", run(page_get("/6226")).out);
    EXPECT_EQ(JSON_HEADER "{ \"status\": 1, \"port\": 200, \"type\": 5, \"percent\": 250 }",
              run(page_get("/6227")).out);
}

} // namespace
