// Restart and restore, configuration export, download and import, and the
// diagnosis archive.
#include "page_fixture.h"
#include "req_codes.h"
#include "maintenance_records.h"
#include "system/system.h"
#include "text_shape.h"

#include "kxdb.h"
#include "op_log_record.h"

#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Only the fixed start of the header: each expectation appends the file name and the blank line
// that ends the header. The space after "filename=" is compared too.
const char kDownload[] = "Content-Type:application/octet-stream\r\nContent-Disposition: attachment; filename= ";

// The code is tested before the bytes are read as a log record. EXPECT_EQ does not stop the test,
// so a wrong code is reported and the conversion still runs.
op_log_record logged(const JournalEntry &e)
{
    EXPECT_EQ(REQ_LOG_WRITE, e.code);
    return journal_record<op_log_record>(e);
}

using Restart = PageTest;

TEST_F(Restart, LogsThenRestarts)
{
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_get("/1004")).out);
    std::vector<JournalEntry> j = journal();
    // The journal keeps the order of arrival, so this also proves that the log entry goes out
    // before the reboot request.
    EXPECT_EQ((std::vector<int>{REQ_LOG_WRITE, REQ_REBOOT}), journal_codes(j));
    op_log_record rec = logged(j[0]);
    EXPECT_EQ(4, rec.mainType);
    EXPECT_EQ(200, rec.subType);
    EXPECT_EQ(900, rec.parameter);
    EXPECT_STREQ("admin", rec.user);
    // The reboot request is a bare code without data.
    EXPECT_EQ(0u, j[1].size);
}

// Each row seeds the record, asks for the state once and reads the record back. An interval of 0
// is replaced by 20 and one that is set stays: {5, 0} becomes {5, 20}, {0, 7} becomes {20, 7}.
TEST_F(Restart, StateFillsTheMotionIntervalsOfChannelZero)
{
    struct Case {
        int interval, email_interval, want_interval, want_email;
        bool core_up;
        const char *out;
    } cases[] = {
        {0, 0, 20, 20, false, TEXT_HEADER "NO OK"},
        {5, 0, 5, 20, true, TEXT_HEADER "OK"},
        {0, 7, 20, 7, true, TEXT_HEADER "OK"},
    };
    for (const Case &c : cases) {
        motion m;
        memset(&m, 0, sizeof m);
        m.interval = c.interval;
        m.email_interval = c.email_interval;
        // A recognisable fill outside the two intervals, so that the comparison below shows
        // whether the repair wrote the rest of the record back unchanged.
        memset(m.motionTable, 0x5a, sizeof m.motionTable);
        db.record("motion", 0, m);
        // The file makes the page answer "OK", and nothing removes it between rows. The row
        // without it must therefore stay first: a later row with core_up false would still get
        // "OK".
        if (c.core_up)
            root.write_file("/tmp/kxcore", "");
        EXPECT_EQ(c.out, run(page_get("/1005")).out);
        std::optional<motion> got = db.read<motion>("motion", 0);
        ASSERT_TRUE(got);
        EXPECT_EQ(c.want_interval, got->interval);
        EXPECT_EQ(c.want_email, got->email_interval);
        EXPECT_EQ(0, memcmp(m.motionTable, got->motionTable, sizeof m.motionTable));
    }
    // A record of channel 0 that is not stored reads as cleared: it is
    // stored with both intervals filled.
    TestRoot fresh;
    // The second root has its own sessions, so the request needs a cookie made there and goes
    // through cgi_run instead of the fixture's run().
    CgiRequest req = page_get("/1005");
    req.cookie = session_cookie(fresh, "admin");
    EXPECT_EQ(TEXT_HEADER "NO OK", cgi_run(fresh, req).out);
    std::optional<motion> made = DbSeed(fresh).read<motion>("motion", 0);
    ASSERT_TRUE(made);
    // The expected record is cleared with memset before its two fields are set, because memcmp
    // compares each byte, padding included.
    motion want;
    memset(&want, 0, sizeof want);
    want.interval = 20;
    want.email_interval = 20;
    EXPECT_EQ(0, memcmp(&want, &*made, sizeof want));
}

