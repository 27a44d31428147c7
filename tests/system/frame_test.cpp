#include "cgi_ipc.h"
#include "cgi_run.h"
#include "req_codes.h"
#include "dispatchreq.h"
#include "system/system.h"
#include "vbopt.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The module's rows, registered at start-up before main, in this order.
TEST(SystemFrame, TableHoldsItsRowsInOrder)
{
    const web_res expected[] = {
        {"/1000", on_user_login},
        {"/1001", on_change_language},
        {"/1002", on_get_log_info},
        {"/1003", on_download_logfile},
        {"/1004", on_restart_device},
        {"/1005", on_get_restart_state},
        {"/1006", on_restore_device},
        {"/1007", on_export_config},
        {"/1008", on_import_config},
        {"/1009", on_get_system_info},
        {"/1010", on_upgrade_system},
        {"/1011", on_clean_upgrade_files},
        {"/1012", on_set_system_info},
        {"/1013", on_download_config},
        {"/6070", on_get_user_list},
        {"/6071", on_add_new_user},
        {"/6072", on_set_user_info},
        {"/6073", on_del_user_info},
        {"/6080", on_get_general_info},
        {"/6081", on_set_general_info},
        {"/1014", on_user_logout},
        {"/1015", on_get_log_type_list},
        {"/1016", on_get_auto_maintenance},
        {"/1017", on_set_auto_maintenance},
        {"/1018", on_user_login_from_mail},
        {"/json", on_get_lang_json},
        {"/1019", on_upload_ignored},
        {"/vb.htm", on_http_option_request},
        {"/oem", on_upload_oem},
        {"/dw.cgi", on_download_stub},
        {"/ipc", on_set_camera_ip_batch},
        {"/6074", on_get_oem_user_list},
        {"/1030", on_get_upnp_info},
        {"/1031", on_set_upnp_info},
        {"/1021", on_get_log_details},
        {"/1023", on_clear_fs_dbup_flag},
        {"/1020", on_get_system_info},
        {"/1022", on_check_download_log},
        {"/6075", on_modify_poe_camera_pwd},
        {"/6076", on_poe_camera_notify},
        {"/6077", on_cgi_set_user_info},
        {"/1032", on_get_auto_reboot},
        {"/1033", on_set_auto_reboot},
        {"/6082", on_upgrade_camera},
        {"/6084", on_stop_upgrade_camera},
        {"/6083", on_start_upgrade_camera},
        {"/6085", on_get_online_upgrade},
        {"/6086", on_del_online_upgrade},
        {"/6087", on_check_nvr_online_upgrade},
        {"/6088", on_nvr_online_upgrade},
        {"/6089", on_check_ipc_online_upgrade},
        {"/1034", on_cgi_upgrade_system_init},
        {"/6300", on_get_access_filter},
        {"/6301", on_set_access_filter},
        {"/6310", on_export_diagnosis},
        {"/6311", on_download_diagnosis},
        {"/6320", on_get_audio_file_list},
        {"/6321", on_upload_audio_file},
        {"/6322", on_add_audio_file},
        {"/6323", on_del_audio_file},
        {"/6324", on_rename_audio_file},
        {"/6325", on_audio_file_action},
        {"/1024", on_clear_permission_update},
    };
    ASSERT_EQ(63u, sizeof expected / sizeof expected[0]);
    const web_res *first = FindWebRes("/1000");
    ASSERT_NE(nullptr, first);
    const web_res *rows = g_web_res_registry.rows;
    size_t base = static_cast<size_t>(first - rows);
    ASSERT_LE(base + 63, static_cast<size_t>(MAX_WEBREQ_COUNT));
    for (size_t i = 0; i < 63; ++i) {
        EXPECT_TRUE(g_web_res_registry.used[base + i]) << i;
        EXPECT_STREQ(expected[i].path, rows[base + i].path) << i;
        EXPECT_EQ(expected[i].handler, rows[base + i].handler) << expected[i].path;
    }
}

TEST(SystemFrame, SmallPagesOfTheTable)
{
    TestRoot root;
    std::string cookie = session_cookie(root, "admin");
    auto request = [](const char *method, const char *path, const std::string &cookie,
                      const char *query = "", const char *json = nullptr) {
        CgiRequest r;
        r.method = method;
        r.path_info = path;
        r.query = query;
        r.cookie = cookie;
        if (json) {
            r.content_type = "application/json";
            r.body = json;
        }
        return r;
    };
    struct Case {
        CgiRequest req;
        std::string out;
    } cases[] = {
        {request("GET", "/dw.cgi", cookie, "file=/etc/passwd"),
         "Content-type: text/plain\r\n\r\nNG download"},
        {request("POST", "/dw.cgi", cookie, "", "{}"),
         "Content-type: text/plain\r\n\r\nNG download"},
        {request("GET", "/1019", cookie), ""},
        // Without a session nothing is served.
        {request("GET", "/dw.cgi", ""), ""},
    };
    for (const Case &c : cases) {
        CgiResult r = cgi_run(root, c.req);
        EXPECT_EQ(0, r.status) << c.req.path_info;
        EXPECT_EQ(c.out, r.out) << c.req.path_info;
    }
}

TEST(SystemFrame, FirmwareUpgradeResultIsTheOutcome)
{
    struct Case {
        uint32_t length;
        int32_t value;
        int done;
    } cases[] = {{4, 0, 1}, {4, 7, 7}, {4, -3, -3}, {2, 7, 0}};
    for (const Case &c : cases) {
        g_callback_done.store(0);
        uint32_t header[KX_HDR_WORDS] = {};
        header[KX_HDR_CODE] = req_reply_code(REQ_UPGRADE_FIRMWARE);
        header[KX_HDR_LEN] = c.length;
        EXPECT_EQ(5, on_system_ipc_callback(5, header, &c.value));
        EXPECT_EQ(c.done, g_callback_done.load()) << c.value;
    }
    g_callback_done.store(0);
    uint32_t header[KX_HDR_WORDS] = {};
    header[KX_HDR_CODE] = req_reply_code(REQ_UPGRADE_FIRMWARE);
    header[KX_HDR_LEN] = 4;
    on_system_ipc_callback(0, header, nullptr);
    EXPECT_EQ(0, g_callback_done.load());
}

} // namespace
