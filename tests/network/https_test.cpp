// HTTPS certificates: the record sent to make one, the CA folder and its
// modes, the information pages, the switch, the deletion, the download of
// the request and the installs of uploaded certificates and keys.
#include "kxdb.h"
#include "network/network.h"
#include "network_fixture.h"
#include "page_fixture.h"
#include "req_codes.h"
#include "cgi_upload.h"
#include "request/cgi_env.h"
#include "test_pem.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kSsl[] = "/mnt/nand/ssl";
const std::string kCert = std::string(kSsl) + "/ssl_cert.pem";
const std::string kSave = std::string(kSsl) + "/ssl_cert_save.pem";
const std::string kKey = std::string(kSsl) + "/ssl_key.pem";
const std::string kCsr = std::string(kSsl) + "/tmp/ssl_cert.csr";

int32_t int_payload(const JournalEntry &e)
{
    int32_t v = -99;
    EXPECT_EQ(sizeof v, e.payload.size());
    if (e.payload.size() == sizeof v)
        memcpy(&v, e.payload.data(), sizeof v);
    return v;
}

class HttpsPage : public PageTest {
protected:
    HttpsPage()
    {
        make_dirs(root.path(kSsl));
        root.add_fake("kxprofile");
    }

    mode_t mode_of(const std::string &device_path) const
    {
        struct stat st;
        if (lstat(root.path(device_path).c_str(), &st) != 0)
            return 07777;
        return st.st_mode & 07777;
    }

    std::string tool_log() const
    {
        return root.exists("/tmp/kxprofile.log") ? root.read_file("/tmp/kxprofile.log") : "";
    }
};

TEST_F(HttpsPage, CreateSendsTheRequestsKeysCutToTheirFields)
{
    struct Case {
        const char *body;
        int type, validity;
        const char *start, *country, *password;
    } cases[] = {
        // A signing request ignores the validity keys.
        {R"({"InstallType":1,"Validity":30,"startTime":"20240101","endTime":"20250101",)"
         R"("Country":"USA","CommonName":"nvr","Password":"secret"})",
         1, 0, "", "US", "secret"},
        {R"({"InstallType":0,"Validity":30,"startTime":"2024010100000000000",)"
         R"("Country":"DE","Password":"a-very-long-passphrase"})",
         0, 30, "202401010000000", "DE", "a-very-long-pas"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_CREATE_CERT, int32_t(0))));
        EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7080", c.body)).out) << c.body;
        const std::vector<JournalEntry> sent_req = sent(journal(), REQ_CREATE_CERT);
        ASSERT_FALSE(sent_req.empty());
        const cert_req r = journal_record<cert_req>(sent_req.back());
        EXPECT_EQ(c.type, r.InstallType);
        EXPECT_EQ(c.validity, r.Validity);
        EXPECT_STREQ(c.start, r.startTime);
        EXPECT_STREQ(c.country, r.Country);
        EXPECT_STREQ(c.password, r.Password);
    }
    EXPECT_EQ("", run(page_post("/7080", "InstallType=0")).out);
}

TEST_F(HttpsPage, CreateRemakesTheCaFolderAndLeavesNothingWorldWritable)
{
    root.write_file(kKey, "key");
    chmod(root.path(kKey).c_str(), 0666);
    root.write_file(std::string(kSsl) + "/demoCA/stale", "x");
    make_dirs(root.path(std::string(kSsl) + "/tmp"));
    chmod(root.path(std::string(kSsl) + "/tmp").c_str(), 0777);
    root.write_file(std::string(kSsl) + "/tmp/old.csr", "x");
    chmod(root.path(std::string(kSsl) + "/tmp/old.csr").c_str(), 0666);
    ASSERT_TRUE(daemon.start(DaemonScript().reply_record(REQ_CREATE_CERT, int32_t(0))));
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7080", R"({"InstallType":1})")).out);

    EXPECT_EQ((std::vector<std::string>{"index.txt", "newcerts", "serial"}),
              root.list(std::string(kSsl) + "/demoCA"));
    EXPECT_EQ("", root.read_file(std::string(kSsl) + "/demoCA/index.txt"));
    EXPECT_EQ("01\n", root.read_file(std::string(kSsl) + "/demoCA/serial"));
    EXPECT_EQ(0600u, mode_of(kKey));
    for (const char *p : {"", "/demoCA", "/demoCA/newcerts", "/demoCA/serial", "/tmp", "/tmp/old.csr"})
        EXPECT_EQ(0u, mode_of(kSsl + std::string(p)) & S_IWOTH) << p;
    for (const char *p : {"/demoCA", "/demoCA/newcerts", "/demoCA/index.txt", "/tmp"})
        EXPECT_EQ(unsigned(S_IWUSR | S_IWGRP), mode_of(kSsl + std::string(p)) & (S_IWUSR | S_IWGRP))
            << p;
}