// The state is the core daemon's: a repair of the intervals that the disk
// cannot store is left for the next read.
TEST_F(Restart, StateAnswersAsTheDaemonIsWhenTheRepairCannotBeStored)
{
    motion m;
    memset(&m, 0, sizeof m);
    db.record("motion", 0, m);
    root.write_file("/tmp/kxcore", "");
    CgiRequest req = page_get("/1005");
    // The fault is set in the environment of this one request, so the plain request further down
    // can store again.
    req.env.emplace_back("NVR_KXDB_FAULT", "commit");
    EXPECT_EQ(TEXT_HEADER "OK", run(req).out);
    // The answer was "OK" although the interval is still 0. The next read finds the same 0,
    // repairs it to 20 and stores it.
    EXPECT_EQ(0, db.read<motion>("motion", 0)->interval);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_get("/1005")).out);
    EXPECT_EQ(20, db.read<motion>("motion", 0)->interval);
}

TEST_F(Restart, RestoreSendsItsRequestsInOrder)
{
    ASSERT_TRUE(daemon.start());
    // The two flags have different values, so a request that swapped them would fail the checks of
    // the record below.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/1006", "{\"keepIp\":0,\"keepUser\":1}")).out);
    // A body that is no JSON, and a request without a body, get an empty answer. They also send
    // nothing: the journal below holds only the four requests of the first call.
    EXPECT_EQ("", run(page_post("/1006", "keepIp=1")).out);
    EXPECT_EQ("", run(page_get("/1006")).out);
    std::vector<JournalEntry> j = journal();
    // Defaults first, then the notice, the log entry and last the reboot. ASSERT is needed because
    // the entries are indexed below.
    ASSERT_EQ((std::vector<int>{REQ_RESTORE_DEFAULTS, REQ_RESTORE_NOTICE, REQ_LOG_WRITE, REQ_REBOOT}),
              journal_codes(j));
    restore_defaults_req req = journal_record<restore_defaults_req>(j[0]);
    EXPECT_EQ(0, req.keepIp);
    EXPECT_EQ(1, req.keepUser);
    EXPECT_EQ(0u, j[1].size);
    EXPECT_EQ(215, logged(j[2]).subType);
}

using RestoreOrder = InProcessPageTest;

// Calls the request core in this process instead of running the page, so that the journal can be
// looked at in the moment the answer is written.
TEST_F(RestoreOrder, AnswerComesBeforeAnyRequest)
{
    ASSERT_TRUE(daemon.start());
    // An array and not a literal, because the core takes its body as a writable char pointer.
    char body[] = "{\"keepIp\":1}";
    on_restore_device(body);
    EXPECT_EQ(TEXT_HEADER "OK", page);
    // At the time of the answer the journal was still empty. The four requests checked below were
    // therefore sent after it.
    EXPECT_EQ(0, journaled_at_reply);
    std::vector<JournalEntry> j = journal();
    ASSERT_EQ(4u, j.size());
    EXPECT_EQ(1, journal_record<restore_defaults_req>(j[0]).keepIp);
}

class ConfigFiles : public PageTest {
protected:
    void SetUp() override
    {
        root.add_fake("kxprofile");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the daemon.
        ASSERT_TRUE(daemon.start());
    }

    // The log gives the number of arguments and then each one in brackets on its own line. A file
    // name split at a space would show as a higher number and more lines.
    std::string tool_log() const { return root.read_file("/tmp/kxprofile.log"); }
};

