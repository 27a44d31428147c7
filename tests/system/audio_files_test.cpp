// Alarm audio files: the upload under its encoded name, the requests to the
// daemon and the list it keeps.
#include "page_requests.h"
#include "db_seed.h"
#include "kxcipher.h"
#include "kxdb.h"
#include "req_codes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds the record the tests seed, reply with and compare against. Clearing the whole struct
// first matters because DeleteRenameAndAction compares a request's payload with this record byte
// for byte, so the bytes after a short name must be zero. A name longer than the field is cut by
// snprintf and stays terminated.
alarm_audio_file audio_row(int id, int enable, const char *name)
{
    alarm_audio_file r;
    memset(&r, 0, sizeof r);
    r.id = id;
    r.enable = enable;
    snprintf(r.name, sizeof r.name, "%s", name);
    return r;
}

// Keeps the sent codes that begin with "3485:", in the order they were sent. rfind with position 0
// can match only at the start, so it works as a prefix test. Callers compare the result with
// {"3485:204/925"} or an empty list, which catches a missing log entry as well as a doubled one.
std::vector<std::string> operation_logs(const std::vector<JournalEntry> &journal)
{
    std::vector<std::string> codes = sent_codes(journal);
    std::vector<std::string> logs;
    for (const std::string &c : codes)
        if (c.rfind("3485:", 0) == 0)
            logs.push_back(c);
    return logs;
}

// Checks the codec both ways: the encoder writes '-' and '_' and no padding, while the decoder
// also takes correct padding. The bytes fb ff split into the six-bit values 62, 63 and 60, which
// gives "-_8", so that case covers both characters in which the URL alphabet differs from the
// standard one.
TEST(AudioFiles, UrlSafeBase64)
{
    struct Case {
        std::string plain, text;
    } cases[] = {
        {"alarm.wav", "YWxhcm0ud2F2"}, {"BELL.WAV", "QkVMTC5XQVY"}, {"Door bell", "RG9vciBiZWxs"},
        {"a", "YQ"}, {"ab", "YWI"}, {"\xfb\xff", "-_8"},
    };
    for (const Case &c : cases) {
        char out[128];
        // The returned length leaves out the terminator. The comparison with out as a C string
        // then shows that the terminator was written too.
        EXPECT_EQ(static_cast<int>(c.text.size()),
                  base64EncodeUrl(reinterpret_cast<const unsigned char *>(c.plain.data()),
                                  static_cast<int>(c.plain.size()), out, sizeof out));
        EXPECT_EQ(c.text, out);
        unsigned char back[128];
        int n = base64DecodeUrl(c.text.c_str(), back, sizeof back);
        // A failed decode returns -1, which would turn into a huge length if it went straight to
        // the string constructor.
        EXPECT_EQ(c.plain, std::string(reinterpret_cast<char *>(back), n > 0 ? n : 0));
    }
    char small[12];
    EXPECT_EQ(0, base64EncodeUrl(reinterpret_cast<const unsigned char *>("alarm.wav"), 9, small,
                                 sizeof small));
    EXPECT_STREQ("", small);   // 12 characters do not fit in 12 bytes
    // Empty input also returns 0, the same value as a buffer that is too small, so the return
    // value alone does not tell a caller which of the two happened.
    EXPECT_EQ(0, base64EncodeUrl(reinterpret_cast<const unsigned char *>(""), 0, small, sizeof small));
    unsigned char out[64];
    EXPECT_EQ(3, base64DecodeUrl("YWJj", out, sizeof out));
    EXPECT_EQ(2, base64DecodeUrl("YWI=", out, sizeof out));
    EXPECT_EQ(0, base64DecodeUrl("", out, sizeof out));
    for (const char *bad : {"Y", "YW+j", "YW/j", "YW=j", "YWJ", "a.b", "YWI==="})
        EXPECT_EQ(-1, base64DecodeUrl(bad, out, sizeof out)) << bad;
    // Three decoded bytes do not fit in two. The decoder reports an error instead of returning the
    // part that fits.
    EXPECT_EQ(-1, base64DecodeUrl("YWJj", out, 2));
}