// A key of the daemon's size takes a while to make: the page waits in real time.
CgiRequest create(const std::string &body)
{
    CgiRequest r = page_post("/7080", body);
    r.env.emplace_back("NVR_TIME_SCALE", "1");
    return r;
}

// The daemon substitute's own keys, certificates and requests.
TEST_F(HttpsPage, DaemonMakesACertificateAndARequestThePagesShow)
{
    db.param("httpsenable", 1);
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK",
              run(create(R"({"InstallType":0,"Validity":10,"Country":"DE",)"
                         R"("CommonName":"nvr.local","Email":"a@b.c","Password":"pw"})"))
                  .out);
    EXPECT_EQ(0600u, mode_of(kKey));
    const std::string info = run(page_get("/7081")).out;
    EXPECT_EQ(0u, info.find(JSON_HEADER "{ \"enable\": 1, \"checkfile\": \"OK\", \"country\": \"DE\", "
                            "\"common_name\": \"nvr.local\", \"email\": \"a@b.c\", \"dates\": \""))
        << info;
    EXPECT_NE(std::string::npos, info.find(" GMT - ")) << info;
    // The installed certificate matches the daemon's key.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_upload("/7084", "own.pem", root.read_file(kCert))).out);

    EXPECT_EQ(JSON_HEADER "{ \"checkfile\": \"NOFILE\" }", run(page_get("/7089")).out);
    EXPECT_EQ(TEXT_HEADER "OK",
              run(create(R"({"InstallType":1,"Country":"FR","CommonName":"req.local"})")).out);
    EXPECT_EQ(JSON_HEADER "{ \"checkfile\": \"OK\", \"country_req\": \"FR\", "
                          "\"common_name_req\": \"req.local\", \"email_req\": \"\" }",
              run(page_get("/7089")).out);
    const std::string csr = root.read_file(kCsr);
    EXPECT_EQ(0u, csr.find("-----BEGIN CERTIFICATE REQUEST-----"));
    EXPECT_EQ("Content-Type:application/octet-stream\r\n"
              "Content-Disposition: attachment; filename= ssl_cert.csr\r\n\r\n" + csr,
              run(page_get("/7082")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7083", "")).out);
    daemon.stop();
    EXPECT_FALSE(root.exists(kCsr));
    // The pass phrase is not kept with the records.
    EXPECT_STREQ("", db.read<cert_req>("ssl_params", 0)->Password);
    EXPECT_STREQ("", db.read<cert_req>("ssl_params", 2)->Password);
}

TEST_F(HttpsPage, InformationPagesWithoutFilesRepairTheSwitch)
{
    db.param("httpsenable", 1);
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 1 }", run(page_get("/7087")).out);
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 0, \"checkfile\": \"NOFILE\" }", run(page_get("/7081")).out);
    EXPECT_EQ("0", db.param("httpsenable").value_or("absent"));
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 0 }", run(page_get("/7087")).out);
    EXPECT_EQ(JSON_HEADER "{ \"checkfile\": \"NOFILE\" }", run(page_get("/7089")).out);
    EXPECT_EQ(TEXT_HEADER "NotFile", run(page_get("/7082")).out);
}