TEST_F(ConfigFiles, ExportThenDownloadOnce)
{
    // The answer names the file without its folder, while the tool is given the folder that /tmp
    // has inside the test root.
    EXPECT_EQ(TEXT_HEADER "OK filename=config_backup.bin\r\n", run(page_get("/1007")).out);
    EXPECT_EQ("kxprofile 2\n[-e]\n[" + root.path("/tmp") + "]\n", tool_log());

    // The download stores nothing: a disk that cannot store takes nothing
    // from it.
    CgiRequest download = page_get("/1013");
    download.env.emplace_back("NVR_KXDB_FAULT", "commit");
    CgiResult r = run(download);
    EXPECT_EQ(std::string(kDownload) + "config_backup.bin\r\n\r\nfake configuration\n", r.out);
    EXPECT_FALSE(root.exists("/tmp/config_backup.bin"));
    // Sent once: the file is gone, and a file of that name planted later is not sent.
    root.write_file("/tmp/config_backup.bin", "planted");
    EXPECT_EQ("", run(page_get("/1013")).out);
    EXPECT_TRUE(root.exists("/tmp/config_backup.bin"));

    std::vector<JournalEntry> j = journal();
    // Only the export is logged; neither the download nor the refused second one adds an entry.
    ASSERT_EQ(1u, j.size());
    EXPECT_EQ(213, logged(j[0]).subType);
}

// Exports once, then points the marker file at another path before each download. Each must give
// an empty answer and leave both the other file and the real export in place.
TEST_F(ConfigFiles, DownloadSendsNoOtherFile)
{
    // A value to read back at the end, which shows that the database is still there and intact.
    db.param("company", "kept");
    struct Case {
        std::string what, marker;
        std::string victim;   // device path that must stay
    } cases[] = {
        {"the database", root.path(KXDB_PATH), KXDB_PATH},
        {"out of the folder", root.path("/tmp") + "/../mnt/nand/app/kxdb.db", KXDB_PATH},
        {"another file in /tmp", root.path("/tmp/other.bin"), "/tmp/other.bin"},
        {"a folder below /tmp", root.path("/tmp/log/x.bin"), "/tmp/log/x.bin"},
    };
    ASSERT_EQ(TEXT_HEADER "OK filename=config_backup.bin\r\n", run(page_get("/1007")).out);
    for (const Case &c : cases) {
        // For the two rows that aim at the database the text goes to /tmp/unused instead, because
        // writing "victim" over the database would destroy it before the page is even asked.
        root.write_file(c.victim == KXDB_PATH ? "/tmp/unused" : c.victim, "victim");
        // The path named here differs from the one that the export produced, and that alone has to
        // be enough for a refusal.
        root.write_file("/tmp/.export_down_file", c.marker);
        EXPECT_EQ("", run(page_get("/1013")).out) << c.what;
        EXPECT_TRUE(root.exists(c.victim)) << c.what;
    }
    // The refused downloads did not use up the export either.
    EXPECT_TRUE(root.exists("/tmp/config_backup.bin"));
    EXPECT_EQ("kept", db.param("company").value_or(""));
    // Without an export first, not even the right name is sent.
    TestRoot fresh;
    fresh.write_file("/tmp/config_backup.bin", "x");
    // Marker and file agree here, so the refusal can only come from the export that did not take
    // place in this root.
    fresh.write_file("/tmp/.export_down_file", fresh.path("/tmp/config_backup.bin"));
    CgiRequest req = page_get("/1013");
    req.cookie = session_cookie(fresh, "admin");
    EXPECT_EQ("", cgi_run(fresh, req).out);
}

TEST_F(ConfigFiles, ExportAnswersAndFailures)
{
    // With a marker text that holds no slash the export still succeeds, but its answer has no file
    // name and the download has nothing to send.
    root.write_file("/tmp/kxprofile.marker", "no_slash_here");
    EXPECT_EQ(TEXT_HEADER "OK", run(page_get("/1007")).out);
    EXPECT_EQ("", run(page_get("/1013")).out);
    root.write_file("/tmp/kxprofile.fail", "");
    EXPECT_EQ(TEXT_HEADER "CGI ERROR", run(page_get("/1007")).out);
    // Only the successful export is logged.
    EXPECT_EQ(1u, journal().size());
}

