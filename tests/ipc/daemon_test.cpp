// The daemon substitute itself: its store, its clients, its start and stop.
#include "daemon_defaults.h"
#include "ipc_fixture.h"
#include "kxsocket.h"
#include "link/cgi_oplog.h"
#include "log_records.h"
#include "oplog_store.h"
#include "req_codes.h"
#include "sysroot.h"

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int on_no_reply(int value, const uint32_t *, const void *)
{
    return value;
}

using CoreDaemon = IpcTest;

TEST_F(CoreDaemon, KeepsTheOperationLogAcrossRestarts)
{
    enter("0.001");
    ASSERT_TRUE(daemon.start());
    // Sent in a burst and stopped at once: the daemon still takes them all.
    for (int i = 0; i < 20; ++i) {
        op_log_record rec;
        cgi_init_log_info(&rec);
        rec.subType = 204;
        rec.parameter = 900 + i;
        cgi_send_log_info(on_no_reply, &rec);
    }
    EXPECT_EQ(0, daemon.stop());
    ASSERT_EQ(20u, oplog_store_rows().size());

    ASSERT_TRUE(daemon.start());
    op_log_record rec;
    cgi_init_log_info(&rec);
    rec.parameter = 999;
    cgi_send_log_info(on_no_reply, &rec);
    // A record of the wrong size is journaled but not kept.
    cgi_start_ipc(on_no_reply, REQ_LOG_WRITE, 100, &rec, 1);
    cgi_stop_ipc();
    daemon.stop();

    auto rows = oplog_store_rows();
    ASSERT_EQ(21u, rows.size());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(900 + i, rows[static_cast<size_t>(i)].log.parameter);
    EXPECT_EQ(999, rows[20].log.parameter);
    EXPECT_EQ(22u, daemon.journal().size());
}

TEST_F(CoreDaemon, AScriptEntryReplacesTheBuiltInAnswer)
{
    enter("0.001");
    ASSERT_TRUE(daemon.start(DaemonScript().silent(REQ_LOG_WRITE)));
    op_log_record rec;
    cgi_init_log_info(&rec);
    cgi_send_log_info(on_no_reply, &rec);
    daemon.stop();
    EXPECT_EQ(1u, daemon.journal().size());
    EXPECT_TRUE(oplog_store_rows().empty());
}

// Replies collected per link: each client thread has its own.
std::mutex g_order_mutex;
std::vector<uint32_t> g_order;

int on_note_order(int value, const uint32_t *header, const void *)
{
    std::lock_guard<std::mutex> lock(g_order_mutex);
    g_order.push_back(header[KX_HDR_CODE]);
    return value;
}