// Without a certificate HTTPS is off, whether or not the repair of the
// switch is stored: a disk that fails it, or another process holding the
// write lock (the core daemon writes the same file), leaves it to the next
// view, which never waits for the lock.
TEST_F(HttpsPage, ViewWithoutACertificateAnswersWhenItsRepairCannotBeStored)
{
    const std::string off = JSON_HEADER "{ \"enable\": 0, \"checkfile\": \"NOFILE\" }";
    const std::string waited = root.path("/tmp/waited");
    for (const char *how : {"write", "commit", "lock"}) {
        db.param("httpsenable", 1);
        CgiRequest req = page_get("/7081");
        req.env.emplace_back("NVR_KXDB_BUSY", waited);
        sqlite3 *other = nullptr;
        if (std::string(how) == "lock") {
            ASSERT_EQ(SQLITE_OK, sqlite3_open(root.path(KXDB_PATH).c_str(), &other));
            ASSERT_EQ(SQLITE_OK, sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        } else {
            req.env.emplace_back("NVR_KXDB_FAULT", how);
        }
        EXPECT_EQ(off, run(req).out) << how;
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        EXPECT_NE(0, access(waited.c_str(), F_OK)) << how << ": it waited for the write lock";
        EXPECT_EQ("1", db.param("httpsenable").value_or("absent")) << how;
        EXPECT_EQ(off, run(page_get("/7081")).out) << how;
        EXPECT_EQ("0", db.param("httpsenable").value_or("absent")) << how;
    }
}

// The view decides on the switch it read: a certificate installed and
// switched on while the view is held between its check of the file and its
// repair keeps the switch on.
TEST_F(HttpsPage, CertificateSwitchedOnDuringAViewStaysOn)
{
    db.param("httpsenable", 1);
    ASSERT_TRUE(daemon.start());
    const std::string hold = root.dir() + "/hold";
    ASSERT_EQ(0, mkdir(hold.c_str(), 0700));
    CgiRequest held = page_get("/7081");
    held.env.emplace_back("NVR_KXDB_HOLD", hold);
    std::atomic<bool> done{false};
    CgiResult view;
    std::thread t([&] {
        view = run(held);
        done = true;
    });
    for (int i = 0; i < 4000 && !done && !root.exists("/hold/held"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool was_held = !done;
    root.write_file(kCert, test_pem().certificate);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7086", R"({"httpsenable":1})")).out);
    root.write_file("/hold/go", "");
    t.join();
    ASSERT_TRUE(was_held) << "the view was not held";
    EXPECT_EQ(JSON_HEADER "{ \"enable\": 0, \"checkfile\": \"NOFILE\" }", view.out);
    EXPECT_EQ("1", db.param("httpsenable").value_or("absent"));
}

TEST_F(HttpsPage, SwitchNeedsACertificateOnlyToTurnOn)
{
    struct Case {
        bool cert;
        int enable;
        const char *reply;
        std::vector<int> sent;   // what REQ_SET_HTTPS_ENABLE carried
        const char *stored;
    } cases[] = {
        {false, 1, "NOFILE", {}, "5"},
        {false, 0, "OK", {0}, "0"},
        {true, 1, "OK", {1}, "1"},
    };
    for (const Case &c : cases) {
        db.param("httpsenable", 5);
        if (c.cert)
            root.write_file(kCert, test_pem().certificate);
        const size_t before = daemon.journal().size();
        ASSERT_TRUE(daemon.start());
        EXPECT_EQ(std::string(TEXT_HEADER) + c.reply,
                  run(page_post("/7086", "{\"httpsenable\":" + std::to_string(c.enable) + "}")).out);
        std::vector<JournalEntry> j = journal();
        j.erase(j.begin(), j.begin() + static_cast<long>(before));
        std::vector<int> carried;
        for (const JournalEntry &e : sent(j, REQ_SET_HTTPS_ENABLE))
            carried.push_back(int_payload(e));
        EXPECT_EQ(c.sent, carried) << c.enable;
        EXPECT_EQ(c.stored, db.param("httpsenable").value_or("absent"));
    }
    EXPECT_EQ("", run(page_post("/7086", "httpsenable")).out);
}

TEST_F(HttpsPage, DeleteRemovesTheCertificateAndKeepsThePendingRequest)
{
    db.param("httpsenable", 1);
    root.write_file(kCert, "cert");
    root.write_file(std::string(kSsl) + "/ssl_cert.csr", "old request");
    root.write_file(kCsr, "pending request");
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/7085", "")).out);
    const std::vector<JournalEntry> j = journal();
    EXPECT_EQ((std::vector<int>{REQ_CERT_DELETED, REQ_SET_HTTPS_ENABLE}), journal_codes(j));
    ASSERT_EQ(2u, j.size());
    EXPECT_EQ(0, int_payload(j[1]));
    EXPECT_FALSE(root.exists(kCert));
    EXPECT_FALSE(root.exists(std::string(kSsl) + "/ssl_cert.csr"));
    EXPECT_EQ("pending request", root.read_file(kCsr));
    EXPECT_EQ("0", db.param("httpsenable").value_or("absent"));
    const cert_req r = *db.read<cert_req>("ssl_params", 0);
    EXPECT_STREQ(" ", r.Country);
    EXPECT_STREQ(" ", r.CommonName);
    EXPECT_STREQ(" ", r.Email);
    EXPECT_STREQ(" ", r.dates);
}

// A deletion that cannot be stored (its first write, its second, or the
// commit of a full disk) leaves the certificate, the request and the switch
// as they were, answers as a failed write does and tells the daemon nothing.
TEST_F(HttpsPage, DeleteThatCannotBeStoredLeavesTheCertificate)
{
    const std::string old_csr = std::string(kSsl) + "/ssl_cert.csr";
    ASSERT_TRUE(daemon.start());
    const char *const faults[] = {"write:1", "write:2", "commit"};
    for (const char *fault : faults) {
        root.write_file(kCert, test_pem().certificate);
        root.write_file(old_csr, "old request");
        ASSERT_EQ(TEXT_HEADER "OK", run(page_post("/7086", R"({"httpsenable":1})")).out);
        CgiRequest del = page_post("/7085", "");
        del.env.emplace_back("NVR_KXDB_FAULT", fault);
        EXPECT_EQ("", run(del).out) << fault;
        EXPECT_EQ("1", db.param("httpsenable").value_or("absent")) << fault;
        EXPECT_EQ(test_pem().certificate, root.read_file(kCert)) << fault;
        EXPECT_EQ("old request", root.read_file(old_csr)) << fault;
        EXPECT_EQ(0u, run(page_get("/7081")).out.find(JSON_HEADER "{ \"enable\": 1, \"checkfile\": \"OK\""))
            << fault;
    }
    // Only the notices of /7086, one per case.
    EXPECT_EQ(std::vector<int>(std::size(faults), REQ_SET_HTTPS_ENABLE), journal_codes(journal()));
}

TEST_F(HttpsPage, RequestDownloadSendsTheWholeFile)
{
    std::string csr;
    for (int i = 0; i < 1000; ++i)
        csr += "line " + std::to_string(i) + "\n";   // more than one block of reads
    root.write_file(kCsr, csr);
    EXPECT_EQ("Content-Type:application/octet-stream\r\n"
              "Content-Disposition: attachment; filename= ssl_cert.csr\r\n\r\n" + csr,
              run(page_get("/7082")).out);
}

// A client file name that a shell would run: the profile tool gets the path
// as one argument and nothing embedded runs. The upload keeps the name up to
// its double quote.
TEST_F(HttpsPage, InstallRunsTheProfileToolOnTheUploadAsOneArgument)
{
    const std::string name = "$(touch pwned1)`touch pwned2`;touch pwned3 b";
    root.write_file(kKey, test_pem().key);
    root.write_file(kCert, "previous");
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", run(page_upload("/7084", name + "\"x.pem", test_pem().certificate)).out);
    // The tool gets the page's own copy of the certificate.
    EXPECT_EQ(0u, tool_log().find("kxprofile 2\n[-i]\n[" + root.path("/tmp/sslcert"))) << tool_log();
    EXPECT_EQ(test_pem().certificate, root.read_file(kCert));
    EXPECT_EQ("previous", root.read_file(kSave));
    EXPECT_EQ(0644u, mode_of(kCert));
    EXPECT_EQ((std::vector<std::string>{"kxprofile.imported", "kxprofile.log"}), root.list("/tmp"));
    for (const char *f : {"pwned1", "pwned2", "pwned3"})
        EXPECT_FALSE(root.exists(std::string("/") + f) || root.exists(std::string("/tmp/") + f)) << f;
    EXPECT_EQ((std::vector<std::string>{"ssl_cert.pem", "ssl_cert_save.pem", "ssl_key.pem"}),
              root.list(kSsl));
    EXPECT_STREQ("nvr.test", db.read<cert_req>("ssl_params", 0)->CommonName);
}

