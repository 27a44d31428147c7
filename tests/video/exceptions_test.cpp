// The recorder's exception actions and their HTTP notifications.
#include "kxdb.h"
#include "page_fixture.h"
#include "req_codes.h"

#include <string>

namespace {

// Rows of this table are numbered by exception kind. A row whose chnId is -1 is unused.
const char kTable[] = "except_http_notification_params";

// Starts the daemon substitute without a script of its own for each test, then reads the two
// tables straight from the database to see what a post stored.
class Exceptions : public PageTest {
protected:
    void SetUp() override { ASSERT_TRUE(daemon.start()); }

    // A missing row is noted as a failure and comes back as zeros, so the test can go on. Its
    // chnId is then 0, which can't be mistaken for the -1 of an unused row.
    http_notification_params row(int kind)
    {
        std::optional<http_notification_params> r = db.read<http_notification_params>(kTable, kind);
        EXPECT_TRUE(r) << kind;
        return r.value_or(http_notification_params{});
    }
    // The action words of all kinds sit together in one record, number 0.
    trigger_alarms words()
    {
        std::optional<trigger_alarms> w = db.read<trigger_alarms>("trigger_alarms", 0);
        EXPECT_TRUE(w);
        return w.value_or(trigger_alarms{});
    }
};

const std::string kSuccess = JSON_HEADER "{ \"status\": \"CGI SUCCESS\" }";

// Moves on by one character after each hit, so overlapping hits would count too; the texts
// searched for here can't overlap.
size_t count_of(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(Exceptions, FactoryGetListsEveryNamedKindWithoutNotification)
{
    const std::string out = run(page_get("/6999")).out;
    // A position of 0 means that the output starts with this text.
    EXPECT_EQ(0u, out.find(JSON_HEADER "{ \"httpParams\": { \"diskFull\": { \"url\": \"\", \"username\": \"\", "
                                       "\"password\": \"\" }, \"diskError\": {"))
        << out;
    // One url per named kind. Kind 13 has a row but no name, so it adds none.
    EXPECT_EQ(13u, count_of(out, "\"url\""));
    EXPECT_NE(std::string::npos,
              out.find("\"exception\": [ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 ], \"recordFailedMailInterval\": 0 }"));
    for (int kind = 0; kind < EXCEPTION_KINDS; ++kind)
        EXPECT_EQ(-1, row(kind).chnId) << kind;
}

TEST_F(Exceptions, ShortListStoresZerosAndLeavesTheNotificationsAlone)
{
    const std::string http_before = db.table_snapshot(kTable);
    EXPECT_EQ(kSuccess, run(page_post("/6998", R"({"exception":[1,2,3,4,5,6,7,8],"recordFailedMailInterval":30})")).out);
    const trigger_alarms w = words();
    // The eight posted words fill places 0 to 7 and the rest become 0: place 7 holds 8 and place 8
    // holds 0.
    for (int k = 0; k < TRIGGER_ALARM_KINDS; ++k)
        EXPECT_EQ(k < 8 ? k + 1 : 0, w.exception[k]) << k;
    EXPECT_EQ(30, w.recordFailedMailInterval);
    // The body has no httpParams, so the notification table stays as it is and the daemon hears of
    // the exception words alone.
    EXPECT_EQ(http_before, db.table_snapshot(kTable));
    EXPECT_EQ(std::vector<int>{REQ_EXCEPTION_CHANGED}, journal_codes(journal()));

    // Words past the twelfth are not stored; a non-integer element reads 0.
    EXPECT_EQ(kSuccess, run(page_post("/6998", R"({"exception":[9,"x",9,9,9,9,9,9,9,9,9,9,77]})")).out);
    EXPECT_EQ(0, words().exception[1]);
    // The list has thirteen elements. Place 11 takes the twelfth, a 9, and the 77 after it is
    // dropped.
    EXPECT_EQ(9, words().exception[11]);
    // A missing interval is stored as 0 and does not keep the 30 from the first post.
    EXPECT_EQ(0, words().recordFailedMailInterval);
}

TEST_F(Exceptions, BodiesWithoutEightWordsChangeNothing)
{
    const std::string before = db.table_snapshot("trigger_alarms");
    // In turn: one word too few, a string in place of a list, no list at all, a body that is not
    // JSON, and an empty one.
    for (const char *body : {R"({"exception":[1,2,3,4,5,6,7]})", R"({"exception":"1,2,3,4,5,6,7,8"})",
                             R"({"httpParams":{}})", "exception=1", ""})
        EXPECT_EQ("", run(page_post("/6998", body)).out) << body;
    EXPECT_EQ(before, db.table_snapshot("trigger_alarms"));
    EXPECT_TRUE(journal().empty());
}

TEST_F(Exceptions, NotificationsOfNamedKindsAreStoredAndThePasswordStaysInside)
{
    // Kind 13 has no name: a stored notification there is never shown and
    // a set marks it unused.
    http_notification_params unnamed;
    memset(&unnamed, 0, sizeof unnamed);
    unnamed.chnId = 13;
    strcpy(unnamed.url, "http://hidden/");
    // Stored directly, as no post can name this kind.
    db.record(kTable, 13, unnamed);

    const std::string url(600, 'h');
    EXPECT_EQ(kSuccess, run(page_post("/6998", R"({"exception":[0,0,0,0,0,0,0,0],"httpParams":{"noDisk":)"
                                                R"({"url":")" + url + R"(","username":"ops","password":"pw1"}}})"))
                            .out);
    // "noDisk" is kind 2, and a used row carries its own kind in chnId.
    http_notification_params r = row(2);
    EXPECT_EQ(2, r.chnId);
    // The 600 letters are cut to 512.
    EXPECT_EQ(std::string(512, 'h'), r.url);
    EXPECT_STREQ("ops", r.username);
    EXPECT_STREQ("pw1", r.password);
    // Kinds that the post doesn't name end up unused, among them 13, which had a row before.
    for (int kind : {0, 1, 3, 12, 13})
        EXPECT_EQ(-1, row(kind).chnId) << kind;
    // With httpParams in the body a second notification follows the one for the exception words.
    EXPECT_EQ((std::vector<int>{REQ_EXCEPTION_CHANGED, REQ_HTTP_NOTIFICATION_CHANGED}), journal_codes(journal()));

    // An empty password keeps the stored one; the page never shows it.
    ASSERT_TRUE(daemon.start());
    EXPECT_EQ(kSuccess, run(page_post("/6998", R"({"exception":[0,0,0,0,0,0,0,0],"httpParams":{"noDisk":)"
                                                R"({"url":"http://a/","username":"ops2","password":""}}})"))
                            .out);
    r = row(2);
    EXPECT_STREQ("http://a/", r.url);
    EXPECT_STREQ("ops2", r.username);
    // The url and the user name were replaced, and just the password is still that of the first
    // post.
    EXPECT_STREQ("pw1", r.password);
    const std::string out = run(page_get("/6999")).out;
    EXPECT_NE(std::string::npos,
              out.find("\"noDisk\": { \"url\": \"http:\\/\\/a\\/\", \"username\": \"ops2\", \"password\": \"\" }"))
        << out;
    // The password is stored at this point, so its absence here is the page's doing.
    EXPECT_EQ(std::string::npos, out.find("pw1"));
    EXPECT_EQ(std::string::npos, out.find("hidden"));
    EXPECT_EQ(13u, count_of(out, "\"url\""));
}

} // namespace
