// Uploads through testcgi: where the file goes and what the handler is handed.
#include "testcgi_fixture.h"
#include "text_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Posts multipart bodies to testcgi and checks the echoed argument, the form entries and what
// remains in the root's /tmp. The path decides the outcome: /3000 gets the file under a clean
// name, /1019 and /oem get the temporary name, /6082 and /2079 get the word temp while the parsed
// file waits in its entry, /1010 gets temp with its body unread, and /1000 takes no upload. The
// echo handler keeps no file, so /tmp must afterwards hold just what the test put there.
const char kTextHeader[] = "Content-type: text/plain\r\n\r\n";

using CgiUpload = TestCgi;

// The argument the echo handler got: its second line.
std::string arg_line(const std::string &body)
{
    // The argument starts after the newline that ends the path line. In a text without a newline
    // npos + 1 wraps to 0 and the whole text is returned, so an empty reply gives an empty
    // argument instead of an exception.
    const std::string::size_type start = body.find('\n') + 1;
    return body.substr(start, body.find('\n', start) - start);
}

// The line the echo handler writes for a plain field.
std::string field_line(const std::string &name, const std::string &value)
{
    // A plain field has no file name, content type or temporary file, so those places stay empty
    // and the bytes show as a dash. For note with value x the line is "entry note|||1||-|x".
    return "entry " + name + "|||" + std::to_string(value.size()) + "||-|" + value + "\n";
}

// Directories are cut off at either kind of slash, so a/b/../c.bin is stored as c.bin and its dots
// do no harm to the name. The query adds " & " and a value only if it contains param: with a
// colon; param=7 adds nothing.
TEST_F(CgiUpload, OrdinaryPathGetsTheFileUnderItsCleanNameInTmp)
{
    struct Case {
        std::string fileName, query, arg, stored;
    } cases[] = {
        {"D:\\fakepath\\backup.cfg", "", "/tmp/backup.cfg", "backup.cfg"},
        {"a/b/../c.bin", "", "/tmp/c.bin", "c.bin"},
        {"backup.cfg", "param:7&x=1", "/tmp/backup.cfg & 7", "backup.cfg"},
        {"backup.cfg", "x=1&param:abc", "/tmp/backup.cfg & abc", "backup.cfg"},
        {"backup.cfg", "param=7", "/tmp/backup.cfg", "backup.cfg"},
        {"tab\there.bin", "", "/tmp/tabhere.bin", "tabhere.bin"},
    };
    for (const Case &c : cases) {
        // With a root of its own a row cannot meet a file from the row before it. The fixture's
        // cookie belongs to another root, so run_testcgi() is left to create a session in this
        // one.
        TestRoot fresh;
        // The data contains line ends followed by dashes and finishes one character short of the
        // real delimiter. A reader that gave up bytes on a partial match would change the length
        // or the moved bytes.
        const std::string data = "CFG\r\nDATA\r\n--not-a-delimiter\r\n--XyZzy4";
        std::string body = multipart_body({field_part("note", "x"), file_part("file", c.fileName, data)});
        CgiResult r = run_testcgi(fresh, upload_request("/3000", body, c.query));
        EXPECT_EQ(0, r.status) << c.fileName;
        // The file has left its temporary name, so its entry names none.
        // The part header reader drops every ':' of a header value.
        std::string entryName = c.fileName;
        // The first row therefore shows D\fakepath\backup.cfg in its entry. The entry keeps
        // directories and the tab, since only the stored name is cleaned.
        entryName.erase(std::remove(entryName.begin(), entryName.end(), ':'), entryName.end());
        EXPECT_EQ(kTextHeader + echo("/3000", c.arg) + field_line("note", "x") + "entry file|" +
                      entryName + "|application/octet-stream|" + std::to_string(data.size()) +
                      "||-|\nmoved " + data + "\n",
                  r.out)
            << c.fileName;
        // The handler did not take it: nothing is left, no temporaries either.
        EXPECT_TRUE(fresh.list("/tmp").empty()) << c.fileName;
    }
}

