// The multipart reader: fields and files of an upload, and bodies it refuses.
#include "request/cgi_env.h"
#include "request/cgi_multipart.h"
#include "test_root.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// A body on cgiIn with its CONTENT_LENGTH and boundary.
class Body : public ::testing::Test {
protected:
    void SetUp() override { root_.enter(); }
    void TearDown() override
    {
        cgiReleaseAll();
        close_body();
        cgiIn = stdin;
        cgiContentLength = 0;
        cgiMultipartBoundary = "";
        unsetenv("NVR_ROOT");
    }
    // declared stands in for CONTENT_LENGTH; -1 means the size of data, counted without the spare
    // byte. Tables call this once per case, so it closes the last stream and zeroes mp_, which
    // starts the reader with an empty ring and offset 0.
    void open_body(const std::string &data, int declared = -1, const char *boundary = "XYZ")
    {
        close_body();
        // Kept in a member because fmemopen reads the buffer in place.
        data_ = data;
        // fmemopen of an empty buffer is refused; one spare byte is never read.
        data_.push_back('\0');
        in_ = fmemopen(&data_[0], data_.size(), "rb");
        ASSERT_NE(nullptr, in_);
        cgiIn = in_;
        cgiContentLength = declared < 0 ? static_cast<int>(data.size()) : declared;
        cgiMultipartBoundary = boundary;
        memset(&mp_, 0, sizeof mp_);
    }
    void close_body()
    {
        if (in_)
            fclose(in_);
        in_ = nullptr;
    }
    // Returns fewer than n bytes when the body runs out. A failed read comes back as an empty
    // string, and rest() stops on that.
    std::string read(int n)
    {
        std::string s(static_cast<size_t>(n), '\0');
        int got = mpRead(&mp_, &s[0], n);
        s.resize(got < 0 ? 0 : static_cast<size_t>(got));
        return s;
    }
    std::string rest()
    {
        std::string all;
        for (std::string s; !(s = read(64)).empty();)
            all += s;
        return all;
    }

    TestRoot root_;
    std::string data_;
    FILE *in_ = nullptr;
    cgiMultipartStream mp_;
};

using MultipartReader = Body;

TEST_F(MultipartReader, ReadsNoFurtherThanTheContentLength)
{
    // The read asks for 10 bytes and gets the 4 declared. After that a read gives -1, though one
    // for 0 bytes still gives 0. ftell shows that the source was not read ahead past the length.
    open_body("abcdef", 4);
    EXPECT_EQ("abcd", read(10));
    EXPECT_EQ(-1, mpRead(&mp_, data_.data(), 1));
    EXPECT_EQ(0, mpRead(&mp_, data_.data(), 0));
    EXPECT_EQ(4, ftell(cgiIn));
    EXPECT_EQ(4, mp_.offset);
}

TEST_F(MultipartReader, PushedBackBytesComeFirstAndInOrder)
{
    // offset follows what the caller holds: 3 read and 2 given back leave 1. The next read takes
    // "bc" from the ring and "d" from the input.
    open_body("abcdefgh");
    EXPECT_EQ("abc", read(3));
    ASSERT_EQ(0, mpPutBack(&mp_, "bc", 2));
    EXPECT_EQ(1, mp_.offset);
    EXPECT_EQ("bcd", read(3));
    // A push-back while the ring still holds bytes goes in front of them.
    ASSERT_EQ(0, mpPutBack(&mp_, "xy", 2));
    EXPECT_EQ("x", read(1));
    // "y" is still in the ring, so "q" comes before it and both come before the unread "efgh".
    ASSERT_EQ(0, mpPutBack(&mp_, "q", 1));
    EXPECT_EQ("qyefgh", rest());
    // 13 handed out, 5 pushed back.
    EXPECT_EQ(8, mp_.offset);
}

