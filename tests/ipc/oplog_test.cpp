// The operation-log record: its bytes, the request's user and the packed detail.
#include "access/session_store.h"
#include "ipc_fixture.h"
#include "link/cgi_oplog.h"
#include "oplog_store.h"
#include "req_codes.h"

#include <cstring>

namespace {

// Passes the value through and leaves the page and g_callback_done alone, as these tests look only
// at what the daemon received.
int on_log_no_reply(int value, const uint32_t *, const void *)
{
    return value;
}

// The cookies below spell out these 32 digits again, so a change here has to be made there too.
const char kSession[] = "12345678901234567890123456789012";

// The session kSession of a login of "operator".
int add_operator_session()
{
    user op;
    memset(&op, 0, sizeof op);
    snprintf(op.name, sizeof op.name, "%s", "operator");
    return session_store_add(kSession, op);
}

// The little-endian bytes of `v`, `width` bytes wide.
Bytes le(uint64_t v, size_t width)
{
    // Takes the lowest byte first: le(903, 4) is 87 03 00 00 in hex, and -204 cast to 64 bits
    // gives 34 followed by seven ff. A width above 8 would shift by 64 or more, which is
    // undefined.
    Bytes b;
    for (size_t i = 0; i < width; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return b;
}

// `text`, then NULs up to `width` bytes.
Bytes field(const std::string &text, size_t width)
{
    // The resize also cuts: text longer than `width` loses its end and gets no NUL.
    Bytes b(text.begin(), text.end());
    b.resize(width, 0);
    return b;
}

using OperationLog = IpcTest;

TEST_F(OperationLog, RecordBytesAtEveryOffset)
{
    enter("0.001");
    ASSERT_EQ(0, add_operator_session());
    // The cookie says admin and the session says operator, so the user field at offset 82 shows
    // which of the two was used.
    cgiCookie = "userName=admin; sessionId=12345678901234567890123456789012";
    cgiRemoteAddr = "::ffff:192.168.1.10";
    ASSERT_TRUE(daemon.start());

    op_log_record rec;
    memset(&rec, 0x5a, sizeof rec);   // cgi_init_log_info clears it all
    ASSERT_EQ(0, cgi_init_log_info(&rec));
    rec.subType = -204;   // sign-extended into 64 bits
    rec.parameter = 903;
    rec.chanNo = 3;
    const unsigned char detail[20] = {10, 0, 0, 0, 20, 0, 0, 0, 30, 0, 0, 0, 40, 0, 0, 0, 50, 0, 0, 0};
    ASSERT_EQ(0, kxfs_log_pack_detail(&rec, 107, detail, sizeof detail));
    cgi_send_log_info(on_log_no_reply, &rec);

    op_log_mask_record batch;
    memset(&batch, 0x5a, sizeof batch);
    // Only the inner log is handed over, so the mask still holds 0x5a bytes until it is assigned
    // below.
    cgi_init_log_info(&batch.log);
    batch.log.subType = 204;
    batch.log.parameter = 911;
    batch.mask = 0x0000000100000002ull;   // channel indexes 1 and 32
    cgi_send_log_mask_info(on_log_no_reply, &batch);

    daemon.stop();
    // These globals outlive the test, so they are emptied for whichever test runs next.
    cgiCookie = "";
    cgiRemoteAddr = "";
    auto journal = daemon.journal();
    ASSERT_EQ(2u, journal.size());
    EXPECT_EQ(REQ_LOG_WRITE, journal[0].code);
    EXPECT_EQ(REQ_LOG_WRITE_MASK, journal[1].code);
    // The last reserved field ends at 664 + 8 = 672; the batch record adds its 64-bit mask behind
    // that, giving 680.
    ASSERT_EQ(672u, journal[0].payload.size());
    ASSERT_EQ(680u, journal[1].payload.size());

    // The 20 bytes given, then zeros to the full 512, which proves that the packing leaves no 0x5a
    // filler behind.
    Bytes detail_field(detail, detail + sizeof detail);
    detail_field.resize(512, 0);
    // Spans are listed in offset order without holes, reserved fields included, because the loop
    // below checks that too.
    struct Span {
        size_t offset;
        Bytes want;
        const char *what;
    } single[] = {
        {0, le(4, 4), "mainType"},
        {4, le(0, 4), "reserved"},
        {8, le(static_cast<uint64_t>(-204), 8), "subType"},
        {16, le(0, 4), "reserved"},
        {20, le(0, 4), "pts"},
        {24, le(903, 4), "parameter"},
        {28, le(1, 4), "remote"},
        {32, le(3, 4), "chanNo"},
        {36, field("::ffff:192.168.1.10", 46), "ip"},
        {82, field("operator", 64), "user"},
        {146, le(0, 2), "reserved"},
        {148, le(20, 4), "size"},
        {152, detail_field, "detail"},
        {664, le(0, 8), "reserved"},
    };
    // End of the bytes checked so far. Each span must start exactly there: ip starts at 36 and is
    // 46 wide, so user must start at 82. Ending at 672 then means that no byte of the record went
    // unchecked.
    size_t covered = 0;
    for (const Span &s : single) {
        const Bytes &p = journal[0].payload;
        EXPECT_EQ(s.want, Bytes(p.begin() + s.offset, p.begin() + s.offset + s.want.size())) << s.what;
        EXPECT_EQ(covered, s.offset) << "gap before " << s.what;
        covered = s.offset + s.want.size();
    }
    EXPECT_EQ(672u, covered);

    const Bytes &m = journal[1].payload;
    EXPECT_EQ(le(4, 4), Bytes(m.begin(), m.begin() + 4));
    EXPECT_EQ(le(911, 4), Bytes(m.begin() + 24, m.begin() + 28));
    EXPECT_EQ(le(0, 4), Bytes(m.begin() + 32, m.begin() + 36));   // chanNo left 0
    EXPECT_EQ(le(0, 4), Bytes(m.begin() + 148, m.begin() + 152));  // no detail
    // The mask's low word comes first: bit 1 makes the leading 2, and bit 32 is the lowest bit of
    // the high word, hence the 1 in the fifth byte.
    EXPECT_EQ(Bytes({2, 0, 0, 0, 1, 0, 0, 0}), Bytes(m.begin() + 672, m.end()));

    // The daemon keeps both, stamped with their time of arrival.
    auto rows = oplog_store_rows();
    // The pts went out as 0 and is nonzero in the store, so the stamp is the daemon's. A record
    // sent without a mask is kept with mask 0.
    ASSERT_EQ(2u, rows.size());
    EXPECT_NE(0, rows[0].log.pts);
    EXPECT_EQ(903, rows[0].log.parameter);
    EXPECT_EQ(0u, rows[0].mask);
    EXPECT_STREQ("operator", rows[0].log.user);
    EXPECT_EQ(0x0000000100000002ull, rows[1].mask);
}

TEST_F(OperationLog, UserNameOfTheRequest)
{
    enter();
    ASSERT_EQ(0, add_operator_session());
    // Longer than the 64-byte user buffer, which holds 63 characters and the NUL.
    const std::string hundred(100, 'u');
    // An empty userName still counts as found and returns 0; only a cookie with no such item gives
    // -1. For "userName=a=b" the name is what follows the second '='.
    struct Case {
        std::string cookie;
        int rc;
        std::string user;
    } cases[] = {
        // The session names the user, whatever the userName cookie says.
        {"userName=admin; sessionId=12345678901234567890123456789012", 0, "operator"},
        {"sessionId=12345678901234567890123456789012", 0, "operator"},
        // No live session: the userName cookie item.
        {"userName=admin; language=en-US", 0, "admin"},
        {"userName=admin; sessionId=99999999999999999999999999999999", 0, "admin"},
        {"language=en-US; userName=bob", 0, "bob"},
        {"language=en-US;userName=bob;x=1", 0, "bob"},
        {"language=en-US; userName=" + hundred, 0, hundred.substr(0, 63)},
        {"userName=", 0, ""},
        {"userName=a=b", 0, "b"},
        // Items are matched whole.
        {"xuserName=eve; userName=bob", 0, "bob"},
        {"lastuserName=eve", -1, ""},
        {"userNameOld=eve", -1, ""},
        {"language=en-US", -1, ""},
        {"", -1, ""},
    };
    for (const Case &c : cases) {
        cgiCookie = c.cookie.c_str();
        char user[64];
        // Filled with a letter and no NUL, so the string compare below holds only if the call ends
        // the name itself, also when it returns -1 and leaves an empty one.
        memset(user, 'x', sizeof user);
        EXPECT_EQ(c.rc, get_current_username(user)) << c.cookie;
        EXPECT_EQ(c.user, std::string(user)) << c.cookie;
    }
    cgiCookie = "";
    EXPECT_EQ(-1, get_current_username(nullptr));
}

TEST_F(OperationLog, InitStartsTheRecord)
{
    enter();
    EXPECT_EQ(-1, cgi_init_log_info(nullptr));
    // The ip field has 46 bytes, so 45 of these 60 characters fit before the NUL.
    const std::string long_addr(60, '1');
    cgiRemoteAddr = long_addr.c_str();
    cgiCookie = "";
    op_log_record rec;
    memset(&rec, 0x5a, sizeof rec);
    ASSERT_EQ(0, cgi_init_log_info(&rec));
    // The global points into long_addr, a local string, and must not keep that pointer after the
    // test ends.
    cgiRemoteAddr = "";
    EXPECT_EQ(4, rec.mainType);
    EXPECT_EQ(1, rec.remote);
    EXPECT_EQ(long_addr.substr(0, 45), std::string(rec.ip));
    EXPECT_STREQ("", rec.user);   // no userName: an empty user
    // A cleared record with just the expected fields set. The memcmp then covers the whole struct,
    // so any other byte left at 0x5a fails. The ip is copied over from rec because its content was
    // checked above.
    op_log_record zero;
    memset(&zero, 0, sizeof zero);
    zero.mainType = 4;
    zero.remote = 1;
    memcpy(zero.ip, rec.ip, sizeof zero.ip);
    EXPECT_EQ(0, memcmp(&zero, &rec, sizeof rec));
}

TEST(LogDetail, PackCopiesBoundedBytes)
{
    op_log_record rec;
    memset(&rec, 0, sizeof rec);
    unsigned char data[600];
    // Counts 1 to 255, then wraps to 0, so the leading bytes are nonzero and a stale one shows up
    // where zeros are expected.
    for (size_t i = 0; i < sizeof data; ++i)
        data[i] = static_cast<unsigned char>(i + 1);
    // The order matters: one record is reused with falling sizes, so each pack finds the longer
    // detail of the previous one. Going from 176 to 20 must clear bytes 20 to 175.
    struct Case {
        int size;
        int rc;
        int stored;
    } cases[] = {
        {600, 0, 512},   // bounded to the field
        {176, 0, 176},
        {20, 0, 20},     // a shorter detail clears what a longer one left
        {0, 0, 0},
        {-1, -1, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.rc, kxfs_log_pack_detail(&rec, 111, data, c.size)) << c.size;
        if (c.rc != 0)
            continue;
        EXPECT_EQ(c.stored, rec.size) << c.size;
        EXPECT_EQ(0, memcmp(rec.detail, data, static_cast<size_t>(c.stored))) << c.size;
        // Asserts rather than expects, so that one stale byte ends the test instead of reporting
        // hundreds.
        for (size_t i = static_cast<size_t>(c.stored); i < sizeof rec.detail; ++i)
            ASSERT_EQ(0, rec.detail[i]) << c.size << " at " << i;
    }
    EXPECT_EQ(-1, kxfs_log_pack_detail(nullptr, 107, data, 20));
    EXPECT_EQ(-1, kxfs_log_pack_detail(&rec, 107, nullptr, 20));
    // The last accepted pack had size 0, and none of the three refused ones may alter that.
    EXPECT_EQ(0, rec.size);   // refused packs change nothing
}

} // namespace
