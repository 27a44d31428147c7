// Keyword options of /vb.htm: the splitting, the option look-up and each
// option's action, the model code through the fake chip tool.
#include "db_seed.h"
#include "page_requests.h"
#include "req_codes.h"
#include "system/vbopt.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// The look-up is shared state that hash_table_init() builds and hash_table_destory() drops, so the
// test starts by clearing it. Before a build the search returns nullptr instead of a row.
TEST(KeywordOptions, LookUpFindsEveryOptionAndNothingElse)
{
    hash_table_destory();
    EXPECT_EQ(nullptr, http_option_search("setlang"));   // no look-up built
    ASSERT_EQ(0, hash_table_init());
    for (const char *name : {"setlang", "setdefault", "decode", "hotplug", "oemclean", "paratest",
                             "chipupdate", "modelupdate", "softversion"}) {
        const HttpOptionTable *row = http_option_search(name);
        ASSERT_NE(nullptr, row) << name;
        // Comparing the row's own name catches a search that stops at the wrong row of a chain,
        // which a non-null check alone would let through.
        EXPECT_STREQ(name, row->name);
    }
    // Names match whole and in their exact case: a shortened "setlan", a lengthened "setlangx" and
    // upper case all miss. "vorel" and "debug" have no row either.
    for (const char *name : {"vorel", "debug", "", "SETLANG", "setlan", "setlangx"})
        EXPECT_EQ(nullptr, http_option_search(name)) << name;
    // Built again for the next request, the chains hold each row once.
    ASSERT_EQ(0, hash_table_init());
    EXPECT_NE(nullptr, http_option_search("softversion"));
    EXPECT_EQ(0, hash_table_destory());
    // The hash is built one character at a time, the sum so far times 37 plus the next character:
    // "ab" gives 97 * 37 + 98 = 3687.
    EXPECT_EQ(97u * 37u + 98u, hash_cal_value("ab"));
}

TEST(KeywordOptions, SplittingOfTheText)
{
    EXPECT_EQ(0, get_httpoption_argnum(nullptr));
    EXPECT_EQ(2, get_httpoption_argnum("a=1&b=2"));
    // The limit is on the whole text, not on the key: 255 letters plus "=1" make 257 characters
    // and count as no options, while 256 characters still count as one.
    EXPECT_EQ(0, get_httpoption_argnum((std::string(255, 'a') + "=1").c_str()));
    EXPECT_EQ(1, get_httpoption_argnum((std::string(254, 'a') + "=1").c_str()));

    EXPECT_TRUE(is_httpoption_no_arg("softversion"));
    EXPECT_TRUE(is_httpoption_no_arg("vorel"));
    EXPECT_TRUE(is_httpoption_no_arg(""));
    EXPECT_FALSE(is_httpoption_no_arg("softversion=1"));
    // A bare option name is not enough to be accepted without a value: "setlang" needs one, while
    // "softversion" may stand alone. The empty text and "vorel" pass this check as well, although
    // the look-up has no row for them.
    EXPECT_FALSE(is_httpoption_no_arg("setlang"));

    // `count` is the number of entries asked for, not the number in the text. Asking for 3 of
    // "a=1&b=2" yields an empty third entry, asking for 1 leaves out "b", and 0 or 65 is refused
    // with -1.
    struct Case {
        std::string text;
        int count;
        int result;
        std::vector<std::pair<std::string, std::string>> entries;
    } cases[] = {
        {"a=1&b=2", 2, 0, {{"a", "1"}, {"b", "2"}}},
        {"a=1&b=2", 3, 0, {{"a", "1"}, {"b", "2"}, {"", ""}}},
        {"a=1&b=2", 1, 0, {{"a", "1"}}},
        {"a=1", 0, -1, {}},
        {"a=1", 65, -1, {}},
        {std::string(70, 'k') + "=1", 1, -1, {}},
        // Options end within the first 64 characters; a separator beyond
        // them does not count.
        {"k=" + std::string(62, 'v') + "&x", 1, 0, {{"k", std::string(62, 'v')}}},
        {"k=" + std::string(63, 'v'), 1, -1, {}},
        {std::string(63, 'k') + "=", 1, 0, {{std::string(63, 'k'), ""}}},
        {std::string(64, 'k') + "=", 1, -1, {}},
    };
    for (const Case &c : cases) {
        http_option_arg entries[HTTP_OPTION_MAX_ARGS];
        // The filler is non-zero so that a missing terminator, or an entry left unwritten, shows
        // up as trailing Z characters. Zeroed memory would hide both.
        memset(entries, 'Z', sizeof entries);
        ASSERT_EQ(c.result, ui_decodeing(c.text.c_str(), entries, c.count)) << c.text;
        // A refused text lists no entries, so what ui_decodeing() leaves in the array after -1 is
        // not checked.
        for (size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(c.entries[i].first, entries[i].key) << c.text;
            EXPECT_EQ(c.entries[i].second, entries[i].value) << c.text;
        }
    }
}