// Each row uploads a file and checks the tool's arguments, the content it imported and that the
// upload is gone afterwards. The second name is full of characters that a shell would expand, and
// the third row adds a query that must not change the stored name.
TEST_F(ConfigFiles, ImportPassesTheUploadAsOneArgument)
{
    struct Case {
        std::string file_name, query, stored;
    } cases[] = {
        {"backup.cfg", "", "backup.cfg"},
        {"it's $(touch x) `id` $HOME.cfg", "", "it's $(touch x) `id` $HOME.cfg"},
        {"b.cfg", "param:7", "b.cfg"},
    };
    for (const Case &c : cases) {
        // The old log goes first, so a row in which the tool does not run cannot pass on the log
        // of the row before.
        unlink(root.path("/tmp/kxprofile.log").c_str());
        CgiResult r = run(page_upload("/1008", c.file_name, "CONFIG DATA", c.query));
        EXPECT_EQ(TEXT_HEADER "OK", r.out) << c.file_name;
        // Two arguments, the option and the whole path, even though the second name contains
        // spaces.
        EXPECT_EQ("kxprofile 2\n[-i]\n[" + root.path("/tmp/" + c.stored) + "]\n", tool_log()) << c.file_name;
        EXPECT_EQ("CONFIG DATA", root.read_file("/tmp/kxprofile.imported"));
        EXPECT_FALSE(root.exists("/tmp/" + c.stored)) << c.file_name;
    }
    EXPECT_FALSE(root.exists("/x"));
    std::vector<JournalEntry> j = journal();
    // One log entry for each of the three rows.
    ASSERT_EQ(3u, j.size());
    for (const JournalEntry &e : j)
        EXPECT_EQ(214, logged(e).subType);
}

// A client name holding " & " once made the page import and remove the file
// named by its first part.
TEST_F(ConfigFiles, ImportTakesTheStoredUploadWhateverItsName)
{
    // This file bears the first part of the client's name. It must be neither imported nor
    // removed.
    root.write_file("/tmp/victim", "VICTIM");
    EXPECT_EQ(TEXT_HEADER "OK", run(page_upload("/1008", "victim & x.cfg", "CONFIG DATA")).out);
    EXPECT_EQ("CONFIG DATA", root.read_file("/tmp/kxprofile.imported"));
    EXPECT_EQ("VICTIM", root.read_file("/tmp/victim"));
    // The path given to the tool does not contain the word at all, so the upload is stored under a
    // name other than the client's.
    EXPECT_EQ(std::string::npos, tool_log().find("victim"));
}

TEST_F(ConfigFiles, FailedImportStillRemovesTheUpload)
{
    // Makes the tool fail. The page reports the error but still has to clear away the file it was
    // sent.
    root.write_file("/tmp/kxprofile.fail", "");
    EXPECT_EQ(TEXT_HEADER "CGI ERROR", run(page_upload("/1008", "bad.cfg", "X")).out);
    EXPECT_FALSE(root.exists("/tmp/bad.cfg"));
    // A request that is no upload names no upload: nothing runs, nothing goes.
    unlink(root.path("/tmp/kxprofile.fail").c_str());
    root.write_file("/tmp/victim", "v");
    // The path is given once as the body and once as the query, and neither way makes the page
    // import or remove it.
    EXPECT_EQ("", run(page_post("/1008", "/tmp/victim")).out);
    EXPECT_EQ("", run(page_get("/1008", "/tmp/victim")).out);
    EXPECT_TRUE(root.exists("/tmp/victim"));
    // Neither the failed import nor the two refused requests are logged.
    EXPECT_EQ(0u, journal().size());
}