// The stored name is the encoding of the client's file name without its directory, with the case
// kept: "D:\sounds\BELL.WAV" becomes the encoding of "BELL.WAV". The extension is matched in any
// case but must come last, so "a.wav.sh" is refused.
TEST(AudioFiles, UploadIsStoredUnderItsEncodedName)
{
    // 104 bytes encode to 139 characters: 34 full groups give 136, and the two bytes left over
    // give 3 more.
    const std::string longName = std::string(100, 'x') + ".wav";
    struct Case {
        std::string client;
        std::string out;
        std::string stored;   // empty: the upload is gone
    } cases[] = {
        {"alarm.wav", "CGI OK status:[0], data:[YWxhcm0ud2F2]", "YWxhcm0ud2F2"},
        {"D:\\sounds\\BELL.WAV", "CGI OK status:[0], data:[QkVMTC5XQVY]", "QkVMTC5XQVY"},
        {"Alarm.Wav", "CGI OK status:[0], data:[QWxhcm0uV2F2]", "QWxhcm0uV2F2"},
        {"song.mp3", "CGI ERROR status:[-1], data:[]", ""},
        {"a.wav.sh", "CGI ERROR status:[-1], data:[]", ""},
        // Its encoding would not fit the name field.
        {longName, "CGI ERROR status:[-1], data:[]", ""},
    };
    for (const Case &c : cases) {
        TestRoot root;
        // Unrelated WAV files in both spellings are there to show that handling an upload,
        // accepted or refused, touches no other file in the directory.
        root.write_file("/tmp/other.wav", "keep");
        root.write_file("/tmp/other.WAV", "keep");
        CgiResult r = run_page(root, page_upload("/6321", c.client, "RIFF....WAVE"));
        EXPECT_EQ(TEXT_HEADER + c.out, r.out) << c.client;
        // The expected list is in byte order, where 'W' comes before 'w'. That is also why it is
        // sorted again after the stored name is added.
        std::vector<std::string> left = {"other.WAV", "other.wav"};
        if (!c.stored.empty()) {
            left.push_back(c.stored);
            std::sort(left.begin(), left.end());
            EXPECT_EQ("RIFF....WAVE", root.read_file("/tmp/" + c.stored));
        }
        EXPECT_EQ(left, root.list("/tmp")) << c.client;   // the others stay, no temporaries
    }
    // A refused upload still leaves a log line. It carries the path the upload had, and the empty
    // name shows that no encoded name was given out.
    TestRoot root;
    run_page(root, page_upload("/6321", "song.mp3", "ID3"));
    EXPECT_NE(std::string::npos,
              root.read_file("/mnt/nand/cgi_log.txt")
                  .find("qmr upload_audio_file ret:[0], pData:[/tmp/song.mp3], name:[]"));
}

// A plain GET that merely names a path must not be taken for an upload, even when the file exists
// and ends in .wav. The final listing proves that neither file was renamed or removed.
TEST(AudioFiles, UploadPathNeedsAnUpload)
{
    TestRoot root;
    root.write_file("/tmp/cgilockfile", "");
    root.write_file("/tmp/x.wav", "x");
    for (const char *text : {"/tmp/cgilockfile", "/tmp/x.wav", "/tmp/../tmp/x.wav", ""}) {
        EXPECT_EQ(TEXT_HEADER "CGI ERROR status:[-1], data:[]",
                  run_page(root, page_get("/6321", text)).out)
            << text;
    }
    EXPECT_EQ(std::vector<std::string>({"cgilockfile", "x.wav"}), root.list("/tmp"));
}