// A refused name does not lose the upload: the file gets a generated name that keeps the text from
// the last dot on, so a..b ends in .b. An extension that contains " & " is dropped like one that
// is too long, which is why victim.a & b ends in digits.
TEST_F(CgiUpload, RefusedNamesBecomeUploadAndTheTime)
{
    struct Case {
        std::string fileName, pattern;
    } cases[] = {
        {"..cfg", "upload_{digit+}.cfg"},
        {".bashrc", "upload_{digit+}.bashrc"},
        {"C:\\x\\.hidden", "upload_{digit+}.hidden"},
        {"a..b", "upload_{digit+}.b"},
        {"..", "upload_{digit+}."},
        {"a.." + std::string(40, 'e'), "upload_{digit+}"},   // extension of 32 or more dropped
        {"victim & x.pem", "upload_{digit+}.pem"},
        {"victim.a & b", "upload_{digit+}"},
    };
    for (const Case &c : cases) {
        TestRoot fresh;
        // If "victim & x.pem" were used as it is, the argument would read as the path /tmp/victim
        // followed by a value. The file planted here must still be the only one at the end.
        fresh.write_file("/tmp/victim", "v");
        CgiResult r = run_testcgi(fresh, upload_request("/3000", multipart_body({file_part("file", c.fileName, "D")})));
        EXPECT_TRUE(matches_shape(arg_line(r.body()), "/tmp/" + c.pattern))
            << c.fileName << " -> " << r.body();
        EXPECT_NE(std::string::npos, r.out.find("moved D\n")) << c.fileName;
        EXPECT_EQ(std::vector<std::string>{"victim"}, fresh.list("/tmp")) << c.fileName;
    }
}

// Control bytes go before the rules are applied.
TEST_F(CgiUpload, CleanedNamesKeepTheRules)
{
    // Without the control byte these names become .export_config_name and ..x, which break the
    // rules on a leading dot and on double dots. Checking before cleaning would let both through.
    for (const std::string &name : {std::string("\x01.export_config_name"), std::string(".\x01.x")}) {
        TestRoot fresh;
        fresh.write_file("/tmp/.export_config_name", "mine");
        CgiResult r = run_testcgi(fresh, upload_request("/3000", multipart_body({file_part("file", name, "evil")})));
        EXPECT_EQ(0u, arg_line(r.body()).find("/tmp/upload_")) << r.body();
        EXPECT_EQ("mine", fresh.read_file("/tmp/.export_config_name"));
    }
}

// backup.cfg and cgilockfile are acceptable names that are already taken, and .marker is also
// refused for its leading dot. All three uploads end up under a generated name.
TEST_F(CgiUpload, AnUploadNeverReplacesAFile)
{
    root_.write_file("/tmp/backup.cfg", "old");
    root_.write_file("/tmp/cgilockfile", "lock");
    root_.write_file("/tmp/.marker", "keep");
    for (const char *name : {"backup.cfg", "cgilockfile", ".marker"}) {
        CgiResult r = run(upload_request("/3000", multipart_body({file_part("file", name, "new")})));
        // The handler gets the upload under a name of its own.
        const std::string ext = strrchr(name, '.') ? strrchr(name, '.') : "";
        EXPECT_TRUE(matches_shape(arg_line(r.body()), "/tmp/upload_{digit+}" + ext)) << r.body();
        EXPECT_NE(std::string::npos, r.out.find("moved new\n")) << name;
    }
    EXPECT_EQ("old", root_.read_file("/tmp/backup.cfg"));
    EXPECT_EQ("lock", root_.read_file("/tmp/cgilockfile"));
    EXPECT_EQ("keep", root_.read_file("/tmp/.marker"));
    // The generated files are gone after their requests, and the three planted ones remain.
    EXPECT_EQ((std::vector<std::string>{".marker", "backup.cfg", "cgilockfile"}), root_.list("/tmp"));
}

// The cookie only keeps the fixture from adding a session. A JSON body is served on this path, but
// an upload gets no reply and is not even read.
TEST_F(CgiUpload, PathsOpenToAnyoneTakeNoFile)
{
    CgiRequest req = upload_request("/1000", multipart_body({file_part("file", "kxcore", "X")}));
    req.cookie = "none=1";
    CgiResult r = run(req);
    EXPECT_EQ("", r.out);
    EXPECT_TRUE(r.stdin_untouched(req));
    EXPECT_TRUE(root_.list("/tmp").empty());
}