TEST_F(MultipartReader, RingWrapsAndRefusesWhatDoesNotFit)
{
    std::string data;
    for (int i = 0; i < 5000; ++i)
        data += static_cast<char>('a' + i % 26);
    open_body(data);
    // Read three, give two back: the positions go round the ring many times.
    std::string seen;
    // Each round moves on by one byte, so after 4998 rounds two bytes are left; the short read
    // returns them and ends the loop.
    while (true) {
        std::string s = read(3);
        if (s.size() < 3) {
            seen += s;
            break;
        }
        seen += s[0];
        ASSERT_EQ(0, mpPutBack(&mp_, s.data() + 1, 2));
    }
    EXPECT_EQ(data, seen);

    open_body("z");
    // The ring holds one byte less than its size, so this fills it. The refused "s" must not
    // disturb what is there.
    std::string full(CGI_MP_RING_SIZE - 1, 'r');
    EXPECT_EQ(0, mpPutBack(&mp_, full.data(), static_cast<int>(full.size())));
    EXPECT_EQ(-1, mpPutBack(&mp_, "s", 1));
    EXPECT_EQ(full + "z", rest());
}

using BoundaryScan = Body;

TEST_F(BoundaryScan, PartBodyEndsAtTheDelimiter)
{
    // The CR LF before the dashes belongs to the delimiter, not to the text. Of the two bytes
    // after the boundary, CR LF or an unknown pair is swallowed, while "--" is put back so the
    // caller can see the end of the body; fewer than two give 2. With first set no CR LF is
    // needed, so "preamble\r\n" keeps its own.
    struct Case {
        const char *what;
        std::string input;
        bool first;
        int result;
        std::string text, after;
    } cases[] = {
        {"plain", "abc\r\n--XYZ\r\nrest", false, 0, "abc", "rest"},
        {"partial delimiters are data", "a\r\n--XY\r\n-\r\r\n--XYZ\r\nr", false, 0, "a\r\n--XY\r\n-\r", "r"},
        {"closing dashes stay", "\r\r\n--XYZ--\r\n", false, 0, "\r", "--\r\n"},
        {"other pair dropped", "d\r\n--XYZab", false, 0, "d", ""},
        {"nul bytes counted", std::string("a\0b\r\n--XYZ\r\n", 12), false, 0, std::string("a\0b", 3), ""},
        {"first has no CR LF", "preamble\r\n--XYZ\r\nnext", true, 0, "preamble\r\n", "next"},
        {"first, dash run", "---XYZ\r\nnext", true, 0, "-", "next"},
        {"empty part", "\r\n--XYZ\r\n", false, 0, "", ""},
        {"too short after", "abc\r\n--XYZ-", false, 2, "", ""},
        {"no delimiter", "no delimiter here", false, 2, "", ""},
        {"long text", std::string(1000, 'x') + "\r\n--XYZ\r\n", false, 0, std::string(1000, 'x'), ""},
    };
    for (const Case &c : cases) {
        open_body(c.input);
        // An address that is neither null nor allocated proves that the failure path writes the
        // null itself; the free below has to skip it.
        char *text = reinterpret_cast<char *>(1);
        int length = -1;
        EXPECT_EQ(c.result, cgiReadUntilBoundary(&mp_, nullptr, &text, &length, c.first)) << c.what;
        if (c.result == 0) {
            ASSERT_NE(nullptr, text) << c.what;
            EXPECT_EQ(c.text, std::string(text, static_cast<size_t>(length))) << c.what;
            EXPECT_EQ('\0', text[length]) << c.what;
            EXPECT_EQ(c.after, rest()) << c.what;
        } else {
            EXPECT_EQ(nullptr, text) << c.what;
            EXPECT_EQ(0, length) << c.what;
        }
        free(text == reinterpret_cast<char *>(1) ? nullptr : text);
    }
}

TEST_F(BoundaryScan, FileDestinationGetsTheBytes)
{
    std::string data = "line\r\n--XY\0Z\r\n" + std::string(3000, 'f');
    open_body(data + "\r\n--XYZ--");
    FILE *f = tmpfile();
    ASSERT_NE(nullptr, f);
    int length = 0;
    // With a file given the text pointer may be null, and length still counts the bytes. The data
    // holds CR LF and "--XY" followed by another byte than Z, so a broken-off match must reach the
    // file whole.
    EXPECT_EQ(0, cgiReadUntilBoundary(&mp_, f, nullptr, &length, false));
    EXPECT_EQ(static_cast<int>(data.size()), length);
    // The ten bytes of extra room would show anything written beyond the data.
    std::string got(data.size() + 10, '\0');
    rewind(f);
    got.resize(fread(&got[0], 1, got.size(), f));
    fclose(f);
    EXPECT_EQ(data, got);
}