// In-process: a browser sends a double quote of a file name as %22, so only
// the request core called here can be given such a name. No argument names
// the file: only the stored upload is imported.
TEST(ConfigImport, TakesTheStoredUploadOfAnyNameAndNoPathFromItsArgument)
{
    TestRoot root;
    root.enter("0.0001");   // no daemon: the log entry's send gives up soon
    root.add_fake("kxprofile");
    root.write_file("/mnt/nand/app/x.cfg", "x");
    root.write_file("/tmp/y.cfg", "y");
    FILE *saved_out = cgiOut;
    // The core writes its answer to cgiOut, so a temporary file takes its place and the old stream
    // is put back after the calls.
    cgiOut = tmpfile();
    for (const char *arg : {"/mnt/nand/app/x.cfg", "/tmp/../mnt/nand/app/x.cfg", "/tmp/y.cfg", "tmp/y.cfg"}) {
        std::string text = arg;
        // Absolute, with "..", directly in /tmp and without the leading slash: all are refused
        // while no upload is staged, and the missing tool log below proves that nothing ran.
        EXPECT_EQ(-1, on_import_config(&text[0])) << arg;
    }
    EXPECT_FALSE(root.exists("/tmp/kxprofile.log"));
    stage_upload(root, "we\"ird.cfg", "quoted");
    // The argument names a file that exists but is not the staged one. The call succeeds, and
    // /tmp/y.cfg must still be there afterwards.
    std::string arg = "/tmp/y.cfg & 3";
    EXPECT_EQ(0, on_import_config(&arg[0]));
    fclose(cgiOut);
    cgiOut = saved_out;
    // The environment belongs to the whole process, so both variables are cleared for the tests
    // that run after this one.
    unsetenv("NVR_ROOT");
    unsetenv("NVR_TIME_SCALE");
    EXPECT_TRUE(root.exists("/mnt/nand/app/x.cfg"));
    EXPECT_TRUE(root.exists("/tmp/y.cfg"));
    EXPECT_EQ("kxprofile 2\n[-i]\n[" + root.path("/tmp/we\"ird.cfg") + "]\n",
              root.read_file("/tmp/kxprofile.log"));
    EXPECT_EQ("quoted", root.read_file("/tmp/kxprofile.imported"));
    EXPECT_FALSE(root.exists("/tmp/we\"ird.cfg"));
}

using Diagnosis = PageTest;

TEST_F(Diagnosis, ExportThenDownloadTheArchive)
{
    ASSERT_TRUE(daemon.start());
    // The restart is there for its log entry: sub type 200 with parameter 900 is looked for in the
    // archive below.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_get("/1004")).out);
    CgiResult r = run(page_get("/6310"));
    std::vector<std::string> stamp;
    // The 14 digits vary from run to run, so the shape is matched and the digits are captured to
    // build the file name.
    ASSERT_TRUE(matches_shape(r.out, TEXT_HEADER "OK/%2Ftmp%2Fdiagnosis_{digit*14}.tar\r\n", &stamp)) << r.out;
    const std::string name = "diagnosis_" + stamp[0] + ".tar";
    ASSERT_TRUE(root.exists("/tmp/" + name));

    const std::string encoded = "%2Ftmp%2F" + name;
    r = run(page_get("/6311", encoded));
    const std::string head = std::string(kDownload) + name + "\r\n\r\n";
    ASSERT_EQ(0u, r.out.find(head)) << r.out.substr(0, 200);
    // What follows the header is the archive itself, byte for byte.
    std::string archive = r.out.substr(head.size());
    // A tar file consists of blocks of 512 bytes. The name of the first entry starts at offset 0
    // and the "ustar" mark at offset 257; both are read up to their first zero byte.
    ASSERT_EQ(0u, archive.size() % 512);
    EXPECT_EQ("oplog.txt", std::string(archive.c_str()));
    EXPECT_EQ("ustar", std::string(archive.c_str() + 257));
    EXPECT_NE(std::string::npos, archive.find("sub=200 parameter=900"));
    EXPECT_FALSE(root.exists("/tmp/" + name));
    // Sent once.
    root.write_file("/tmp/" + name, "planted");
    EXPECT_EQ("", run(page_get("/6311", encoded)).out);
    EXPECT_TRUE(root.exists("/tmp/" + name));

    std::vector<JournalEntry> j = journal();
    ASSERT_EQ((std::vector<int>{REQ_LOG_WRITE, REQ_REBOOT, REQ_EXPORT_DIAGNOSIS}), journal_codes(j));
    diagnosis_req req = journal_record<diagnosis_req>(j[2]);
    // The directory field is 64 bytes long: four characters and 60 zeros. Comparing all of it
    // shows that no stray bytes are sent after the name.
    EXPECT_EQ(std::string("/tmp") + std::string(60, '\0'), std::string(req.dir, sizeof req.dir));
}