// The argument is the temporary path, " & " and the query as it was sent: %22 stays encoded here,
// although a plain GET would decode it. There is no moved line, because the file keeps its
// temporary name until the request ends.
TEST_F(CgiUpload, TemporaryNamePathsGetTheTemporaryFileWhichIsRemovedAfterwards)
{
    for (const char *path : {"/1019", "/oem"}) {
        std::string body = multipart_body({file_part("file", "pkg.tar", "PKG")});
        CgiResult r = run(upload_request(path, body, "lang=en&b=%22"));
        std::vector<std::string> names;
        std::string expected = std::string(path) +
                               "\n/tmp/cgic{alnum*6} & lang=en&b=%22\n"
                               "entry file|pkg.tar|application/octet-stream|3|/tmp/cgic{alnum*6}|PKG|\n";
        std::string body_out = r.body();
        ASSERT_TRUE(matches_shape(body_out, expected, &names)) << body_out;
        // Both runs match any six letters or digits, so the shape alone would accept two different
        // files.
        EXPECT_EQ(names[0], names[1]);   // the argument names the entry's own file
        EXPECT_TRUE(temporaries().empty()) << path;
        EXPECT_TRUE(root_.list("/tmp").empty()) << path;
    }
}

// The argument holds the word temp in place of a path, so a handler finds the file through its
// form entry. Entries come in the order of the parts, the field before the file.
TEST_F(CgiUpload, TakeItselfPathsGetTempAndTheQuery)
{
    for (const char *path : {"/6082", "/2079"}) {
        std::string body = multipart_body({field_part("k", "v"), file_part("file", "f.bin", "BIN")});
        CgiResult r = run(upload_request(path, body, "a=1"));
        std::string out = r.body();
        EXPECT_EQ(0u, out.find(echo(path, "temp & a=1") + field_line("k", "v"))) << out;
        // The parsed file is still there while the handler runs ...
        size_t last = out.rfind("entry file|");
        ASSERT_NE(std::string::npos, last) << out;
        // The shape has to cover everything from this entry to the end, which also rules out a
        // moved line behind it.
        EXPECT_TRUE(matches_shape(out.substr(last), "entry file|f.bin|application/octet-stream|3|/tmp/cgic{alnum*6}|BIN|\n"))
            << out;
        // ... and gone when the request has ended.
        EXPECT_TRUE(temporaries().empty()) << path;
    }
}

// The handler runs and gets its argument, but the exact match leaves no room for entry lines:
// nothing was parsed and the body is still on stdin.
TEST_F(CgiUpload, FirmwarePathNeverReadsItsBody)
{
    CgiRequest req = upload_request("/1010", multipart_body({file_part("file", "fw.bin", "FIRMWARE")}), "x=1");
    CgiResult r = run(req);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(kTextHeader + echo("/1010", "temp & x=1"), r.out);
    EXPECT_TRUE(r.stdin_untouched(req));
    EXPECT_TRUE(root_.list("/tmp").empty());
}

// Here the body is complete or holds no part at all, so the request ends with status 0. A body
// that breaks off inside a part ends with 255 instead.
TEST_F(CgiUpload, OrdinaryPathWithoutAUsableFileFieldWritesNothing)
{
    struct Case {
        const char *what;
        std::string body;
    } cases[] = {
        {"no file field", multipart_body({file_part("upload", "a.bin", "D")})},
        {"plain field named file", multipart_body({field_part("file", "a.bin")})},
        {"empty file name", multipart_body({file_part("file", "", "D")})},
        {"file name of 128", multipart_body({file_part("file", std::string(128, 'n'), "D")})},
        {"no delimiter", "just some bytes\r\nwithout a boundary\r\n"},
        {"empty body", ""},
        {"only the closing delimiter", "--XyZzy42--\r\n"},
    };
    for (const Case &c : cases) {
        CgiResult r = run(upload_request("/3000", c.body));
        EXPECT_EQ(0, r.status) << c.what;
        EXPECT_EQ("", r.out) << c.what;
        EXPECT_TRUE(root_.list("/tmp").empty()) << c.what;
    }
    // 127 characters still fit.
    CgiResult r = run(upload_request("/3000", multipart_body({file_part("file", std::string(127, 'n'), "D")})));
    // The text is cut before the first entry line, leaving the header, the path and the argument
    // to compare.
    EXPECT_EQ(kTextHeader + echo("/3000", "/tmp/" + std::string(127, 'n')), r.out.substr(0, r.out.find("entry ")));
}