// Waits up to 30 s until `ready()` (called under g_order_mutex) holds.
template <typename Ready>
bool wait_until(Ready ready)
{
    for (int i = 0; i < 6000; ++i) {
        {
            std::lock_guard<std::mutex> lock(g_order_mutex);
            if (ready())
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool wait_order(size_t n)
{
    return wait_until([n] { return g_order.size() >= n; });
}

TEST_F(CoreDaemon, ServesSeveralClientsAtOnce)
{
    enter();
    // The slow client's answer comes long after the quick one's request.
    ASSERT_TRUE(daemon.start(DaemonScript().reply(3400, {1}, 1, 1500).reply(3410, {2})));
    std::atomic<bool> slow_sent{false};
    std::thread slow([&] {
        kx_sock_init(on_note_order, 0, 3, "/var/run/kxsocket");
        EXPECT_EQ(0, kx_sock_send_msg(1, 3400, nullptr, 0, 0));
        slow_sent.store(true);
        wait_order(2);
        kx_sock_uninit(0);
    });
    while (!slow_sent.load())
        std::this_thread::yield();
    kx_sock_init(on_note_order, 0, 3, "/var/run/kxsocket");
    EXPECT_EQ(0, kx_sock_send_msg(1, 3410, nullptr, 0, 0));
    EXPECT_TRUE(wait_order(2));
    kx_sock_uninit(0);
    slow.join();
    ASSERT_EQ(2u, g_order.size());
    EXPECT_EQ(8410u, g_order[0]);
    EXPECT_EQ(8400u, g_order[1]);
}

// The export files the daemon's answers name, under g_order_mutex.
std::vector<std::string> g_export_paths;

int on_note_export(int value, const uint32_t *header, const void *payload)
{
    log_export_reply r;
    if (header[KX_HDR_CODE] != static_cast<uint32_t>(req_reply_code(REQ_EXPORT_LOG)) || !payload ||
        header[KX_HDR_LEN] != sizeof r)
        return value;
    memcpy(&r, payload, sizeof r);
    std::lock_guard<std::mutex> lock(g_order_mutex);
    g_export_paths.emplace_back(r.path, strnlen(r.path, sizeof r.path));
    return value;
}

// Two exports answered before either page has read its file: they once
// shared one file, so that a download held another export's rows or none.
TEST_F(CoreDaemon, EachExportGetsAFileOfItsOwn)
{
    enter();
    ASSERT_TRUE(daemon.start());
    log_search_req req;
    memset(&req, 0, sizeof req);
    req.endTime = INT32_MAX;
    req.mainType = OP_LOG_MAIN_ALL;
    kx_sock_init(on_note_export, 0, 3, "/var/run/kxsocket");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(0, kx_sock_send_msg(1, REQ_EXPORT_LOG, &req, sizeof req, 0));
    EXPECT_TRUE(wait_until([] { return g_export_paths.size() >= 2; }));
    kx_sock_uninit(0);
    ASSERT_EQ(2u, g_export_paths.size());
    EXPECT_NE(g_export_paths[0], g_export_paths[1]);
    for (const std::string &path : g_export_paths) {
        EXPECT_EQ(0u, path.find("/tmp/log/")) << path;
        EXPECT_EQ(sizeof(int32_t), root.read_file(path).size()) << path;   // a count of 0
    }
}

TEST_F(CoreDaemon, StaleSocketIsReplacedALiveOneIsNot)
{
    enter();
    // A socket file that nobody listens on any more.
    std::string path = root.path("/var/run/kxsocket");
    int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(0, bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr));
    close(s);
    ASSERT_TRUE(root.exists("/var/run/kxsocket"));

    ASSERT_TRUE(daemon.start());
    // A second daemon on the same root leaves the live socket alone.
    const std::string program = std::string(NVR_BINARY_DIR) + "/daemon/coredaemon";
    ASSERT_EQ(0, symlink(program.c_str(), root.path("/bin/coredaemon").c_str()));
    EXPECT_EQ(1, sysroot_run({"coredaemon"}));
    EXPECT_EQ(0, daemon.stop());
    EXPECT_FALSE(root.exists("/var/run/kxsocket"));
}

TEST_F(CoreDaemon, RefusesABadScript)
{
    const char *scripts[] = {
        "{\"code\": 1}",
        "[{\"reply\": 8400}]",
        "[{\"code\": 3400, \"payload\": \"abc\"}]",
        "[{\"code\": 3400, \"payload\": \"zz\"}]",
        "[{\"code\": 3400, \"frames\": -1}]",
        "not json",
    };
    // Rooted, so that a script taken by mistake cannot reach the machine's socket.
    const std::string program = std::string(NVR_BINARY_DIR) + "/daemon/coredaemon";
    ASSERT_EQ(0, symlink(program.c_str(), root.path("/bin/coredaemon").c_str()));
    enter();
    for (const char *text : scripts) {
        root.write_file("/script.json", text);
        EXPECT_EQ(2, sysroot_run({"coredaemon", "--script", root.path("/script.json")})) << text;
    }
    EXPECT_FALSE(root.exists("/var/run/kxsocket"));
}

void answer_nothing(const daemon_request &, std::vector<daemon_frame> &) {}
void answer_other(const daemon_request &, std::vector<daemon_frame> &) {}

TEST(DaemonDefaults, ACodeRegisteredTwiceIsAConflict)
{
    const daemon_default first[] = {{990001, answer_nothing}, {990002, answer_nothing}};
    const daemon_default second[] = {{990002, answer_other}, {990003, answer_other}};
    EXPECT_EQ(2, daemon_defaults_register(first, 2));
    EXPECT_EQ(1, daemon_defaults_register(second, 2));
    EXPECT_EQ(answer_nothing, daemon_default_find(990002));
    EXPECT_EQ(answer_other, daemon_default_find(990003));
    EXPECT_EQ(nullptr, daemon_default_find(990004));
    EXPECT_EQ(std::vector<int>{990002}, daemon_defaults_conflicts());
}

} // namespace