CgiResult vb(const TestRoot &root, const std::string &text)
{
    return run_page(root, page_get("/vb.htm", text));
}

// Two roots separate the sources of the version: `root` has software_version in its database and
// answers with that, `fresh` has no such parameter and answers 7x.7.0.9. A lone unknown word gives
// "PARAM ERROR", but an unknown key with a value gives plain "ERROR".
TEST(KeywordOptions, RepliesOfTheRequest)
{
    TestRoot root;
    DbSeed db(root);
    db.param("software_version", "7x.8.2.1");
    TestRoot fresh;
    // The root is held by reference, so both roots must be declared before the table and outlive
    // it.
    struct Case {
        const TestRoot &root;
        std::string text;
        std::string out;
    } cases[] = {
        {root, "softversion", TEXT_HEADER "7x.8.2.1"},
        {fresh, "softversion", TEXT_HEADER "7x.7.0.9"},
        {fresh, "softversion=1", TEXT_HEADER "7x.7.0.9"},
        {fresh, "vorel", TEXT_HEADER "ERROR"},
        {fresh, "debug", TEXT_HEADER "ERROR"},
        {fresh, "", TEXT_HEADER "ERROR"},
        {fresh, "nosuch", TEXT_HEADER "PARAM ERROR"},
        {fresh, std::string(70, 'k') + "=1", TEXT_HEADER "PARAM ERROR"},
        {fresh, "setdefault=1", ""},
        {fresh, "paratest=other", TEXT_HEADER "Param ERROR"},
        // Each option answers for itself; the first unknown key ends the run.
        {fresh, "softversion=1&nosuch=2&softversion=3", TEXT_HEADER "7x.7.0.9" TEXT_HEADER "ERROR"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.out, vb(c.root, c.text).out) << c.text;
}

// The options take effect one by one: decode=1 stays stored although the unknown key after it
// answers "ERROR". The hotplug option is stored under another name, hdmihotplug.
TEST(KeywordOptions, DisplayParameters)
{
    TestRoot root;
    DbSeed db(root);
    db.param("hdmihotplug", "0");
    EXPECT_EQ(TEXT_HEADER "OK" TEXT_HEADER "ERROR", vb(root, "decode=1&nosuch=2").out);
    EXPECT_EQ(std::optional<std::string>("1"), db.param("decode"));
    EXPECT_EQ(TEXT_HEADER "OK", vb(root, "hotplug=1").out);
    EXPECT_EQ(std::optional<std::string>("1"), db.param("hdmihotplug"));
    EXPECT_EQ(TEXT_HEADER "OK", vb(root, "decode=4").out);
    EXPECT_EQ(std::optional<std::string>("4"), db.param("decode"));
}

// The fault travels in the environment of this one request, so the database reads the test makes
// afterwards are not disturbed by it.
CgiResult vb_faulted(const TestRoot &root, const std::string &text, const std::string &fault)
{
    CgiRequest req = page_get("/vb.htm", text);
    req.env.emplace_back("NVR_KXDB_FAULT", fault);
    return run_page(root, req);
}

// They once answered "OK" over a parameter they could not store; the
// branding reset removed the branding first.
TEST(KeywordOptions, OptionsThatCannotStoreAnswerError)
{
    TestRoot root;
    // With cp in place, an unchanged logo at the end cannot be put down to a missing tool.
    root.link_tool("cp");
    root.write_file("/mnt/nand2/logo.jpg", "branded logo");
    DbSeed db(root);
    db.param("decode", "0");
    db.param("oem_type", 3);
    struct Case {
        const char *text;
        const char *fault;
    } cases[] = {
        {"decode=1", "write"},
        {"decode=1", "read:param"},
        {"hotplug=1", "write"},
        {"hotplug=1", "lookup:param"},
        {"oemclean", "write"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TEXT_HEADER "ERROR", vb_faulted(root, c.text, c.fault).out) << c.text << " " << c.fault;
    // Checked after all five failed requests: old values are kept, no hdmihotplug row has
    // appeared, and the branding reset has neither touched the logo nor left an erase marker.
    EXPECT_EQ(std::optional<std::string>("0"), db.param("decode"));
    EXPECT_EQ(std::nullopt, db.param("hdmihotplug"));
    EXPECT_EQ(std::optional<std::string>("3"), db.param("oem_type"));
    EXPECT_EQ("branded logo", root.read_file("/mnt/nand2/logo.jpg"));
    for (const char *marker : {"eraseip", "eraseuser", "eraseall"})
        EXPECT_FALSE(root.exists(std::string("/mnt/nand/app/") + marker)) << marker;
}

TEST(KeywordOptions, LanguageIsSentWithoutWaiting)
{
    TestRoot root;
    DaemonHarness daemon(root);
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(TEXT_HEADER "OK", vb(root, "setlang=2").out);
    // A value that is not a number is not refused; it is sent as language 0, as the second journal
    // entry shows.
    EXPECT_EQ(TEXT_HEADER "OK", vb(root, "setlang=x").out);
    // The daemon is stopped before its journal is read, so the checks work on a finished record.
    daemon.stop();
    auto journal = sent(daemon.journal(), REQ_SET_LANGUAGE);
    ASSERT_EQ(2u, journal.size());
    EXPECT_EQ(int_bytes(int32_t{2}), journal[0].payload);
    EXPECT_EQ(int_bytes(int32_t{0}), journal[1].payload);
}

// 32 characters: "KX", then segments that start with a letter and have a fixed width, N with 6
// characters after it, H with 2, E with 7 and S with 11. The expected codes below depend on these
// widths.
const std::string kCode = "KXN270611H20EB000000S24177300020";

// A root with the fake chip tool holding `code` (none: the tool fails).
struct ChipRoot {
    // An empty `code` makes the tool fail and leaves no code file. A non-empty `output` replaces
    // what the tool prints, while the stored code stays as given.
    explicit ChipRoot(const std::string &code, const std::string &output = "")
    {
        root.add_fake("kxchip_update");
        if (code.empty())
            root.write_file("/tmp/kxchip_update.fail", "");
        else
            root.write_file("/tmp/kxchip_code", code + "\n");
        if (!output.empty())
            root.write_file("/tmp/kxchip_output", output);
    }
    // Drops the last character, the newline written after the code. A code the fake tool stores
    // must end in one too, or the comparison would lose a real character.
    std::string code() const
    {
        std::string c = root.read_file("/tmp/kxchip_code");
        return c.empty() ? c : c.substr(0, c.size() - 1);
    }
    std::string log() const { return root.read_file("/tmp/kxchip_update.log"); }
    TestRoot root;
};

// modelupdate fills a short segment with zeros on the right, H3 becoming H30 and N1 becoming
// N100000, and refuses one that is too long. chipupdate wants the exact segment width, but also
// takes a whole code starting with KXN: 25 characters are filled up to 32, KXN123 is stored as it
// is, and 33 are refused.
TEST(KeywordOptions, ModelCodeUpdates)
{
    const std::string read = "kxchip_update -r 32\n";
    struct Case {
        std::string text;
        std::string out;
        std::string code;   // the code afterwards; the write is logged when it changed
    } cases[] = {
        {"modelupdate=H3", "OK modelupdate", "KXN270611H30EB000000S24177300020"},
        {"modelupdate=N1", "OK modelupdate", "KXN100000H20EB000000S24177300020"},
        {"modelupdate=S12345678901", "OK modelupdate", "KXN270611H20EB000000S12345678901"},
        {"modelupdate=S123456789012", "NG modelupdate", kCode},
        {"modelupdate=N1234567", "NG modelupdate", kCode},
        {"modelupdate=X1", "NG modelupdate", kCode},
        {"modelupdate=", "NG modelupdate", kCode},
        {"modelupdate=E1;rm", "NG modelupdate", kCode},
        {"chipupdate=H55", "OK chipupdate", "KXN270611H55EB000000S24177300020"},
        {"chipupdate=E1234567", "OK chipupdate", "KXN270611H20E1234567S24177300020"},
        {"chipupdate=KXN1234567890123456789012", "OK chipupdate", "KXN12345678901234567890120000000"},
        {"chipupdate=KXN123", "OK chipupdate", "KXN123"},
        // A segment update that would cut the code short writes nothing.
        {"chipupdate=H5", "NG chipupdate", kCode},
        {"chipupdate=Z55", "NG chipupdate", kCode},
        {"chipupdate=", "NG chipupdate", kCode},
        {"chipupdate=KXN" + std::string(30, '1'), "NG chipupdate", kCode},
        {"chipupdate=KXN$(reboot)", "NG chipupdate", kCode},
        {"chipupdate=KXN%20-r", "NG chipupdate", kCode},
    };
    for (const Case &c : cases) {
        // A new root for each case, so that neither the code nor the tool's log carries over from
        // the case before.
        ChipRoot chip(kCode);
        EXPECT_EQ(TEXT_HEADER + c.out, vb(chip.root, c.text).out) << c.text;
        EXPECT_EQ(c.code, chip.code()) << c.text;
        // The log proves the order and the number of tool runs: one read comes first even for a
        // refused value or a whole code, and a write follows only when the code changed.
        EXPECT_EQ(c.code == kCode ? read : read + "kxchip_update " + c.code + "\n", chip.log())
            << c.text;
    }
}

TEST(KeywordOptions, ModelCodeThatCannotBeRead)
{
    {
        ChipRoot chip("");
        EXPECT_EQ(TEXT_HEADER "NG modelupdate", vb(chip.root, "modelupdate=H3").out);
        EXPECT_EQ(TEXT_HEADER "NG chipupdate", vb(chip.root, "chipupdate=S12345678901").out);
        EXPECT_EQ(TEXT_HEADER "ERROR", vb(chip.root, "paratest=chipinfo").out);
        // A whole code needs no reading, but the tool failed to store it.
        EXPECT_EQ(TEXT_HEADER "NG chipupdate", vb(chip.root, "chipupdate=" + kCode).out);
        EXPECT_EQ("", chip.code());
    }
    {
        // Here the tool succeeds but prints no code. The log must hold one read per request and no
        // write, so a segment is never merged into something that is not a code.
        ChipRoot chip(kCode, "no code here\n");
        EXPECT_EQ(TEXT_HEADER "NG modelupdate", vb(chip.root, "modelupdate=H3").out);
        EXPECT_EQ(TEXT_HEADER "ERROR", vb(chip.root, "paratest=chipinfo").out);
        EXPECT_EQ("kxchip_update -r 32\nkxchip_update -r 32\n", chip.log());
    }
}

TEST(KeywordOptions, ModelCodeIsReadWithoutItsLineEnd)
{
    // The code has to be found behind a banner line and the "Read old:" prefix. A carriage return
    // kept by mistake would show in the chipinfo reply and could end up in the code written back.
    ChipRoot chip(kCode, "Model tool 2\r\nRead old:" + kCode + "\r\n");
    EXPECT_EQ(TEXT_HEADER "OK chipinfo=" + kCode + "\n", vb(chip.root, "paratest=chipinfo").out);
    EXPECT_EQ(TEXT_HEADER "OK modelupdate", vb(chip.root, "modelupdate=H3").out);
    EXPECT_EQ("KXN270611H30EB000000S24177300020", chip.code());

    ChipRoot plain(kCode);
    EXPECT_EQ(TEXT_HEADER "OK chipinfo=" + kCode + "\n", vb(plain.root, "paratest=chipinfo").out);
}

// Covers the whole reset: the _bk files go to /opt/app/bin without their suffix, the web pages are
// unpacked from web.tar.gz over the branded ones, the erase markers are set and oem_type returns
// to 0.
TEST(KeywordOptions, BrandingResetRestoresTheStockFiles)
{
    TestRoot root;
    for (const char *tool : {"cp", "tar", "gzip"})
        root.link_tool(tool);
    root.write_file("/mnt/nand2/logo.jpg_bk", "stock logo");
    root.write_file("/mnt/nand2/gui.rcc_bk", "stock gui");
    root.write_file("/mnt/nand2/oem.db", "branded users");
    root.write_file("/mnt/nand2/logo.jpg", "branded logo");
    // The hidden file and the folder must survive the clearing of /mnt/nand2, which removes the
    // plain files, the used _bk copies included.
    root.write_file("/mnt/nand2/.hidden", "h");
    root.write_file("/mnt/nand2/folder/inside", "i");
    root.write_file("/opt/app/bin/logo.jpg", "branded logo");
    root.write_file("/opt/app/www/index.html", "branded page");
    root.write_file("/stock/index.html", "stock page");
    std::string pack = "tar -czf '" + root.path("/opt/app/www/web.tar.gz") + "' -C '" +
                       root.path("/stock") + "' index.html";
    ASSERT_EQ(0, std::system(pack.c_str()));
    DbSeed db(root);
    db.param("oem_type", 3);

    EXPECT_EQ(TEXT_HEADER "OK", vb(root, "oemclean").out);
    EXPECT_EQ("stock logo", root.read_file("/opt/app/bin/logo.jpg"));
    EXPECT_EQ("stock gui", root.read_file("/opt/app/bin/gui.rcc"));
    EXPECT_EQ(std::vector<std::string>({".hidden", "folder"}), root.list("/mnt/nand2"));
    EXPECT_EQ("stock page", root.read_file("/opt/app/www/index.html"));
    for (const char *marker : {"eraseip", "eraseuser", "eraseall"})
        EXPECT_TRUE(root.exists(std::string("/mnt/nand/app/") + marker)) << marker;
    EXPECT_EQ(std::optional<std::string>("0"), db.param("oem_type"));
}

} // namespace