using PartHeader = Body;

TEST_F(PartHeader, NameAndValueOfOneLine)
{
    // A line ends at CR LF, LF or CR, and the byte after a lone CR is kept. A ':' in the value is
    // dropped with the blank after it, so "v: w" becomes "vw", while "a b.cfg" keeps its space.
    // "NoValue" returns false but still fills name; an empty line leaves both empty. Overlong
    // parts are cut to 63 characters and the rest of the line is consumed.
    struct Case {
        std::string input;
        bool ok;
        std::string name, value, after;
    } cases[] = {
        {"Content-Type: text/plain\r\nX", true, "Content-Type", "text/plain", "X"},
        {"Content-Disposition: form-data; filename=\"D:\\a b.cfg\"\r\n", true,
         "Content-Disposition", "form-data; filename=\"D\\a b.cfg\"", ""},
        {"  N a m e :  v: w\nX", true, "Name", "vw", "X"},
        {"Name:value\rX", true, "Name", "value", "X"},
        {":lead\r\n", false, ":lead", "", ""},
        {"NoValue\r\n", false, "NoValue", "", ""},
        {"Name:   \r\n", false, "Name", "", ""},
        {"\r\nnext", false, "", "", "next"},
        {"Name: at the end", false, "", "", ""},
        {std::string(100, 'n') + ": " + std::string(100, 'v') + "\r\n", true, std::string(63, 'n'),
         std::string(63, 'v'), ""},
    };
    for (const Case &c : cases) {
        open_body(c.input);
        char name[64], value[64];
        EXPECT_EQ(c.ok, cgiReadPartHeaderLine(&mp_, name, sizeof name, value, sizeof value)) << c.input;
        EXPECT_EQ(c.name, name) << c.input;
        EXPECT_EQ(c.value, value) << c.input;
        EXPECT_EQ(c.after, rest()) << c.input;
    }
}

TEST(PartDisposition, MainValueAndAskedParameters)
{
    // Parameter names match in any case, and a ';' inside quotes does not split. An unquoted value
    // keeps its trailing blank ("f "), an unterminated quote runs to the end, and a 16-byte buffer
    // takes 15 characters.
    struct Case {
        const char *value;
        std::string main, name, filename;
    } cases[] = {
        {"form-data; name=\"file\"; filename=\"a;b.txt\"", "form-data", "file", "a;b.txt"},
        {"  \"quoted main\"junk; NAME=x", "quoted main", "x", ""},
        {"form-data; other=\"1\"; name=v;FileName = f ", "form-data", "v", "f "},
        {"form-data; name x; filename=y", "form-data", "", ""},   // no '=' ends the split
        {"form-data; na-me=1; name=2", "form-data", "", ""},      // "na" then '-': no '='
        {"attachment", "attachment", "", ""},
        {"form-data; name=\"unterminated", "form-data", "unterminated", ""},
        {"form-data; filename=\"0123456789abcdefXYZ\"", "form-data", "", "0123456789abcde"},
    };
    for (const Case &c : cases) {
        // The "junk" must give way to an empty text when the value lacks that parameter.
        char main[16], name[16] = "junk", filename[16] = "junk";
        // out[i] receives the value of params[i], and the null ends the list.
        static const char *const params[] = {"name", "filename", nullptr};
        char *out[] = {name, filename};
        cgiSplitDisposition(c.value, main, sizeof main, params, out, sizeof name);
        EXPECT_EQ(c.main, main) << c.value;
        EXPECT_EQ(c.name, name) << c.value;
        EXPECT_EQ(c.filename, filename) << c.value;
    }
}

using MultipartParse = Body;