TEST_F(HttpsPage, InstallOfAnythingButACertificateRunsNothing)
{
    root.write_file(kCert, "previous");
    ASSERT_TRUE(daemon.start());
    std::string broken = test_pem().certificate;
    broken[broken.find('\n') + 5] = '*';
    for (const std::string &data : {std::string("not a certificate"), test_pem().key, broken}) {
        EXPECT_EQ(TEXT_HEADER "Error", run(page_upload("/7084", "c.pem", data)).out);
        EXPECT_TRUE(root.list("/tmp").empty());
    }
    // Without an upload there is no file to take.
    root.write_file("/tmp/c.pem", test_pem().certificate);
    EXPECT_EQ("", run(page_post("/7084", "/tmp/c.pem")).out);
    EXPECT_TRUE(root.exists("/tmp/c.pem"));
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ("", tool_log());
    EXPECT_EQ("previous", root.read_file(kCert));
}

// Only the certificate blocks go on, each encoded anew: bytes around them
// (configuration text for the profile tool) and a private key stay behind.
TEST_F(HttpsPage, InstallTakesOnlyTheCertificateBlocksOfTheUpload)
{
    const std::string cert = test_pem().certificate;
    std::string crlf;
    for (char ch : cert)
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    struct Case {
        const char *what;
        std::string data, installed;
    } cases[] = {
        {"configuration around", "[profile]\nadmin=1\n" + cert + "more=bytes\n\x01\x02", cert},
        {"a chain", "a\n" + cert + "b\n" + cert, cert + cert},
        {"CRLF line ends", crlf, cert},
        {"with its key", test_pem().key + cert, cert},
    };
    root.write_file(kKey, test_pem().key);
    ASSERT_TRUE(daemon.start());
    for (const Case &c : cases) {
        unlink(root.path("/tmp/kxprofile.log").c_str());
        EXPECT_EQ(TEXT_HEADER "OK", run(page_upload("/7084", "c.pem", c.data)).out) << c.what;
        EXPECT_EQ(c.installed, root.read_file(kCert)) << c.what;
        EXPECT_EQ(c.installed, root.read_file("/tmp/kxprofile.imported")) << c.what;
        EXPECT_EQ(std::string::npos, tool_log().find("c.pem")) << c.what;
        EXPECT_EQ((std::vector<std::string>{"kxprofile.imported", "kxprofile.log"}), root.list("/tmp"))
            << c.what;
    }
}