TEST_F(CgiUpload, BoundaryFromAContentTypeWithOtherParameters)
{
    // The body is delimited with abc alone, so the file is found only if the boundary value ends
    // at the space in "abc def". The content type set by upload_request() is replaced on the next
    // line.
    CgiRequest req = upload_request("/3000", multipart_body({file_part("file", "b.bin", "B")}, "abc"));
    req.content_type = "multipart/form-data; charset=x; BOUNDARY=abc def";
    CgiResult r = run(req);
    EXPECT_EQ(0u, r.out.find(kTextHeader + echo("/3000", "/tmp/b.bin"))) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("moved B\n")) << r.out;
}

// The data of the attachment part looks like the header of a form-data part. It must be skipped as
// data, so neither evil.bin nor inner.bin appears and the argument names good.bin.
TEST_F(CgiUpload, OnlyFormDataPartsAreStored)
{
    std::string body = multipart_body({
        {"Content-Disposition: attachment; name=\"file\"; filename=\"evil.bin\"\r\n",
         "Content-Disposition: form-data; name=\"file\"; filename=\"inner.bin\"\r\n"},
        field_part("after", "1"),
        file_part("file", "good.bin", "GOOD"),
    });
    CgiResult r = run(upload_request("/3000", body));
    EXPECT_EQ(kTextHeader + echo("/3000", "/tmp/good.bin") + field_line("after", "1") +
                  "entry file|good.bin|application/octet-stream|4||-|\nmoved GOOD\n",
              r.out);
    EXPECT_TRUE(root_.list("/tmp").empty());
}

TEST_F(CgiUpload, ABodyThatEndsEarlyEndsWithStatus255AndLeavesNothing)
{
    std::string complete = multipart_body({field_part("a", "1"), file_part("file", "x.bin", std::string(5000, 'x'))});
    // The body ends with 15 characters of line end and closing delimiter. Cutting 20 stops inside
    // the file data just before them, half stops in the middle of the data, and cutting 3 leaves
    // the delimiter with one of its two final dashes.
    for (size_t cut : {complete.size() - 20, complete.size() / 2, complete.size() - 3}) {
        CgiRequest req = upload_request("/3000", complete.substr(0, cut));
        CgiResult r = run(req);
        EXPECT_EQ(255, r.status) << cut;
        EXPECT_EQ("", r.out) << cut;
        EXPECT_TRUE(root_.list("/tmp").empty()) << cut;
    }
}

TEST_F(CgiUpload, ContentLengthBoundsTheBody)
{
    // Bytes past CONTENT_LENGTH are never taken: here the body ends after
    // the first part's delimiter, and the part behind it is not seen.
    std::string first = "--XyZzy42\r\n" + file_part("file", "x.bin", "").headers + "\r\nX\r\n--XyZzy42\r\n";
    std::string rest = file_part("other", "y.bin", "").headers + "\r\nY\r\n--XyZzy42--\r\n";
    CgiRequest req = upload_request("/3000", first + rest);
    // The declared length stops right after the second delimiter line, so y.bin is on stdin but
    // gets no entry.
    req.content_length = std::to_string(first.size());
    CgiResult r = run(req);
    EXPECT_EQ(kTextHeader + echo("/3000", "/tmp/x.bin") +
                  "entry file|x.bin|application/octet-stream|1||-|\nmoved X\n",
              r.out);
    EXPECT_TRUE(root_.list("/tmp").empty());

    // Declared shorter than its closing delimiter: the body ended early.
    std::string body = multipart_body({file_part("file", "z.bin", "Z")});
    req = upload_request("/3000", body);
    // Ten bytes less leaves --X of the closing delimiter. The full body is still sent, so the
    // status comes from the declared length alone.
    req.content_length = std::to_string(body.size() - 10);
    EXPECT_EQ(255, run(req).status);
    EXPECT_TRUE(root_.list("/tmp").empty());
}

} // namespace
