// The operation-log entries of event sources and the pages' answers on the
// factory rows with the daemon's own defaults, as the demo runs them.
#include "alarm/alarm.h"
#include "alarm_fixture.h"
#include "link/cgi_oplog.h"

namespace {

using EventLog = InProcessPageTest;

// Bits 0, 2 and 63 are set so that both halves of the 64-bit mask carry something: a sender that
// kept only 32 bits would lose bit 63. The channels travel in the mask alone, so chanNo stays 0.
TEST_F(EventLog, BatchEntryCarriesTheMaskInBothWordsAndNoChannel)
{
    ASSERT_TRUE(daemon.start());
    cgi_send_log_batch(on_alarm_ipc_callback, 4, -3, 909, (1ull << 63) | 0x5);
    std::vector<JournalEntry> j = journal();
    // Comparing the whole list of codes proves that one call writes one request, and stops the
    // test before j[0] is read from an empty journal.
    ASSERT_EQ((std::vector<int>{REQ_LOG_WRITE_MASK}), journal_codes(j));
    // 680 bytes are the 672 before the mask plus two words of 4; the raw reads below rely on this
    // size.
    ASSERT_EQ(680u, j[0].payload.size());
    op_log_mask_record rec = journal_record<op_log_mask_record>(j[0]);
    EXPECT_EQ(4, rec.log.mainType);
    EXPECT_EQ(-3, rec.log.subType);
    EXPECT_EQ(909, rec.log.parameter);
    EXPECT_EQ(0, rec.log.chanNo);
    EXPECT_EQ(1, rec.log.remote);
    EXPECT_STREQ("admin", rec.log.user);
    // Raw offsets, not record members, pin the layout: the low word comes first at 672, the high
    // word at 676, where bit 63 shows as 0x80000000.
    uint32_t low, high;
    memcpy(&low, j[0].payload.data() + 672, 4);
    memcpy(&high, j[0].payload.data() + 676, 4);
    EXPECT_EQ(0x5u, low);
    EXPECT_EQ(0x80000000u, high);
}

using AlarmDemo = AlarmPage;

// Order matters, since later pages read what earlier ones wrote: /6022 names output 3, which /6032
// lists at index 3, and /6063 names input 1, which /6034 lists at index 1.
TEST_F(AlarmDemo, EveryPageAnswersOnTheFactoryRows)
{
    struct Case {
        CgiRequest req;
        std::string starts;
    } cases[] = {
        {page_get("/6020"), JSON_HEADER "[ {"},
        {page_post("/6021", R"({"alarmId":3})"), JSON_HEADER "{ \"id\": 3"},
        {page_post("/6022", R"({"alarmId":3,"name":"Out 4"})"), TEXT_HEADER "OK"},
        {page_post("/6023", R"({"id":3,"enable":1})"), TEXT_HEADER "OK"},
        {page_get("/6032"), JSON_HEADER "{ \"nvr\": [ \"\", \"\", \"\", \"Out 4\" ]"},
        {page_get("/6060"), JSON_HEADER "[ {"},
        {page_get("/6061", "15"), JSON_HEADER "{ \"alarm\": { \"id\": 15"},
        {page_post("/6062", R"({"alarm":{"id":1,"enable":1,"type":0,"triChannels":"1","triAlarms":0,"interval":0}})"), TEXT_HEADER "OK"},
        {page_post("/6063", R"({"alarm":{"camId":1,"name":"In 2"}})"), TEXT_HEADER "OK"},
        {page_post("/6064", R"({"alarm":{"id":1,"enable":1,"type":0,"triChannels":"1","triAlarms":0,"interval":0}})"), TEXT_HEADER "OK"},
        {page_post("/6026", R"({"alarmId":0})"), JSON_HEADER "{ \"alarmId\": 0"},
        {page_post("/6027", R"({"alarmId":0,"linkageAction":1})"), TEXT_HEADER "OK"},
        {page_get("/6034"), JSON_HEADER "{ \"nvr\": [ \"\", \"In 2\""},   // /6064 kept the name
        {page_post("/6024", R"({"chnid":12})"), JSON_HEADER "{ \"chnid\": 12, \"alarmCnt\": 2"},
        {page_post("/6025", R"({"chnid":12,"alarmCnt":2,"dialog":[{"alarmId":0,"interval":5}]})"), TEXT_HEADER "OK"},
        {page_post("/6028", R"({"chnid":12})"), JSON_HEADER "{ \"chnid\": 12, \"alarmCnt\": 2"},
        {page_post("/6029", R"({"chnid":12,"alarmCnt":2})"), TEXT_HEADER "OK"},
        {page_post("/6033", R"({"chnid":12,"alarmId":0,"state":1})"), TEXT_HEADER "OK"},
    };
    for (const Case &c : cases) {
        const std::string out = run(c.req).out;
        // With start position 0, rfind can match only at the beginning: 0 means the reply starts
        // as expected, npos that it doesn't.
        EXPECT_EQ(0u, out.rfind(c.starts, 0)) << c.req.path_info << ": " << out.substr(0, 120);
    }
}

} // namespace