// A client name holding " & " once made the page work on the file named by
// its first part: it removed that file, and installed it when it held a
// certificate.
TEST_F(HttpsPage, InstallWorksOnTheStoredUploadWhateverItsName)
{
    root.write_file("/tmp/victim", test_pem().certificate);
    root.write_file(kCert, "previous");
    root.write_file(kKey, test_pem().key);
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "Error", run(page_upload("/7084", "victim & x.pem", "junk")).out);
    EXPECT_EQ(test_pem().certificate, root.read_file("/tmp/victim"));
    EXPECT_EQ("previous", root.read_file(kCert));
    EXPECT_EQ(TEXT_HEADER "OK", run(page_upload("/7084", "victim & x.pem", test_pem().certificate)).out);
    EXPECT_EQ(test_pem().certificate, root.read_file("/tmp/victim"));
    EXPECT_EQ((std::vector<std::string>{"kxprofile.imported", "kxprofile.log", "victim"}),
              root.list("/tmp"));
}

// A certificate the daemon does not accept never stays in place.
TEST_F(HttpsPage, RefusedInstallBringsBackThePreviousCertificate)
{
    struct Case {
        const char *previous;   // null: none installed
        DaemonScript script;
        const char *reply;
    } cases[] = {
        {"previous", DaemonScript().reply_record(REQ_INSTALL_CERT, int32_t(0)), TEXT_HEADER "Error"},
        {nullptr, DaemonScript().reply_record(REQ_INSTALL_CERT, int32_t(0)), TEXT_HEADER "Error"},
        {"previous", DaemonScript().silent(REQ_INSTALL_CERT), TEXT_ERROR},
    };
    for (const Case &c : cases) {
        if (c.previous)
            root.write_file(kCert, c.previous);
        ASSERT_TRUE(daemon.start(c.script));
        EXPECT_EQ(c.reply, run(page_upload("/7084", "c.pem", test_pem().certificate)).out);
        daemon.stop();
        if (c.previous) {
            EXPECT_EQ(c.previous, root.read_file(kCert));
            EXPECT_EQ(c.previous, root.read_file(kSave));
        } else {
            EXPECT_FALSE(root.exists(kCert));
        }
        EXPECT_EQ((std::vector<std::string>{"kxprofile.imported", "kxprofile.log"}),
                  root.list("/tmp"));
        unlink(root.path(kCert).c_str());
        unlink(root.path(kSave).c_str());
    }
}

