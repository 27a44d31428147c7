// The plate lists: batches of plates deleted, added and replaced in the
// plate database, and what a failing store answers.
#include "page_fixture.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

class PlateLists : public PageTest {
protected:
    // Runs SQL on the root's plate database; false when it fails.
    bool sql(const std::string &text)
    {
        sqlite3 *h = nullptr;
        bool ok = sqlite3_open(root.path("/mnt/nand/app/anpr.db").c_str(), &h) == SQLITE_OK &&
                  sqlite3_exec(h, text.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(h);
        return ok;
    }

    // Every stored row as "plate=type", in plate order; "" when none.
    std::string lists()
    {
        sqlite3 *h = nullptr;
        std::string out;
        if (sqlite3_open_v2(root.path("/mnt/nand/app/anpr.db").c_str(), &h, SQLITE_OPEN_READONLY,
                            nullptr) == SQLITE_OK) {
            sqlite3_exec(
                h, "SELECT plate, type FROM anpr_list ORDER BY plate",
                [](void *o, int, char **v, char **) {
                    std::string &s = *static_cast<std::string *>(o);
                    s += (s.empty() ? "" : " ") + std::string(v[0]) + "=" + v[1];
                    return 0;
                },
                &out, nullptr);
        }
        sqlite3_close(h);
        return out;
    }

    std::string add(const std::string &body) { return run(page_post("/6184", body)).out; }
    std::string del(const std::string &body) { return run(page_post("/6183", body)).out; }
    std::string replace(const std::string &body) { return run(page_post("/6185", body)).out; }
};

const char kCount2[] = JSON_HEADER "{ \"count\": 2 }";

TEST_F(PlateLists, BatchCountIsOneToTenThousand)
{
    struct Case {
        const char *path;
        std::string cnt;
        std::string refused;   // the answer to a count outside 1..10000
    } cases[] = {
        {"/6183", "0", TEXT_ERROR},   {"/6183", "10001", TEXT_ERROR}, {"/6183", "-1", TEXT_ERROR},
        {"/6184", "0", JSON_ERROR},   {"/6184", "10001", JSON_ERROR}, {"/6185", "0", TEXT_ERROR},
        {"/6185", "10001", TEXT_ERROR},
    };
    for (const Case &c : cases) {
        const std::string item = c.path == std::string("/6183")   ? R"("X1")"
                                 : c.path == std::string("/6184") ? R"(["black","X1"])"
                                                                  : R"(["X1","black","X1"])";
        EXPECT_EQ(c.refused, run(page_post(c.path, "{\"cnt\":" + c.cnt + ",\"plate\":[" + item + "]}")).out)
            << c.path << " " << c.cnt;
    }
    EXPECT_EQ("", lists());

    EXPECT_EQ(kCount2, add(R"({"cnt":10000,"plate":[["black","A1"],["white","B2"]]})"));
    EXPECT_EQ(TEXT_HEADER "OK", replace(R"({"cnt":10000,"plate":[["A1","visitor","A1"]]})"));
    EXPECT_EQ(TEXT_HEADER "OK", del(R"({"cnt":10000,"plate":["B2"]})"));
    EXPECT_EQ("A1=visitor", lists());
}

TEST_F(PlateLists, ABatchTakesAtMostCntElementsAndStopsAtAMissingOne)
{
    // "cnt" 3 of five plates; the type is taken as sent, the plate decoded.
    EXPECT_EQ(JSON_HEADER "{ \"count\": 3 }",
              add(R"({"cnt":3,"plate":[["black","AB%20123"],["white","C%2"],["a%20b","5"],)"
                  R"(["black","D4"],["black","E5"]]})"));
    EXPECT_EQ("5=a%20b AB 123=black C%2=white", lists());
    // "cnt" 5 of three plates: three are stored.
    EXPECT_EQ(JSON_HEADER "{ \"count\": 3 }",
              add(R"({"cnt":5,"plate":[["white","D4"],["white","E5"],["black","F6"]]})"));
    // A plate that is a number is taken in its JSON text; a null element ends
    // the batch, so F6 stays.
    EXPECT_EQ(TEXT_HEADER "OK", del(R"({"cnt":4,"plate":[5,"AB%20123",null,"F6"]})"));
    EXPECT_EQ("C%2=white D4=white E5=white F6=black", lists());
    // The same plate again moves it to the new list.
    EXPECT_EQ(kCount2, add(R"({"cnt":2,"plate":[["black","D4"],["visitor","G7"]]})"));
    EXPECT_EQ("C%2=white D4=black E5=white F6=black G7=visitor", lists());
    // "cnt" 2 of five deletes; 70 characters are cut to the field's 63.
    EXPECT_EQ(TEXT_HEADER "OK", del(R"({"cnt":2,"plate":["D4","E5","F6","G7","C%2"]})"));
    EXPECT_EQ(JSON_HEADER "{ \"count\": 1 }",
              add("{\"cnt\":1,\"plate\":[[\"black-and-white-list\",\"" + std::string(70, 'P') + "\"]]}"));
    EXPECT_EQ("C%2=white F6=black G7=visitor " + std::string(63, 'P') + "=black-and-white", lists());
}

TEST_F(PlateLists, ReplacingStoresTheNewRowAndDropsTheOldPlate)
{
    ASSERT_EQ(JSON_HEADER "{ \"count\": 3 }",
              add(R"({"cnt":3,"plate":[["black","OLD1"],["white","NEW1"],["black","SAME"]]})"));
    // A new plate that exists gets the new type; one that does not is
    // written; an old plate equal to the new one is rewritten with its type.
    EXPECT_EQ(TEXT_HEADER "OK", replace(R"({"cnt":3,"plate":[["OLD1","visitor","NEW1"],)"
                                        R"(["NEW1","black","NEW%202"],["SAME","white","SAME"]]})"));
    EXPECT_EQ("NEW 2=black SAME=white", lists());
    // An old plate that is not stored: only the new row is written.
    EXPECT_EQ(TEXT_HEADER "OK", replace(R"({"cnt":1,"plate":[["NONE","black","N3"]]})"));
    EXPECT_EQ("N3=black NEW 2=black SAME=white", lists());
    // "cnt" 1 of two items, and no item at all, still answer "OK".
    EXPECT_EQ(TEXT_HEADER "OK", replace(R"({"cnt":1,"plate":[["N3","white","N4"],["SAME","black","N5"]]})"));
    EXPECT_EQ(TEXT_HEADER "OK", replace(R"({"cnt":2})"));
    EXPECT_EQ("N4=white NEW 2=black SAME=white", lists());
}

TEST_F(PlateLists, AStoreThatFailsIsReportedAndKeepsTheOldPlate)
{
    ASSERT_EQ(kCount2, add(R"({"cnt":2,"plate":[["black","KEEP"],["white","OLD"]]})"));
    ASSERT_TRUE(sql("CREATE TRIGGER refuse_bad BEFORE INSERT ON anpr_list WHEN NEW.plate = 'BAD' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                    "CREATE TRIGGER refuse_keep BEFORE DELETE ON anpr_list WHEN OLD.plate = 'KEEP' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
                    "CREATE TRIGGER refuse_type BEFORE UPDATE ON anpr_list WHEN NEW.type = 'bad' "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    // A batch with one refused plate stores none of them.
    EXPECT_EQ(JSON_ERROR, add(R"({"cnt":2,"plate":[["black","GOOD"],["black","BAD"]]})"));
    // A refused new row, or a refused type change, keeps the old plate.
    EXPECT_EQ(TEXT_ERROR, replace(R"({"cnt":1,"plate":[["OLD","black","BAD"]]})"));
    EXPECT_EQ(TEXT_ERROR, replace(R"({"cnt":1,"plate":[["OLD","bad","KEEP"]]})"));
    // A refused delete fails the whole batch.
    EXPECT_EQ(TEXT_ERROR, del(R"({"cnt":2,"plate":["OLD","KEEP"]})"));
    EXPECT_EQ("KEEP=black OLD=white", lists());
}

TEST_F(PlateLists, BadBodiesGetTheirPagesErrors)
{
    struct Case {
        const char *path;
        std::string body;
        std::string answer;
    } cases[] = {
        {"/6183", "", JSON_ERROR},
        {"/6183", "not json", JSON_ERROR},
        {"/6183", R"({"cnt":2})", TEXT_ERROR},
        {"/6183", R"({"cnt":2,"plate":[null,"A"]})", TEXT_ERROR},
        {"/6184", "", JSON_ERROR},
        {"/6184", "not json", JSON_ERROR},
        {"/6184", R"({"cnt":2,"plate":[]})", JSON_ERROR},
        {"/6185", "", JSON_ERROR},
        {"/6185", "not json", TEXT_ERROR},
        {"/6185", R"({"plate":[["A","black","B"]]})", TEXT_ERROR},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.answer, run(page_post(c.path, c.body)).out) << c.path << " " << c.body;
    EXPECT_EQ("", lists());
}

} // namespace