// Adding renames the upload to the encoded display name and sends that name to the daemon. The
// second case shows that the rename stays in place when the daemon never answers, although the
// page reports an error. The refused bodies cover a path, an unencoded name, an encoded "a.txt",
// an upload that does not exist, and missing or unusable display names. A display name of 96
// characters encodes to 128, which would fill the 128 byte payload and leave no room for a
// terminator.
TEST(AudioFiles, AddRegistersTheUploadUnderItsDisplayName)
{
    struct Case {
        std::string body;
        bool answers;
        std::string out;
        std::string file_after;   // the name the upload has afterwards
    } cases[] = {
        {"{\"uploadName\": \"YWxhcm0ud2F2\", \"name\": \"Door bell\"}", true,
         JSON_HEADER "{ \"status\": 0 }", "RG9vciBiZWxs"},
        {"{\"uploadName\": \"YWxhcm0ud2F2\", \"name\": \"Door bell\"}", false, JSON_ERROR,
         "RG9vciBiZWxs"},
        {"{\"uploadName\": \"../tmp/YWxhcm0ud2F2\", \"name\": \"x\"}", true, JSON_ERROR,
         "YWxhcm0ud2F2"},
        {"{\"uploadName\": \"alarm.wav\", \"name\": \"x\"}", true, JSON_ERROR, "YWxhcm0ud2F2"},
        {"{\"uploadName\": \"YS50eHQ\", \"name\": \"x\"}", true, JSON_ERROR, "YWxhcm0ud2F2"},
        {"{\"uploadName\": \"QkVMTC5XQVY\", \"name\": \"x\"}", true, JSON_ERROR, "YWxhcm0ud2F2"},
        {"{\"uploadName\": \"YWxhcm0ud2F2\", \"name\": \"\"}", true, JSON_ERROR, "YWxhcm0ud2F2"},
        {"{\"uploadName\": \"YWxhcm0ud2F2\", \"name\": \"" + std::string(96, 'n') + "\"}", true,
         JSON_ERROR, "YWxhcm0ud2F2"},
        {"{\"uploadName\": \"YWxhcm0ud2F2\"}", true, JSON_ERROR, "YWxhcm0ud2F2"},
        {"uploadName=YWxhcm0ud2F2", true, JSON_ERROR, "YWxhcm0ud2F2"},
    };
    for (const Case &c : cases) {
        TestRoot root;
        root.write_file("/tmp/YWxhcm0ud2F2", "RIFF");
        root.write_file("/tmp/YS50eHQ", "text");   // an encoded name, but not of a WAV file
        DaemonHarness daemon(root);
        DaemonScript script;
        if (c.answers)
            script.reply(REQ_ADD_AUDIO_FILE, int_bytes(int32_t{0}));
        else
            script.silent(REQ_ADD_AUDIO_FILE);
        ASSERT_TRUE(daemon.start(script));
        EXPECT_EQ(c.out, run_page(root, page_post("/6322", c.body)).out) << c.body;
        daemon.stop();
        EXPECT_EQ("RIFF", root.read_file("/tmp/" + c.file_after)) << c.body;
        EXPECT_EQ("text", root.read_file("/tmp/YS50eHQ"));
        auto journal = daemon.journal();
        auto add = sent(journal, REQ_ADD_AUDIO_FILE);
        // An unchanged file name marks a refused body. Refusal has to come before any request, so
        // the journal must be completely empty, log entries included.
        if (c.file_after == "YWxhcm0ud2F2") {
            EXPECT_TRUE(journal.empty()) << c.body;
            continue;
        }
        ASSERT_EQ(1u, add.size());
        // The payload is a fixed 128 bytes with zeros after the 12 characters of the name, so the
        // comparison also checks the padding.
        Bytes name(128, 0);
        memcpy(name.data(), "RG9vciBiZWxs", 12);
        EXPECT_EQ(name, add[0].payload);
        // The operation is logged only once the daemon has answered. A timeout leaves the request
        // in the journal without a log entry.
        EXPECT_EQ(c.answers ? std::vector<std::string>({"3485:204/925"}) : std::vector<std::string>(),
                  operation_logs(journal));
    }
}