// On a full /mnt/nand/ssl the page once asked the daemon about the
// certificate still in place (answering "OK" for an upload it never
// installed) and, after a refusal, put back a save of an earlier install.
TEST_F(HttpsPage, InstallThatCannotSaveOrCopyAnswersErrorAndAsksNobody)
{
    struct Case {
        const char *what;
        const char *blocked;   // the copy whose temporary name is taken
        DaemonScript script;
        const char *saved;     // the saved copy afterwards
    } cases[] = {
        {"saving the previous", "/ssl_cert_save.pem.new",
         DaemonScript().reply_record(REQ_INSTALL_CERT, int32_t(0)), "stale"},
        {"copying the upload", "/ssl_cert.pem.new", DaemonScript(), "previous"},
    };
    root.write_file(kKey, test_pem().key);
    for (const Case &c : cases) {
        root.write_file(kCert, "previous");
        root.write_file(kSave, "stale");
        make_dirs(root.path(kSsl + std::string(c.blocked)));
        ASSERT_TRUE(daemon.start(c.script));
        EXPECT_EQ(TEXT_HEADER "Error", run(page_upload("/7084", "c.pem", test_pem().certificate)).out)
            << c.what;
        daemon.stop();
        EXPECT_TRUE(sent(journal(), REQ_INSTALL_CERT).empty()) << c.what;
        EXPECT_EQ("previous", root.read_file(kCert)) << c.what;
        EXPECT_EQ(c.saved, root.read_file(kSave)) << c.what;
        EXPECT_EQ((std::vector<std::string>{"kxprofile.imported", "kxprofile.log"}), root.list("/tmp"))
            << c.what;
        rmdir(root.path(kSsl + std::string(c.blocked)).c_str());
    }
}

using HttpsKey = InProcessPageTest;

TEST_F(HttpsKey, KeyInstallTakesOnlyAPrivateKeyUpload)
{
    make_dirs(root.path(kSsl));
    root.add_fake("kxprofile");
    struct Case {
        std::string data;
        const char *page;
        bool installed;
    } cases[] = {
        {test_pem().certificate, TEXT_HEADER "Error", false},
        {test_pem().key, TEXT_HEADER "OK", true},
    };
    for (const Case &c : cases) {
        page.clear();
        unlink(root.path(kKey).c_str());
        stage_upload(root, "k.pem", c.data);
        std::string arg = "/tmp/k.pem";
        on_install_key(&arg[0]);
        EXPECT_EQ(c.page, page);
        EXPECT_EQ(c.installed, root.exists(kKey));
        if (c.installed) {
            EXPECT_EQ(test_pem().key, root.read_file(kKey));
            struct stat st;
            ASSERT_EQ(0, stat(root.path(kKey).c_str(), &st));
            EXPECT_EQ(0600u, st.st_mode & 07777);
        }
        // Taken or refused, the upload is gone.
        EXPECT_FALSE(root.exists("/tmp/k.pem"));
    }
    EXPECT_EQ("kxprofile 2\n[-i]\n[" + root.path("/tmp/k.pem") + "]\n",
              root.read_file("/tmp/kxprofile.log"));
    // A path that is no stored upload is not taken.
    cgiRemoveUntakenUpload();
    page.clear();
    root.write_file("/tmp/k.pem", test_pem().key);
    std::string arg = "/tmp/k.pem";
    on_install_key(&arg[0]);
    EXPECT_EQ("", page);
    EXPECT_TRUE(root.exists("/tmp/k.pem"));
}

} // namespace