TEST_F(MultipartParse, EntriesInArrivalOrderWithFilesInTemporaries)
{
    // The attachment part is not form-data and gives no entry. The "inner" line comes after that
    // part's blank line, so it is body text and not a header. That leaves a, file and empty.
    open_body("preamble\r\n--XYZ\r\n"
              "Content-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n2\r\n--XYZ\r\n"
              "content-disposition: FORM-DATA; name=\"file\"; filename=\"C:\\x\\f.bin\"\r\n"
              "Content-Type: application/x-bin; q=1\r\n\r\nBIN\r\n--XYZ\r\n"
              "Content-Disposition: attachment; name=\"skip\"\r\n\r\n"
              "Content-Disposition: form-data; name=\"inner\"\r\n--XYZ\r\n"
              "Content-Disposition: form-data; name=\"empty\"\r\n\r\n\r\n--XYZ--\r\n");
    ASSERT_EQ(0, cgiParseMultipart());
    cgiEntryRecord *a = cgiEntryList;
    ASSERT_NE(nullptr, a);
    EXPECT_STREQ("a", a->attr);
    EXPECT_STREQ("1\r\n2", a->value);
    EXPECT_EQ(4, a->valueLength);
    EXPECT_STREQ("", a->tfileName);

    cgiEntryRecord *f = a->next;
    ASSERT_NE(nullptr, f);
    EXPECT_STREQ("file", f->attr);
    EXPECT_STREQ("", f->value);
    // Counts the bytes in the temporary file, since value stays empty for an upload.
    EXPECT_EQ(3, f->valueLength);
    EXPECT_STREQ("C\\x\\f.bin", f->fileName);   // the header reader drops every ':'
    EXPECT_STREQ("application/x-bin", f->contentType);
    ASSERT_EQ(15u, strlen(f->tfileName));
    EXPECT_EQ(0, strncmp(f->tfileName, "/tmp/cgic", 9));
    EXPECT_EQ("BIN", root_.read_file(f->tfileName));
    struct stat st;
    ASSERT_EQ(0, stat(root_.path(f->tfileName).c_str(), &st));
    // Only the owner may read or write the uploaded bytes.
    EXPECT_EQ(0600u, st.st_mode & 0777);

    cgiEntryRecord *e = f->next;
    ASSERT_NE(nullptr, e);
    EXPECT_STREQ("empty", e->attr);
    EXPECT_STREQ("", e->value);
    EXPECT_EQ(nullptr, e->next);

    // Copied because the record is gone after the release.
    std::string temp = f->tfileName;
    cgiReleaseAll();
    EXPECT_EQ(nullptr, cgiEntryList);
    EXPECT_FALSE(root_.exists(temp));
}

TEST_F(MultipartParse, ResultsForEmptyShortAndBrokenBodies)
{
    std::string one = "--XYZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x\"\r\n\r\nDATA";
    // A body that never opens a part is 0 with no entries, not an error. "declared short" has its
    // closing delimiter, but the length stops four bytes into it, after CR LF and two dashes, so
    // the part has no end and the result is 2.
    struct Case {
        const char *what;
        std::string body;
        int declared;
        int result;
    } cases[] = {
        {"length 0", "--XYZ\r\n", 0, 0},
        {"no delimiter", "nothing to see", -1, 0},
        {"closing only", "--XYZ--", -1, 0},
        {"ends after a delimiter", "--XYZ\r\n", -1, 0},
        {"part without end", one, -1, 2},
        {"declared short", one + "\r\n--XYZ--\r\n", static_cast<int>(one.size()) + 4, 2},
    };
    for (const Case &c : cases) {
        open_body(c.body, c.declared);
        EXPECT_EQ(c.result, cgiParseMultipart()) << c.what;
        if (c.result == 0) {
            EXPECT_EQ(nullptr, cgiEntryList) << c.what;
        }
        cgiReleaseAll();
        // Holds for the failed bodies too: a temporary begun for a cut-off part must not outlive
        // the release.
        EXPECT_TRUE(root_.list("/tmp").empty()) << c.what;
    }
}

TEST_F(MultipartParse, NoTemporaryFileMeansFailure)
{
    // This is /tmp under the test root, still empty, so rmdir can remove it. Without the folder no
    // temporary can be created, and both the parser and the name maker report 2.
    rmdir(root_.path("/tmp").c_str());
    open_body("--XYZ\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x\"\r\n\r\nD\r\n--XYZ--");
    EXPECT_EQ(2, cgiParseMultipart());
    char name[sizeof CGI_TEMP_TEMPLATE];
    EXPECT_EQ(2, cgiMakeTempName(name, sizeof name));
}

} // namespace
