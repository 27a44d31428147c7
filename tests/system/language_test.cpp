// The language list and the language pages.
#include "page_requests.h"
#include "system/system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Exercises the list check directly, then the page that stores the list (/1001) and the page that
// serves language texts (/json). A posted list either replaces kList whole or leaves it as it was,
// with no kNewList left behind, and the rewrite waits for the lock on /tmp/cgilockfile. The /json
// page cuts one section out of a language file in kDir, chosen by lang, page and sub of the query.
const char kDir[] = "/opt/app/www/webfile/json";
const std::string kList = std::string(kDir) + "/languages.json";
const std::string kNewList = std::string(kDir) + "/languages_bak.json";

std::string entry(int i, const std::string &isDefault = "false")
{
    return "{\"value\": \"l" + std::to_string(i) + "\", \"name\": \"Lang " + std::to_string(i) +
           "\", \"isDefault\": " + isDefault + "}";
}

// A non-empty first takes the place of entry 0, which is otherwise the default one; extra goes in
// behind the list's closing bracket. language_list(2) gives l0 with isDefault true and l1 with
// false.
std::string language_list(int entries, const std::string &extra = "",
                          const std::string &first = "")
{
    std::string s = "{\"defaultLan\": \"l0\", \"list\": [";
    for (int i = 0; i < entries; ++i)
        s += (i ? ", " : "") + (i == 0 && !first.empty() ? first : entry(i, i ? "false" : "true"));
    return s + "]" + extra + "}";
}

