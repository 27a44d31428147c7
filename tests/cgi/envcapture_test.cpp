// The environment capture: a request's globals and files written, restored, or refused when broken.
#include "request/cgi_env.h"
#include "request/cgi_form.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The texts of the capture file after the version, in file order.
const char **const kTexts[] = {
    &cgiServerSoftware, &cgiServerName, &cgiGatewayInterface, &cgiServerProtocol,
    &cgiServerPort, &cgiRequestMethod, &cgiPathInfo, &cgiPathTranslated, &cgiScriptName,
    &cgiQueryString, &cgiRemoteHost, &cgiRemoteAddr, &cgiAuthType, &cgiRemoteUser,
    &cgiRemoteIdent, &cgiContentType, &cgiAccept, &cgiUserAgent, &cgiReferrer, &cgiCookie};

// Packs v lowest byte first, whatever the host's own byte order: 1234 is 0x04D2 and becomes D2 04
// 00 00.
std::string le32(uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// A text is its byte count and then its bytes, with no terminator, so CR LF inside a value needs
// no escaping and an empty text is just four zero bytes.
std::string str(const std::string &s)
{
    return le32(static_cast<uint32_t>(s.size())) + s;
}

// SetUp gives the globals texts that differ, so a capture that swaps two of them cannot match.
// Tests queue entries with add() and compare the file with header() followed by the entry bytes
// spelled out by hand.
class EnvCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_.enter();
        // Growth would move the strings, and a short one such as "text0" can keep its characters
        // inside the object, so pointers taken earlier would dangle.
        texts_.reserve(std::size(kTexts));   // the globals point into these
        for (size_t i = 0; i < std::size(kTexts); ++i) {
            texts_.push_back("text" + std::to_string(i));
            *kTexts[i] = texts_.back().c_str();
        }
        snprintf(cgiContentTypeData, sizeof cgiContentTypeData, "multipart/form-data");
        cgiContentType = cgiContentTypeData;
        cgiServerAddr = "host:8080";
        cgiContentLength = 1234;
    }
    void TearDown() override
    {
        // The globals are reset as well, because texts_ dies with the fixture and they would go on
        // pointing into it.
        cgiReleaseAll();
        for (const char **t : kTexts)
            *t = "";
        cgiServerAddr = "";
        cgiContentLength = 0;
        unsetenv("NVR_ROOT");
    }
    // Appends a heap-built entry to cgiEntryList, which cgiReleaseAll() later empties. calloc
    // leaves next null, and the walk to the tail relies on that to stop.
    void add(const std::string &name, const std::string &value, const std::string &fileName,
             const std::string &bytes, bool file)
    {
        cgiEntryRecord *e = static_cast<cgiEntryRecord *>(calloc(1, sizeof(cgiEntryRecord)));
        std::string temp;
        if (file) {
            temp = "/tmp/cgicsrc" + std::to_string(count_++);
            root_.write_file(temp, bytes);
        }
        e->attr = strdup(name.c_str());
        e->value = strdup(value.c_str());
        // For a file the length is that of its bytes on disk, not of value, which the tests leave
        // empty.
        e->valueLength = static_cast<int>(file ? bytes.size() : value.size());
        e->fileName = strdup(fileName.c_str());
        e->contentType = strdup(file ? "application/octet-stream" : "");
        e->tfileName = strdup(temp.c_str());
        cgiEntryRecord **tail = &cgiEntryList;
        while (*tail)
            tail = &(*tail)->next;
        *tail = e;
    }
    // The capture of the SetUp request with no entries.
    std::string header() const
    {
        // Index 15 below is cgiContentType in kTexts, the one text that SetUp replaces after its
        // loop.
        std::string s = str("CGIC2.0");
        for (size_t i = 0; i < std::size(kTexts); ++i)
            s += str(i == 15 ? "multipart/form-data" : texts_[i]);
        return s + le32(1234) + str("host:8080");
    }
    TestRoot root_;
    std::vector<std::string> texts_;
    // Starts at 0 for each test, as gtest builds a new fixture every time, so a test can name its
    // first file as /tmp/cgicsrc0.
    int count_ = 0;
};

