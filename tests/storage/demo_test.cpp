// The storage pages against the daemon substitute's built-in answers, as the
// local demo runs them.
#include "storage_fixture.h"

#include <string>
#include <vector>

namespace {

using Demo = StorageTest;

// All requests go to one daemon that keeps what it is told, so the order of the rows matters:
// /6205 returns the mode and esata that /6204 has just set, and /6200 deletes port 20 only after
// the share pages have used it.
TEST_F(Demo, EveryPageAnswers)
{
    // Started without a script, the daemon answers from its built-in data.
    ASSERT_TRUE(daemon.start());
    const std::string share =
        R"({"num":1,"port":[20],"vendor":["nas"],"address":["10.0.0.20"],"directory":["/rec"],)"
        R"("userName":["u"],"password":["p"]})";
    // Only the start of an answer is given, because pages such as the disk list go on with data
    // that is not the point here.
    struct Case {
        CgiRequest request;
        std::string answer;   // the start of the answer
    } cases[] = {
        {page_get("/6100"), JSON_HEADER "{ \"resultString\": \"OK\", \"esataType\": 0, \"HDD\": [ { \"portId\": 1,"},
        {page_post("/6101", R"({"portId":1,"property":1,"group":0})"), TEXT_HEADER "OK"},
        {page_post("/6102", "2"), TEXT_HEADER "OK"},
        {page_post("/6103", "2"), TEXT_HEADER "OK"},
        {page_post("/6104", R"({"id":11,"enable":1,"level":1,"sata_cnt":2,"sata_port":24})"), TEXT_HEADER "OK"},
        {page_post("/6105", "11"), TEXT_HEADER "OK"},
        {page_post("/6106", R"({"port":2,"hotflag":1})"), TEXT_HEADER "OK"},
        {page_post("/6107", R"({"diskport":2,"raidport":10})"), TEXT_HEADER "OK"},
        {page_get("/6108"), TEXT_HEADER "0"},
        {page_post("/6109", "1"), TEXT_HEADER "OK"},
        {page_post("/6201", share), JSON_HEADER "{ \"status\": 0, \"res\": 0 }"},
        {page_post("/6202", R"({"port":20,"serverAddr":"10.0.0.20"})"),
         JSON_HEADER "{ \"resultString\": \"OK\", \"NAS\": [ { \"filePath\": \"\\/export\\/recordings\" }"},
        {page_post("/6203", R"({"port":20,"type":3,"address":"10.0.0.21","directory":"/rec"})"),
         JSON_HEADER "{ \"status\": 0, \"res\": 0 }"},
        {page_post("/6200", R"({"num":1,"port":[20]})"), TEXT_HEADER "OK"},
        {page_post("/6204", R"({"mode":0,"esata":1})"), JSON_HEADER "{ \"status\": \"OK\" }"},
        {page_get("/6205"), JSON_HEADER "{ \"mode\": 0, \"esata\": 1 }"},
        {page_post("/6206", R"({"num":1,"port":[1]})"), JSON_HEADER "{ \"selfEvaluation\": 1 }"},
        {page_post("/6207", R"({"port":2,"hddType":1})"), TEXT_HEADER "OK"},
        {page_get("/6208"), JSON_HEADER "{ \"enable\": 1, \"quota_array\": [ { \"channel\": 0,"},
        {page_post("/6209", R"({"enable":1,"quota_array":[{"channel":0,"video_quota":5}]})"), TEXT_HEADER "OK"},
        {page_post("/6210", R"({"group_enable":1,"channel":["11"]})"), TEXT_HEADER "OK"},
        {page_get("/6222"), JSON_HEADER "{ \"status\": 0, \"percent\": \"100.0\""},
        {page_get("/6220"), JSON_HEADER "{ \"enable\": 0,"},
        {page_post("/6221", R"({"enable":1,"channel":"1"})"), JSON_HEADER "{ \"result\": 0 }"},
        {page_get("/6223"), JSON_HEADER "{ \"port\": 25, \"result\": 0 }"},
        {page_post("/6224", R"({"port":25})"), JSON_HEADER "{ \"result\": 0 }"},
        {page_get("/6225"), JSON_HEADER "{ \"status\": 0 }"},
        {page_get("/6226"), JSON_HEADER "{ \"result\": 0 }"},
        {page_get("/6227"), JSON_HEADER "{ \"status\": 0, \"port\": 25, \"type\": 5, \"percent\": 100 }"},
    };
    for (const Case &c : cases) {
        const std::string out = run(c.request).out;
        // Cutting the output to the expected length makes this a prefix check. A shorter output is
        // compared whole and fails, and the message then shows all of it.
        EXPECT_EQ(c.answer, out.substr(0, c.answer.size())) << c.request.path_info << ": " << out;
    }
}

TEST_F(Demo, ADeletedShareLeavesTheList)
{
    ASSERT_TRUE(daemon.start());
    // Returns the directory as JSON text, quotes included, or an empty string when no disk has the
    // port. A listed disk with an empty directory would give two quotes, so the two cases stay
    // distinct.
    auto listed = [this](int port) {
        JsonPtr page = page_json(run(page_get("/6100")));
        json_object *hdd = nullptr;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a lambda that
        // returns a string. `hdd` belongs to `page` and is valid only while that lives.
        EXPECT_TRUE(json_object_object_get_ex(page.get(), "HDD", &hdd));
        for (size_t i = 0; i < json_object_array_length(hdd); ++i)
            if (member_json(json_object_array_get_idx(hdd, i), "portId") == std::to_string(port))
                return member_json(json_object_array_get_idx(hdd, i), "directory");
        return std::string();
    };
    // Deleting first gives the same start whether or not the built-in list already has port 21.
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6200", R"({"num":1,"port":[21]})")).out);
    EXPECT_EQ(JSON_HEADER "{ \"status\": 0, \"res\": 0 }",
              run(page_post("/6201", R"({"num":1,"type":10,"port":[21],"directory":["/smb"]})")).out);
    EXPECT_EQ("\"/smb\"", listed(21));
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6200", R"({"num":1,"port":[21]})")).out);
    // The share was listed a moment ago, so its absence now is the work of the second deletion.
    EXPECT_EQ("", listed(21));
}

// What the daemon is told shows at the next read: quotas, arrays, deletions
// and the backup.
TEST_F(Demo, ChangesShowAtTheNextRead)
{
    ASSERT_TRUE(daemon.start());
    // Only channel 1 is sent. Channel 0 must keep its quotas of 100 and 10, and the used amounts
    // must not move, as they are not part of the request.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6209",
                            R"({"enable":0,"quota_array":[{"channel":1,"video_quota":5,"picture_quota":6}]})"))
                  .out);
    const std::string quotas = run(page_get("/6208")).out;
    EXPECT_NE(std::string::npos,
              quotas.find("{ \"enable\": 0, \"quota_array\": [ { \"channel\": 0, \"video_used\": 40, "
                          "\"video_quota\": 100, \"picture_used\": 2, \"picture_quota\": 10 }, "
                          "{ \"channel\": 1, \"video_used\": 41, \"video_quota\": 5, "
                          "\"picture_used\": 2, \"picture_quota\": 6 }"))
        << quotas;

    // Joins the ports in list order, each followed by a space, so one comparison checks which
    // disks are there and how they are sorted.
    auto ports = [this] {
        JsonPtr page = page_json(run(page_get("/6100")));
        json_object *hdd = nullptr;
        EXPECT_TRUE(json_object_object_get_ex(page.get(), "HDD", &hdd));
        std::string out;
        for (size_t i = 0; i < json_object_array_length(hdd); ++i)
            out += member_json(json_object_array_get_idx(hdd, i), "portId") + " ";
        return out;
    };
    // The rest of the test changes this list, so it stops here if the start is different.
    ASSERT_EQ("1 2 10 ", ports());
    // Three changes in a row: array 11 is created, array 10 is removed by its id, and local disk 2
    // is deleted by port and type. From 1, 2 and 10 that leaves 1 and 11.
    EXPECT_EQ(TEXT_HEADER "OK",
              run(page_post("/6104", R"({"id":11,"enable":1,"level":1,"sata_cnt":2,"sata_port":24})")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6105", "10")).out);
    EXPECT_EQ(TEXT_HEADER "OK", run(page_post("/6207", R"({"port":2,"hddType":1})")).out);
    EXPECT_EQ("1 11 ", ports());

    // A stopped backup reads as status 0 at full percentage, a started one as status 1 at zero.
    // Both are checked, so an answer that never changes cannot pass.
    EXPECT_EQ(JSON_HEADER "{ \"result\": 0 }", run(page_post("/6221", R"({"stopBackup":1})")).out);
    // A find result of 0 means the output begins with this text; the rest of the answer is left
    // open.
    EXPECT_EQ(0u, run(page_get("/6222")).out.find(JSON_HEADER "{ \"status\": 0, \"percent\": \"100.0\""));
    EXPECT_EQ(JSON_HEADER "{ \"result\": 0 }", run(page_post("/6221", R"({"enable":1,"channel":"1"})")).out);
    EXPECT_EQ(0u, run(page_get("/6222")).out.find(JSON_HEADER "{ \"status\": 1, \"percent\": \"0.0\""));
}

} // namespace