// Valid ids run from 0 to 9 and the delete mask has one bit for each. 513 is 512 + 1, so it
// selects ids 9 and 0, while 1024 is bit 10 and is refused, as is an empty mask. A rename sends a
// whole record with enable set to 1 and the name encoded, "New" becoming "TmV3".
TEST(AudioFiles, DeleteRenameAndAction)
{
    alarm_audio_file renamed = audio_row(2, 1, "TmV3");
    struct Case {
        const char *path;
        std::string body;
        int code;     // 0: nothing sent
        Bytes payload;
    } cases[] = {
        {"/6323", "{\"idMask\": 513}", REQ_DELETE_AUDIO_FILES, int_bytes(int32_t{513})},
        {"/6323", "{\"idMask\": 1024}", 0, {}},
        {"/6323", "{\"idMask\": 0}", 0, {}},
        {"/6323", "{}", 0, {}},
        {"/6324", "{\"id\": 2, \"name\": \"New\"}", REQ_RENAME_AUDIO_FILE, record_bytes(renamed)},
        {"/6324", "{\"id\": 10, \"name\": \"New\"}", 0, {}},
        {"/6324", "{\"id\": -1, \"name\": \"New\"}", 0, {}},
        {"/6324", "{\"name\": \"New\"}", 0, {}},
        {"/6324", "{\"id\": 2, \"name\": \"\"}", 0, {}},
        {"/6325", "{\"id\": 9}", REQ_AUDIO_FILE_ACTION, int_bytes(int32_t{9})},
        {"/6325", "{\"id\": 10}", 0, {}},
        {"/6325", "id=1", 0, {}},
    };
    for (const Case &c : cases) {
        for (bool answers : {true, false}) {
            // A body that sends nothing cannot depend on whether the daemon answers, so one run is
            // enough.
            if (!c.code && !answers)
                continue;
            TestRoot root;
            DaemonHarness daemon(root);
            DaemonScript script;
            for (int code : {REQ_DELETE_AUDIO_FILES, REQ_RENAME_AUDIO_FILE, REQ_AUDIO_FILE_ACTION}) {
                // The odd status -7 shows that the page passes the daemon's own value on instead
                // of reporting a fixed one.
                if (answers)
                    script.reply(code, int_bytes(int32_t{-7}));
                else
                    script.silent(code);
            }
            ASSERT_TRUE(daemon.start(script));
            CgiResult r = run_page(root, page_post(c.path, c.body));
            daemon.stop();
            auto journal = daemon.journal();
            if (!c.code) {
                EXPECT_EQ(JSON_ERROR, r.out) << c.body;
                EXPECT_TRUE(journal.empty()) << c.body;
                continue;
            }
            EXPECT_EQ(answers ? JSON_HEADER "{ \"status\": -7 }" : JSON_ERROR, r.out) << c.body;
            auto requests = sent(journal, c.code);
            ASSERT_EQ(1u, requests.size()) << c.body;
            EXPECT_EQ(c.payload, requests[0].payload) << c.body;
            // The action changes nothing and is not logged.
            bool logged = answers && c.code != REQ_AUDIO_FILE_ACTION;
            // Logging depends on getting an answer, not on success: delete and rename are logged
            // here even though the status is -7.
            EXPECT_EQ(logged ? std::vector<std::string>({"3485:204/925"}) : std::vector<std::string>(),
                      operation_logs(journal))
                << c.body;
        }
    }
}