TEST_F(EnvCapture, RoundTripRestoresGlobalsEntriesAndFiles)
{
    add("a", "1\r\n2", "", "", false);
    add("f", "", "one.bin", std::string(2500, '1'), true);
    add("f", "", "two.bin", "22", true);   // same name, bytes of its own
    ASSERT_EQ(cgiEnvironmentSuccess, cgiWriteEnvironment("/tmp/capture"));
    std::string file = root_.read_file("/tmp/capture");
    EXPECT_EQ(0u, file.find(header()));
    // An entry is four texts, a length and a flag; the file's bytes follow only when the flag is
    // 1. Field "a" thus ends with 4 and 0, and "two.bin" with 2, 1 and "22".
    EXPECT_EQ(header() + str("a") + str("1\r\n2") + str("") + str("") + le32(4) + le32(0) +
                  str("f") + str("") + str("one.bin") + str("application/octet-stream") +
                  le32(2500) + le32(1) + std::string(2500, '1') + str("f") + str("") +
                  str("two.bin") + str("application/octet-stream") + le32(2) + le32(1) + "22",
              file);

    cgiReleaseAll();   // removes the entries' files
    for (const char **t : kTexts)
        *t = "";
    // With the texts and the length wiped, their values checked below can only have come from the
    // capture.
    cgiContentLength = 0;
    ASSERT_EQ(cgiEnvironmentSuccess, cgiReadEnvironment("/tmp/capture"));
    EXPECT_TRUE(cgiEnvRestored);
    for (size_t i = 0; i < std::size(kTexts); ++i)
        EXPECT_STREQ(i == 15 ? "multipart/form-data" : texts_[i].c_str(), *kTexts[i]) << i;
    EXPECT_STREQ("host:8080", cgiServerAddr);
    EXPECT_EQ(1234, cgiContentLength);
    EXPECT_STREQ("", cgiMultipartBoundary);

    std::vector<std::string> temps;
    std::vector<std::string> bytes;
    int n = 0;
    for (cgiEntryRecord *e = cgiEntryList; e; e = e->next, ++n) {
        if (e->tfileName[0]) {
            // The source files went with the release above, so bytes readable under this prefix
            // are in files that the read created.
            EXPECT_EQ(0, strncmp(e->tfileName, "/tmp/cgic", 9));
            temps.push_back(e->tfileName);
            bytes.push_back(root_.read_file(e->tfileName));
        }
    }
    EXPECT_EQ(3, n);
    EXPECT_STREQ("1\r\n2", cgiEntryList->value);
    EXPECT_STREQ("two.bin", cgiEntryList->next->next->fileName);
    EXPECT_EQ((std::vector<std::string>{std::string(2500, '1'), "22"}), bytes);

    cgiReleaseAll();   // frees the restored texts and removes the new files
    EXPECT_FALSE(cgiEnvRestored);
    EXPECT_STREQ("", cgiCookie);
    for (const std::string &t : temps)
        EXPECT_FALSE(root_.exists(t));
}

TEST_F(EnvCapture, ResultsOfBrokenCaptures)
{
    std::string good = header() + str("k") + str("v") + str("") + str("") + le32(1) + le32(0);
    std::string withFile = header() + str("f") + str("") + str("x") + str("t") + le32(5) + le32(1) + "12345";
    // A break in the environment gives IO, one in an entry gives Memory. The 40-byte cut falls
    // after the version (11 bytes) and three texts (9 each), two bytes into the fourth length.
    // "entry cut short" keeps one of the four flag bytes, "file cut short" three of the five file
    // bytes.
    struct Case {
        const char *what;
        std::string file;
        cgiEnvironmentResultType r;
    } cases[] = {
        {"complete", good, cgiEnvironmentSuccess},
        {"with a file", withFile, cgiEnvironmentSuccess},
        {"older version", str("CGIC1.0") + good.substr(str("CGIC2.0").size()), cgiEnvironmentWrongVersion},
        {"empty file", "", cgiEnvironmentIO},
        {"cut in the environment", header().substr(0, 40), cgiEnvironmentIO},
        {"length past the end", str("CGIC2.0") + le32(0x7fffffff) + "x", cgiEnvironmentIO},
        {"entry cut short", good.substr(0, good.size() - 3), cgiEnvironmentMemory},
        {"file cut short", withFile.substr(0, withFile.size() - 2), cgiEnvironmentMemory},
    };
    for (const Case &c : cases) {
        root_.write_file("/tmp/capture", c.file);
        EXPECT_EQ(c.r, cgiReadEnvironment("/tmp/capture")) << c.what;
        // A refused capture must leave nothing half restored, and this is checked before the
        // release could tidy it up.
        if (c.r != cgiEnvironmentSuccess) {
            EXPECT_EQ(nullptr, cgiEntryList) << c.what;
            EXPECT_FALSE(cgiEnvRestored) << c.what;
        }
        cgiReleaseAll();
        std::vector<std::string> left = root_.list("/tmp");
        EXPECT_EQ(std::vector<std::string>{"capture"}, left) << c.what;
    }
    EXPECT_EQ(cgiEnvironmentIO, cgiReadEnvironment("/tmp/none"));
}

TEST_F(EnvCapture, FailedWriteLeavesNoFile)
{
    EXPECT_EQ(cgiEnvironmentIO, cgiWriteEnvironment("/nofolder/capture"));
    add("f", "", "gone.bin", "abc", true);
    unlink(root_.path("/tmp/cgicsrc0").c_str());
    // A file that cannot be opened is saved as "no file".
    ASSERT_EQ(cgiEnvironmentSuccess, cgiWriteEnvironment("/tmp/capture"));
    // The length stays 3 but the flag is 0, so a reader expects no bytes after it.
    EXPECT_EQ(header() + str("f") + str("") + str("gone.bin") + str("application/octet-stream") +
                  le32(3) + le32(0),
              root_.read_file("/tmp/capture"));
    // One that is shorter than its entry says would make an unreadable capture.
    root_.write_file("/tmp/cgicsrc0", "a");
    // The entry claims 3 bytes and the file has 1. The capture left by the successful write above
    // has to vanish too.
    EXPECT_EQ(cgiEnvironmentIO, cgiWriteEnvironment("/tmp/capture"));
    EXPECT_FALSE(root_.exists("/tmp/capture"));
}

} // namespace