TEST_F(Diagnosis, DownloadSendsAndRemovesNoOtherFile)
{
    ASSERT_TRUE(daemon.start());
    // An export is made first, so the refusals below are due to the requested names and not to the
    // lack of an archive.
    ASSERT_EQ(0u, run(page_get("/6310")).out.find(TEXT_HEADER "OK/"));
    db.param("company", "kept");
    root.write_file("/tmp/marker.bin", "planted by an upload");
    // Paths in encoded and plain form, some leaving /tmp through "..", then a bare folder, a path
    // without its leading slash and an empty request.
    for (const char *request : {"%2Fmnt%2Fnand%2Fapp%2Fkxdb.db", "/mnt/nand/app/kxdb.db",
                                "%2Ftmp%2F..%2Fmnt%2Fnand%2Fapp%2Fkxdb.db", "/tmp/../mnt/nand/app/kxdb.db",
                                "%2Ftmp%2Fmarker.bin", "/tmp/", "/tmp/..", "tmp/marker.bin", ""}) {
        EXPECT_EQ("", run(page_get("/6311", request)).out) << request;
    }
    EXPECT_TRUE(root.exists("/tmp/marker.bin"));
    EXPECT_EQ("kept", db.param("company").value_or(""));
}

// A new export replaces the archive that waited for its download: /tmp
// holds one at most, however often the page is asked.
TEST_F(Diagnosis, ANewExportRemovesTheUndownloadedArchive)
{
    // The daemon names the archive of each export.
    auto exported = [&](const std::string &path) {
        // The reply is a head of two zeros followed by the path with its closing zero byte, which
        // path + '\0' adds to the string.
        diagnosis_reply_head ok = {0, 0};
        Bytes b = record_bytes(ok);
        for (char c : path + '\0')
            b.push_back(static_cast<unsigned char>(c));
        // The script is handed over at the start, so the daemon is restarted for each new archive
        // name.
        daemon.stop();
        EXPECT_TRUE(daemon.start(DaemonScript().reply(REQ_EXPORT_DIAGNOSIS, b)));
        return run(page_get("/6310")).out;
    };
    // A scripted reply only names an archive and creates none, so the files are made here.
    for (const char *name : {"/tmp/diagnosis_1.tar", "/tmp/diagnosis_2.tar", "/tmp/other.tar"})
        root.write_file(name, "archive");
    EXPECT_EQ(TEXT_HEADER "OK/%2Ftmp%2Fdiagnosis_1.tar\r\n", exported("/tmp/diagnosis_1.tar"));
    EXPECT_EQ(TEXT_HEADER "OK/%2Ftmp%2Fdiagnosis_2.tar\r\n", exported("/tmp/diagnosis_2.tar"));
    EXPECT_FALSE(root.exists("/tmp/diagnosis_1.tar"));
    // The same archive named again stays.
    EXPECT_EQ(TEXT_HEADER "OK/%2Ftmp%2Fdiagnosis_2.tar\r\n", exported("/tmp/diagnosis_2.tar"));
    EXPECT_TRUE(root.exists("/tmp/diagnosis_2.tar"));
    // This file was in /tmp all along, but no export named it, so no later export removes it.
    EXPECT_TRUE(root.exists("/tmp/other.tar"));
}

TEST_F(Diagnosis, FailuresAnswerFailed)
{
    // A negative result in the head means failure, even though the reply is complete: the byte
    // added below closes an empty path.
    diagnosis_reply_head failed = {0, -2};
    Bytes negative = record_bytes(failed);
    negative.push_back(0);
    ASSERT_TRUE(daemon.start(DaemonScript().reply(REQ_EXPORT_DIAGNOSIS, negative)));
    EXPECT_EQ(TEXT_HEADER "Failed", run(page_get("/6310")).out);
    // While this file exists the page takes an export to be running and answers at once without
    // asking the daemon.
    root.write_file("/tmp/tmp_diagnostic", "");
    EXPECT_EQ(TEXT_HEADER "Failed", run(page_get("/6310")).out);
    EXPECT_EQ(1u, journal().size());   // the running export sent nothing

    unlink(root.path("/tmp/tmp_diagnostic").c_str());
    // Here the request gets no reply at all, which the page reports just like a refusal.
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_EXPORT_DIAGNOSIS)));
    EXPECT_EQ(TEXT_HEADER "Failed", run(page_get("/6310")).out);
}

} // namespace