TEST(LanguageList, ShapeOfTheList)
{
    // The refused bodies show the rules: defaultLan is a non-empty string, list a non-empty array,
    // and an entry an object with a non-empty name and a boolean isDefault, so that 1 does not
    // pass for true.
    struct Case {
        std::string body;
        int valid;
    } cases[] = {
        {language_list(1), 1},
        {language_list(19), 1},
        {"{\"defaultLan\": \"\", \"list\": [" + entry(0) + "]}", 0},
        {"{\"defaultLan\": 5, \"list\": [" + entry(0) + "]}", 0},
        {"{\"defaultLan\": \"en\", \"list\": []}", 0},
        {"{\"defaultLan\": \"en\", \"list\": {}}", 0},
        {"{\"list\": [" + entry(0) + "]}", 0},
        {language_list(3, "", entry(0, "1")), 0},
        {language_list(3, "", "{\"value\": \"en\", \"name\": \"\", \"isDefault\": true}"), 0},
        {language_list(3, "", "{\"value\": \"en\", \"isDefault\": true}"), 0},
        {language_list(3, "", "\"en\""), 0},
        {"[1]", 0},
        {"not json", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.valid, check_language_list(c.body.c_str())) << c.body;
    EXPECT_EQ(0, check_language_list(nullptr));
}

TEST(LanguageList, StoredOnlyWhenWholeAndMovedIntoPlace)
{
    // The page asks for more than check_language_list does: one entry passes that check, but here
    // 18 are refused and 19 stored. A member besides defaultLan and list is refused too.
    struct Case {
        std::string body;
        bool stored;
    } cases[] = {
        {language_list(19), true},
        {language_list(40), true},
        {language_list(18), false},
        {language_list(19, ", \"extra\": 1"), false},
        {language_list(19, "", entry(0, "1")), false},
        {"{\"defaultLan\": \"\", \"list\": [" + entry(0) + "]}", false},
        {"garbage", false},
    };
    for (const Case &c : cases) {
        TestRoot root;
        root.write_file(kList, "old");
        CgiResult r = run_page(root, page_post("/1001", c.body));
        EXPECT_EQ(c.stored ? TEXT_HEADER "OK" : "", r.out) << c.body;
        // A stored list gains a newline at its end.
        EXPECT_EQ(c.stored ? c.body + "\n" : "old", root.read_file(kList)) << c.body;
        EXPECT_FALSE(root.exists(kNewList));
    }
}

TEST(LanguageList, NoOkWhenTheListCannotBeReplaced)
{
    TestRoot root;
    // A folder in the list's place: the new list cannot be moved over it.
    make_dirs(root.path(kList));
    CgiResult r = run_page(root, page_post("/1001", language_list(19)));
    EXPECT_EQ("", r.out);
    // No folder to write the new list into at all.
    TestRoot bare;
    // rmdir takes only an empty folder, so the 0 also shows that the folder was there with nothing
    // in it.
    EXPECT_EQ(0, rmdir(bare.path(kDir).c_str()));
    EXPECT_EQ("", run_page(bare, page_post("/1001", language_list(19))).out);
}

TEST(LanguageList, RewriteWaitsForTheLock)
{
    TestRoot root;
    root.write_file(kList, "old");
    // lockf needs a descriptor open for writing, and the lock file may not exist yet in a new
    // root.
    int fd = open(root.path("/tmp/cgilockfile").c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, lockf(fd, F_LOCK, 0));
    std::string body = language_list(19);
    CgiResult r;
    // lockf locks belong to a process, not to a thread, so the test can hold the page back only if
    // the page runs in another process. The thread writes r, which may be read only after the
    // join.
    std::thread writer([&] { r = run_page(root, page_post("/1001", body)); });
    // While the lock is held the list stays as it was, however long that is.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ("old", root.read_file(kList));
    lockf(fd, F_ULOCK, 0);
    close(fd);
    writer.join();
    EXPECT_EQ(TEXT_HEADER "OK", r.out);
    EXPECT_EQ(body + "\n", root.read_file(kList));
}

// A section lies between {//name.json and }//name.json, where the name is the page, or page=sub
// for a part of it. The last section has no closing line, which the page=open case relies on.
const char kLanguageFile[] =
    "{\n"
    "{//main.json\n"
    "\"title\": \"Main\",\n"
    "\"ok\": \"OK\"\n"
    "}//main.json\n"
    "{//main=login.json\n"
    "\"user\": \"User\", \"pass\": \"Password\"\n"
    "}//main=login.json\n"
    "{//open.json\n"
    "\"a\": \"b\"\n";

TEST(LanguagePages, SectionOfAPage)
{
    TestRoot root;
    root.write_file(std::string(kDir) + "/en.json", kLanguageFile);
    // One folder above kDir and with a proper main section, so a lang that climbed out would find
    // text to show and the test would notice.
    root.write_file("/opt/app/www/webfile/secret.json", "{//main.json\n\"s\": 1\n}//main.json\n");
    // The page is checked before the language: ../secret with an empty page gives ERROR PAGE, with
    // page=main ERROR LANG. An empty sub counts as none, and an unknown section gives the header
    // alone.
    struct Case {
        std::string query;
        std::string out;
    } cases[] = {
        {"lang=en&page=main&sub=login",
         JSON_HEADER "{\n\"user\": \"User\", \"pass\": \"Password\"\n\n}"},
        {"page=main&lang=en", JSON_HEADER "{\n\"title\": \"Main\",\n\"ok\": \"OK\"\n\n}"},
        {"lang=en&page=main&sub=", JSON_HEADER "{\n\"title\": \"Main\",\n\"ok\": \"OK\"\n\n}"},
        // Ends inside the section: no closing brace.
        {"lang=en&page=open", JSON_HEADER "{\n\"a\": \"b\"\n"},
        {"lang=en&page=nowhere", JSON_HEADER ""},
        {"lang=en&page=", TEXT_HEADER "ERROR PAGE."},
        {"lang=../secret&page=", TEXT_HEADER "ERROR PAGE."},
        {"lang=../secret&page=main", TEXT_HEADER "ERROR LANG."},
        {"lang=..&page=main", TEXT_HEADER "ERROR LANG."},
        {"lang=/opt/app/www/webfile/secret&page=main", TEXT_HEADER "ERROR LANG."},
        {"lang=fr&page=main", TEXT_HEADER "ERROR LANG."},
        {"page=main", TEXT_HEADER "ERROR LANG."},
    };
    for (const Case &c : cases) {
        // The login page asks before it has a session.
        CgiRequest req = page_get("/json", c.query);
        req.cookie = "language=en";
        EXPECT_EQ(c.out, run_page(root, req).out) << c.query;
    }
}

TEST(LanguagePages, SectionIsCutAtItsLimit)
{
    TestRoot root;
    std::string file = "{//big.json\n";
    // 400 lines of 1000 bytes each make 400000 bytes, well above the limit.
    for (int i = 0; i < 400; ++i)
        file += std::string(999, 'x') + "\n";
    file += "}//big.json\n";
    root.write_file(std::string(kDir) + "/en.json", file);
    CgiResult r = run_page(root, page_get("/json", "lang=en&page=big"));
    // 307199 is 300 * 1024 - 1, and it includes the opening brace and its newline.
    EXPECT_EQ(307199u, r.body().size());
    EXPECT_EQ(0u, r.body().rfind("{\nxxx", 0));
}

} // namespace