// Row 1 is left out because it is not enabled. Rows 2 and 3 are listed without a "name" key, since
// one name is empty and "!!" cannot be decoded; a bad name does not drop the row or fail the page.
// A reply of the wrong size or no reply at all gives an error, not an empty list.
TEST(AudioFiles, ListShowsTheFilesInUse)
{
    std::vector<alarm_audio_file> rows = {
        audio_row(0, 1, "RG9vciBiZWxs"), audio_row(1, 0, "TmV3"), audio_row(2, 1, ""),
        audio_row(3, 1, "!!"), audio_row(4, 1, "TmV3"),
    };
    Bytes shorter(135, 0);
    struct Case {
        DaemonScript script;
        std::string out;
    } cases[] = {
        {DaemonScript().reply(REQ_GET_AUDIO_FILES, record_bytes(rows)),
         JSON_HEADER "{ \"audioFileList\": [ { \"id\": 0, \"enable\": 1, \"name\": \"Door bell\" }, "
                     "{ \"id\": 2, \"enable\": 1 }, { \"id\": 3, \"enable\": 1 }, "
                     "{ \"id\": 4, \"enable\": 1, \"name\": \"New\" } ], \"status\": 0 }"},
        {DaemonScript().reply(REQ_GET_AUDIO_FILES, shorter), JSON_ERROR},
        {DaemonScript().silent(REQ_GET_AUDIO_FILES), JSON_ERROR},
    };
    for (const Case &c : cases) {
        TestRoot root;
        DaemonHarness daemon(root);
        ASSERT_TRUE(daemon.start(c.script));
        EXPECT_EQ(c.out, run_page(root, page_get("/6320")).out);
    }
}

// The daemon substitute keeps the list in the database: a whole round.
TEST(AudioFiles, RoundTripThroughTheDaemonSubstitute)
{
    TestRoot root;
    DbSeed db(root);
    db.record("alarm_audio_file", 0, audio_row(0, 1, "TmV3"));
    DaemonHarness daemon(root);
    ASSERT_TRUE(daemon.start());
    // The substitute reads and writes the database before it answers; under
    // the sanitizers in a full parallel run that can outlast the scaled
    // wait, so these pages wait in real time.
    auto real_time = [](CgiRequest req) {
        req.env.emplace_back("NVR_TIME_SCALE", "1");
        return req;
    };
    EXPECT_EQ(TEXT_HEADER "CGI OK status:[0], data:[YWxhcm0ud2F2]",
              run_page(root, real_time(page_upload("/6321", "alarm.wav", "RIFF"))).out);
    EXPECT_EQ(JSON_HEADER "{ \"status\": 0 }",
              run_page(root, real_time(page_post("/6322", "{\"uploadName\": \"YWxhcm0ud2F2\", \"name\": \"Door bell\"}"))).out);
    EXPECT_EQ(JSON_HEADER "{ \"status\": 0 }",
              run_page(root, real_time(page_post("/6324", "{\"id\": 0, \"name\": \"Old\"}"))).out);
    EXPECT_EQ(JSON_HEADER "{ \"status\": 0 }", run_page(root, real_time(page_post("/6325", "{\"id\": 1}"))).out);
    EXPECT_EQ(JSON_HEADER "{ \"audioFileList\": [ { \"id\": 0, \"enable\": 1, \"name\": \"Old\" }, "
                          "{ \"id\": 1, \"enable\": 1, \"name\": \"Door bell\" } ], \"status\": 0 }",
              run_page(root, real_time(page_get("/6320"))).out);
    EXPECT_EQ(JSON_HEADER "{ \"status\": 0 }", run_page(root, real_time(page_post("/6323", "{\"idMask\": 1}"))).out);
    EXPECT_EQ(JSON_HEADER "{ \"status\": -1 }", run_page(root, real_time(page_post("/6325", "{\"id\": 0}"))).out);
    EXPECT_EQ(JSON_HEADER "{ \"audioFileList\": [ { \"id\": 1, \"enable\": 1, \"name\": \"Door bell\" } ], "
                          "\"status\": 0 }",
              run_page(root, real_time(page_get("/6320"))).out);
}

} // namespace
