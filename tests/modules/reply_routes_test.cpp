// Every reply route of every module against a daemon that answers short (less
// than one record, or no payload at all) and one that stays silent: the page
// writes its error, and a short reply ends the wait at once. The short cases
// run in real time, so a page that waited out its budget instead would run
// into the test's time-out.
#include "alarm/alarm.h"
#include "camera/camera.h"
#include "link/cgi_ipc.h"
#include "network/network.h"
#include "page_fixture.h"
#include "playback/playback.h"
#include "playback_records.h"
#include "ptz/ptz.h"
#include "record/record.h"
#include "req_codes.h"
#include "status/status.h"
#include "storage/storage.h"
#include "system/system.h"
#include "test_pem.h"
#include "video/video.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace {

// One reply route together with a page that reaches it. The tables below fill it by position, so
// the order of the fields matters; reply_code comes last with a default, and most rows leave it
// out.
struct RouteCase {
    int code;                  // the request whose reply the route prints
    CgiRequest request;        // a page that sends it
    // Like short_reply, this is the page's whole output with its headers, and it is compared for
    // exact equality.
    std::string silent;        // the page's answer when the daemon stays silent
    std::string short_reply;   // ... when the reply is short
    // Pairs of path and content, written into the test's root before the page runs.
    std::vector<std::pair<std::string, std::string>> files;   // device files the page needs
    // Zero means "not set", so a route whose code is really 0 could not be described here.
    int reply_code = 0;        // the route's code when it is not the request's code + 5000
};

// The code under which the daemon's reply arrives, which is also the key of the route in the
// module's table. The second REQ_FORMAT_DISK case gives 8402 because it sets reply_code; the first
// falls back to the request's code plus 5000.
int route_code(const RouteCase &c)
{
    return c.reply_code ? c.reply_code : req_reply_code(c.code);
}

// The body for the log search page /1002. Its times have a blank between date and time, while the
// export body below uses a "T".
const char kSearch[] = "{\"language\":\"en-US\",\"mainType\":4,\"subTypeArr\":[10],"
                       "\"startTime\":\"2024-01-15 08:30:00\",\"endTime\":\"2024-07-01 12:00:00\","
                       "\"curPageNum\":1,\"chnMask\":\"\",\"searchNoChn\":1}";
// The body for the log export page /1003. It names its channel in "ch", where the search body has
// "chnMask" and "searchNoChn".
const char kExport[] = "{\"language\":\"en\",\"mainType\":4,\"subTypeArr\":[10],"
                       "\"startTime\":\"2024-01-15T08:30:00\",\"endTime\":\"2024-07-01T12:00:00\","
                       "\"curPageNum\":4,\"na\":1,\"ch\":\"0\"}";
// The diagnosis export page /6310 gives this text for a silent daemon and for a short reply alike,
// instead of one of the common error texts.
const char kFailed[] = TEXT_HEADER "Failed";

// Several upgrade pages answer silence with the text error but a short reply with the JSON error,
// so the two columns must not be merged. The log search differs as well: its short reply gives the
// JSON header followed by a bare ERROR.
std::vector<RouteCase> system_cases()
{
    // Each row reads: request code, page, answer to silence, answer to a short reply, files. The
    // case for /6322 brings a file whose name under /tmp equals the uploadName in its body, so the
    // two must be changed together.
    return {
        {REQ_CHECK_ONLINE_UPGRADE, page_get("/6087"), TEXT_ERROR, JSON_ERROR, {}},
        {REQ_DOWNLOAD_ONLINE_UPGRADE, page_post("/6085", R"({"type":0,"url":"http://x/fw.bin"})"),
         TEXT_ERROR, JSON_ERROR, {}},
        {REQ_DELETE_ONLINE_UPGRADE, page_post("/6086", R"({"type":1})"), TEXT_ERROR, JSON_ERROR, {}},
        {REQ_CHANGE_POE_PASSWORD, page_get("/6075"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_UPGRADE_CAMERA, page_post("/6083", R"({"chnid":1})"), TEXT_ERROR, JSON_ERROR, {}},
        {REQ_CHECK_IPC_ONLINE_UPGRADE, page_post("/6089", R"({"ch":"1"})"), TEXT_ERROR, JSON_ERROR,
         {}},
        {REQ_GET_SYSTEM_INFO, page_get("/1009"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_LOG_DETAIL, page_post("/1021", R"({"mainTypeValue":4})"), TEXT_ERROR, TEXT_ERROR,
         {}},
        {REQ_EXPORT_LOG, page_post("/1003", kExport), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SEARCH_LOG, page_post("/1002", kSearch), JSON_ERROR, JSON_HEADER "ERROR", {}},
        {REQ_LOGIN_FROM_MAIL, page_get("/1018", "link"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_EXPORT_DIAGNOSIS, page_get("/6310"), kFailed, kFailed, {}},
        {REQ_GET_AUDIO_FILES, page_get("/6320"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_ADD_AUDIO_FILE,
         page_post("/6322", R"({"uploadName":"YWxhcm0ud2F2","name":"Door bell"})"), JSON_ERROR,
         JSON_ERROR, {{"/tmp/YWxhcm0ud2F2", "RIFF"}}},
        {REQ_DELETE_AUDIO_FILES, page_post("/6323", R"({"idMask":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_RENAME_AUDIO_FILE, page_post("/6324", R"({"id":1,"name":"a"})"), JSON_ERROR,
         JSON_ERROR, {}},
        {REQ_AUDIO_FILE_ACTION, page_post("/6325", R"({"id":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_UPGRADE_FIRMWARE, page_get("/6088"), TEXT_ERROR, TEXT_ERROR, {}},
    };
}

// Used for /4001 under two request codes, REQ_OPEN_PLAYBACK and REQ_GET_PLAYBACK_URL: the same
// page and body must lead to both requests.
const char kStartPlayback[] = "{\"channelId\":1,\"sid\":-1,\"startTime\":\"2024-05-01 00:00:00\","
                              "\"endTime\":\"2024-05-01 23:59:59\",\"playTime\":\"2024-05-01 08:00:00\"}";
// The body of the record search /4000, which four cases share; they differ in the code of the
// reply the daemon sends.
const char kSearchRecord[] = "{\"channelId\":1,\"sid\":-1,\"streamType\":1,"
                             "\"time\":\"2024-05-01 00:00:00\",\"endTime\":\"2024-05-01 23:59:59\"}";
// For the two search pages a short reply under the request's own reply code counts as an empty
// result and not as an error. Silence still gives JSON_ERROR.
const char kNoMatches[] = JSON_HEADER "{ \"status\": \"NO MATCHES\" }";

// One page can wait for several replies. /4002 appears five times and /4000 four times, each time
// with another reply code, so that each route is reached although the request stays the same.
std::vector<RouteCase> playback_cases()
{
    // Eight mask fields, of which only mask0 is non-zero; its value 2 sets bit 1 alone.
    const char masks[] = "{\"mask0\":2,\"mask1\":0,\"mask2\":0,\"mask3\":0,\"mask4\":0,"
                         "\"mask5\":0,\"mask6\":0,\"mask7\":0,\"playTime\":\"2024-05-01 08:00:00\"}";
    // Built once and copied into each row that needs it, so the cases of one page cannot drift
    // apart.
    const CgiRequest search = page_post("/4000", kSearchRecord);
    // The body is a bare number sent as a form, unlike the JSON bodies of the other pages, so the
    // content type has to be given.
    const CgiRequest play_time = page_post("/4002", "5", "application/x-www-form-urlencoded");
    // Not const like its neighbours, because the time zone is added to its environment below.
    CgiRequest download = page_post("/4013", R"({"id":0,"startTime":"2024-03-05T08:09:10Z",)"
                                             R"("endTime":"2024-03-05T09:00:00Z"})");
    // Fixes the zone for the file name expected below, which holds each time both as a date and as
    // epoch seconds: 2024-03-05 08:09:10 in UTC is 1709626150, and 09:00:00 is 1709629200. Under
    // the zone of the build machine the two forms could disagree with the expected text.
    download.env.emplace_back("TZ", "UTC0");
    // Without a whole chunk the download ends at once with the headers alone.
    const std::string no_download = "Content-Type:application/octet-stream\r\nContent-Disposition: "
                                    "attachment; filename= 1DDD2024_3_5_8_9_10_1709626150-"
                                    "2024_3_5_9_0_0_1709629200_0.avi\r\n\r\n";
    // The download row expects the same headers for silence and for a short reply: they name the
    // file, and no error text follows them.
    return {
        {REQ_DOWNLOAD_RECORD, download, no_download, no_download, {}},
        {REQ_SEARCH_RECORD, search, JSON_ERROR, JSON_ERROR, {}, PLAYBACK_REPLY_STATE},
        {REQ_GET_PLAY_TIME, play_time, JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_PLAY_TIME, play_time, JSON_ERROR, JSON_ERROR, {}, PLAYBACK_REPLY_PLAY_TIME},
        {REQ_SEARCH_RECORD, search, JSON_ERROR, kNoMatches, {}},
        {REQ_SEARCH_RECORD_PAGE, page_post("/4023", R"({"sid":3,"page":2})"), JSON_ERROR, kNoMatches,
         {}},
        {REQ_OPEN_PLAYBACK, page_post("/4001", kStartPlayback), JSON_ERROR, JSON_ERROR, {}},
        {REQ_JUMP_PLAYBACK,
         page_post("/4009", R"({"jumpTime":"2024-05-01 09:00:00","sid":[7],"chnid":[1],"num":1})"),
         JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_TRANSCODING, page_post("/4025", R"({"ch":1,"sid":7,"trancodingmode":1})"), JSON_ERROR,
         JSON_ERROR, {}},
        {REQ_GET_TRANSCODING, page_post("/4026", R"({"ch":1,"sid":7})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IMAGE_PARAM, page_post("/3000", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SEARCH_RECORD, search, JSON_ERROR, JSON_ERROR, {}, PLAYBACK_REPLY_DAY_MAP},
        {REQ_OPEN_PLAYBACK_MASK, page_post("/4020", masks), JSON_ERROR, JSON_ERROR, {},
         PLAYBACK_REPLY_SESSION},
        {REQ_GET_PLAY_TIME, play_time, JSON_ERROR, JSON_ERROR, {}, PLAYBACK_REPLY_JUMP_TIME},
        {REQ_GET_PLAY_TIME, play_time, JSON_ERROR, JSON_ERROR, {}, PLAYBACK_REPLY_JUMP_TIMES},
        {REQ_GET_PLAY_TIME, play_time, JSON_ERROR, JSON_ERROR, {}, PLAYBACK_REPLY_PLAY_TIMES},
        {REQ_START_LIVE, page_post("/4010", R"({"id":1,"streamType":0,"streamFrom":0})"), JSON_ERROR,
         JSON_ERROR, {}},
        {REQ_SEARCH_RECORD, search, JSON_ERROR, JSON_ERROR, {}, PLAYBACK_REPLY_DAY_MAP_EX},
        {REQ_GET_PLAYBACK_URL, page_post("/4001", kStartPlayback), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_RTSP_ADDR, page_get("/4018"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_EXTERN_PORT, page_get("/4021"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_BUSY_STATE, page_get("/3004"), JSON_ERROR, JSON_ERROR, {}},
    };
}

// Shared by /2023, which reads a camera parameter, and /2024, which sets it, so the body carries a
// value as well as the key.
const char kParam[] = R"({"id":1,"pagename":"","httpname":"vsetting.html","key":"ptzspeed","value":"3"})";
// Shared by the two camera tests, /2014 and /2015, which send different requests from the same
// connection data.
const char kTest[] = R"({"ipAddr":"10.0.0.9","managePort":80,"userName":"u","password":"p","camProtocol":0})";
// The addresses are mere letters. The case depends on the page passing them on without checking
// their form, since the expected answers are about the daemon's reply.
const char kModifyIp[] = R"({"macAddr":"m","oldIpcAddr":"a","newIpcAddr":"b","netmask":"n","gateway":"g",)"
                         R"("primaryDNS":"d","port":80,"username":"u","password":"p","protocol":0})";

// Used by two cases of /2013: one is answered under the usual reply code, the other under
// RECORD_DAYS_STR_REPLY.
const char kRecordDays[] = R"({"time":"2024-02-10 08:00:00","chnid":1,"streamType":0})";
// Enough for the camera pages that take just a channel number, the setting ones included: what
// they leave out does not keep the request from being sent.
const char kChn[] = R"({"chnid":1})";
// Shared by the three people counting pages that act on one group: /2070, /2071 and /2072.
const char kGroup[] = R"({"groupid":1})";

// The lists answer a reply without payload with their error; one shorter
// than a record is a list of none.
std::vector<RouteCase> camera_cases()
{
    // In this table each page gives the same answer to silence and to a short reply, so the text
    // alone cannot show whether a page stopped waiting; the time limit in the short reply test
    // does that. /2013, /2021 and /2026 stand here twice, because each of them has a second reply
    // code.
    return {
        {REQ_SEARCH_CAMERAS, page_post("/2006", R"({"protocol":0})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_CAMERA_LIST, page_get("/2001"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_TEST_CAMERA, page_post("/2014", kTest), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_CAMERA_IP, page_post("/2011", kModifyIp), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IPC_PARAM, page_post("/2023", kParam), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_IPC_PARAM, page_post("/2024", kParam), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_TEST_CAMERA_PORT, page_post("/2015", kTest), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_BATCH_IP_RESULT, page_get("/2033"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_STREAM_PARAMS, page_post("/2009", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_STREAM_PARAMS, page_post("/2030", R"({"chans":[1]})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IMAGE_ENHANCEMENT, page_post("/2019", R"({"id":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_IMAGE_DISPLAY, page_post("/2021", R"({"id":1})"), TEXT_ERROR, TEXT_ERROR, {},
         IMAGE_ENHANCEMENT_SET_REPLY},
        {REQ_GET_IMAGE_DISPLAY, page_post("/2021", R"({"id":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_IMAGE_DISPLAY, page_post("/2022", R"({"id":1,"type":0})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_IPC_AREAS, page_post("/2039", R"({"id":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IPC_SCHEDULE_A, page_post("/2041", R"({"id":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IPC_SCHEDULE_B, page_post("/2043", R"({"id":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IPC_SCHEDULE_C, page_post("/2045", R"({"id":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IMAGE_TEMPLATES, page_post("/2037", R"({"id":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IPC_MODEL_TYPE, page_post("/2025", R"({"id":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_CHANNELS_MODEL, page_get("/2029"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_RECORD_DAYS, page_post("/2013", kRecordDays), JSON_ERROR, JSON_ERROR, {},
         RECORD_DAYS_STR_REPLY},
        {REQ_GET_MOTION_STATUS, page_get("/2028"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_RECORD_DAYS, page_post("/2013", kRecordDays), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GUI_COMMAND, page_post("/2026", R"({"cmd":"show"})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GUI_COMMAND, page_post("/2026", R"({"cmd":"show"})"), TEXT_ERROR, TEXT_ERROR, {},
         GUI_COMMAND_OTHER_REPLY},
        {REQ_GET_CHIP_CODE, page_get("/2027"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_UPGRADE_IPC_FROM_URL, page_post("/2080", R"({"chnAry":[1],"reset":0,"url":"http://x/f.bin"})"),
         JSON_ERROR, JSON_ERROR, {}},
        {REQ_UPGRADE_IPC_FROM_FILE, page_post("/2078", R"({"chnMask":"1","resetMask":"0","fileSize":9})"),
         JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IPC_UPGRADE_STATUS, page_get("/2079"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_WATERMARK, page_post("/2058", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_WATERMARK, page_post("/2059", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_EVENT_STREAM, page_post("/2060", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_EVENT_STREAM, page_post("/2061", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_LPR_NIGHT_MODE, page_post("/2062", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_PTZ_SUPPORT, page_post("/2056", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_POS_CHANGED, page_post("/2074", R"({"id":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_REPORT_BACKUP_CHANGED, page_post("/2076", R"({"report":[]})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_PEOPLECNT_CHANGED, page_post("/2067", R"({"groups":[]})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_PEOPLECNT_DB_RESET, page_post("/2071", kGroup), JSON_ERROR, JSON_ERROR, {}},
        {REQ_PEOPLECNT_LIVEVIEW_RESET, page_post("/2072", kGroup), JSON_ERROR, JSON_ERROR, {}},
        {REQ_PEOPLECNT_ACTION_CHANGED, page_post("/2070", kGroup), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IPC_TYPE, page_post("/2057", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_AUTO_TRACKING, page_post("/2054", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IPC_MOTION, page_post("/2051", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_IPC_TYPE_QUERY, page_post("/2053", kChn), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_IPC_MOTION, page_post("/2052", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IPC_AUDIO, page_post("/2063", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_IPC_AUDIO, page_post("/2064", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_AUTO_TRACKING, page_post("/2055", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IPC_SYSTEM_INFO, page_post("/2065", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IPC_CUSTOM_PARAM, page_post("/2068", kChn), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_FACE_CONFIG, page_post("/2077", R"({"chnId":1})"), JSON_ERROR, JSON_ERROR, {}},
    };
}

// Both pages name the camera's channel in a JSON body, and both fail with the JSON error.
std::vector<RouteCase> alarm_cases()
{
    return {
        {REQ_GET_CAMERA_ALARMOUT, page_post("/6028", R"({"chnid":3})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_CAMERA_ALARMIN, page_post("/6024", R"({"chnid":3})"), JSON_ERROR, JSON_ERROR, {}},
    };
}

// "cnt" gives the number of entries in "chnid": here 1 for the single channel 2. Keep the two in
// step when adding channels.
const char kRecordSettings[] = R"({"cnt":1,"chnid":[2],"camAnr":0,"prevRecordOn":1,)"
                               R"("prevRecordDuration":5,"postRecordOn":1,"postRecordDuration":30,)"
                               R"("audioEnable":1,"recordStreamType":0})";

// /6046 takes its channel from the query string, so it is a GET with "3" as its query, while /6045
// posts a whole settings object.
std::vector<RouteCase> record_cases()
{
    return {
        {REQ_SET_CAMERA_ANR, page_post("/6045", kRecordSettings), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_ANR_SUPPORT, page_get("/6046", "3"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_RECORD_PAIRS, page_get("/6047"), JSON_ERROR, JSON_ERROR, {}},
    };
}

std::vector<RouteCase> storage_cases()
{
    // The full description of one network disk, as the update page /6203 takes it. The add and
    // delete pages take "num" with arrays of that length instead.
    const std::string nas = R"({"port":5,"type":3,"vendor":"v","address":"10.0.0.9","directory":"/d",)"
                            R"("userName":"u","password":"p"})";
    // /6106 sends one of two requests depending on "hotflag": 1 sets the hot spare and 0 clears
    // it, so it needs a case for each. /6102 sends a single request whose reply may come under two
    // codes, hence the second row with 8402.
    return {
        {REQ_GET_DISKS, page_get("/6100"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_FORMAT_DISK, page_post("/6102", "3"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_FORMAT_DISK, page_post("/6102", "3"), JSON_ERROR, JSON_ERROR, {}, 8402},
        {REQ_GET_SMART, page_post("/6206", R"({"num":1,"port":[2]})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_RECYCLE, page_get("/6205"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_RECYCLE, page_post("/6204", R"({"mode":1,"esata":0})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_CREATE_RAID,
         page_post("/6104", R"({"id":10,"enable":1,"level":1,"sata_cnt":2,"sata_port":6})"),
         TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_REMOVE_RAID, page_post("/6105", "10"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_DEL_DISK, page_post("/6207", R"({"port":1,"hddType":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_HOT_SPARE, page_post("/6106", R"({"port":1,"hotflag":1})"), TEXT_ERROR, TEXT_ERROR,
         {}},
        {REQ_CLEAR_HOT_SPARE, page_post("/6106", R"({"port":1,"hotflag":0})"), TEXT_ERROR,
         TEXT_ERROR, {}},
        {REQ_REBUILD_RAID, page_post("/6107", R"({"diskport":1,"raidport":10})"), TEXT_ERROR,
         TEXT_ERROR, {}},
        {REQ_UPDATE_NAS, page_post("/6203", nas), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_ADD_NAS, page_post("/6201", R"({"num":1,"port":[5],"address":["10.0.0.9"]})"),
         TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_DEL_NAS, page_post("/6200", R"({"num":1,"port":[5]})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SEARCH_NAS, page_post("/6202", R"({"port":5,"serverAddr":"10.0.0.9"})"), JSON_ERROR,
         JSON_ERROR, {}},
        {REQ_GET_EXPORT_DISK, page_get("/6223"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_QUOTA, page_get("/6208"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_QUOTA, page_post("/6209", R"({"enable":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_FORMAT_ESATA, page_post("/6224", R"({"port":25})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_AUTO_BACKUP_STATUS, page_get("/6225"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_STOP_AUTO_BACKUP, page_get("/6226"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_FORMAT_INFO, page_get("/6227"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_ESATA_BACKUP, page_post("/6221", R"({"stopBackup":1})"), JSON_ERROR, JSON_ERROR,
         {}},
        {REQ_GET_ESATA_BACKUP_STATUS, page_get("/6222"), JSON_ERROR, JSON_ERROR, {}},
    };
}

// Includes pages for which a reply without payload is a success: their short_reply column holds
// "OK", while silence is still an error. /7061 chooses its request by "enableP2P", so 1 and 0 are
// separate cases.
std::vector<RouteCase> network_cases()
{
    // The clock page /7001 answers in two forms: silence gives a JSON error, but the confirmation
    // is plain text. /7084 uploads a real test certificate, since the case must get as far as
    // sending the request.
    return {
        {REQ_SET_DEFAULT_ROUTE, page_post("/7096", R"({"defaultRoute":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_MULTICAST, page_post("/7034", R"({"enable":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_CHECK_IP_CONFLICT, page_post("/7070", R"({"ip":"192.168.1.30"})"), TEXT_ERROR,
         TEXT_ERROR, {}},
        {REQ_CHECK_IP_CONFLICT_DEV, page_post("/7071", R"({"dev":"eth0","ip":"192.168.1.30"})"),
         TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_DDNS_STATUS, page_get("/7094"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_TEST_EMAIL, page_post("/7032", ""), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_P2P_UNBIND, page_post("/7095", ""), JSON_ERROR, JSON_ERROR, {}},
        {REQ_ENABLE_P2P, page_post("/7061", R"({"enableP2P":1,"region":2})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_DISABLE_P2P, page_post("/7061", R"({"enableP2P":0})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_P2P_STATUS, page_get("/7060"), JSON_ERROR, JSON_ERROR, {}},
        // The certificate's confirmation needs no payload.
        {REQ_CREATE_CERT, page_post("/7080", R"({"InstallType":1})"), TEXT_ERROR, TEXT_HEADER "OK",
         {}},
        {REQ_INSTALL_CERT, page_upload("/7084", "c.pem", test_pem().certificate), TEXT_ERROR,
         TEXT_ERROR, {}},
        // The clock's confirmation needs no payload: without one it is "OK".
        {REQ_SET_SYSTEM_TIME,
         page_post("/7001", R"({"ntpEnable":0,"dstEnable":0,"timeZone":"GMT","timeZoneName":"UTC",)"
                            R"("ntpServer":"","syncEnable":0,"syncInterval":0,"syncPc":0,)"
                            R"("manualTime":"2024-03-07 09:05:03"})"),
         JSON_ERROR, TEXT_HEADER "OK", {}},
    };
}

// REQ_GET_IPC_MODEL_TYPE also stands in the camera table with another page. That is no duplicate,
// because each table is compared with the routes of its own module.
std::vector<RouteCase> video_cases()
{
    // /6132 and /6133 choose the request by "type": 0 is the region entrance and 1 the region
    // exit, so each page has two rows. The table holds 46 rows, which matches the count of routes
    // tested further down.
    return {
        {REQ_GET_IPC_PRIVACY_MASK, page_post("/6115", R"({"id":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_IPC_MODEL_TYPE, page_post("/6116", R"({"id":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_MOTION_MAP, page_post("/6098", R"({"id":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_FISHEYE_INFO, page_post("/6130", R"({"id":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_VCA_SUPPORT, page_post("/6157", R"({"channel":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_FISHEYE_MODE, page_post("/6131", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_CHECK_FISHEYE_INFO, page_post("/6196", R"({"ipaddr":"10.0.0.9"})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_FISHEYE_INFO, page_post("/6197", R"({"ipaddr":"10.0.0.9"})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_PRIVACY_EDIT, page_post("/6198", R"({"chnid":1,"maskid":2})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_OSD_CONFIG, page_post("/6997", R"({"id":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_OSD_CONFIG, page_post("/6996", R"({"ch":1,"enable_text":1,"text_name":"a","textpos":0,)"
                                                R"("enable_date":1,"datepos":0,"dateformat":0,"fontSize":1})"),
         TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_CAMERAIO, page_get("/6090", "1"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_VOLUMEDETECT, page_get("/6092", "1"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_VCA_REGION_ENTRANCE, page_post("/6132", R"({"channel":1,"type":0})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_VCA_REGION_EXIT, page_post("/6132", R"({"channel":1,"type":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_VCA_MOTION, page_post("/6134", R"({"channel":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_VCA_TAMPER, page_post("/6136", R"({"channel":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_VCA_LINE, page_post("/6138", R"({"channel":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_VCA_LOITERING, page_post("/6140", R"({"channel":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_VCA_HUMAN, page_post("/6142", R"({"channel":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_VCA_REGION_ENTRANCE, page_post("/6133", R"({"chnid":1,"type":0})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_VCA_REGION_EXIT, page_post("/6133", R"({"chnid":1,"type":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_VCA_MOTION, page_post("/6135", R"({"chnid":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_VCA_TAMPER, page_post("/6137", R"({"chnid":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_VCA_LINE, page_post("/6139", R"({"chnid":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_VCA_LOITERING, page_post("/6141", R"({"chnid":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_VCA_HUMAN, page_post("/6143", R"({"chnid":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_VCA_PEOPLE, page_post("/6144", R"({"channel":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_VCA_PEOPLE, page_post("/6145", R"({"chnid":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_VCA_SETTINGS, page_post("/6146", R"({"channel":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_VCA_SETTINGS, page_post("/6147", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_CLEAR_VCA_PEOPLE_COUNT, page_post("/6154", R"({"channel":1,"line":0})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_VCA_LEFTREMOVE, page_post("/6172", R"({"channel":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_VCA_LEFTREMOVE, page_post("/6171", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_VCA_LINE2, page_post("/6192", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_VCA_LINE2, page_post("/6193", R"({"chnid":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_VCA_SETTINGS2, page_post("/6194", R"({"channel":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_VCA_SETTINGS2, page_post("/6195", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_ANPR_WILDCARDS, page_post("/6190", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_ANPR_WILDCARDS, page_post("/6191", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_IPC_ZOOM_STATE, page_post("/6189", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_ANPR_SETTINGS, page_post("/6181", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        // A password of its own: the set goes out without a fetch first.
        {REQ_SET_ANPR_SETTINGS, page_post("/6182", R"({"chnid":1,"post_http_password":"p"})"), JSON_ERROR,
         JSON_ERROR, {}},
        {REQ_GET_ANPR_SUPPORT, page_post("/6186", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_REGIONAL_PCNT, page_post("/6096", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_REGIONAL_PCNT, page_post("/6097", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
    };
}

// A PTZ information reply without its record is the camera's error.
std::vector<RouteCase> ptz_cases()
{
    // This differs from JSON_ERROR, so the two columns tell a daemon that did not answer from a
    // camera that gave no usable information.
    const std::string info_error = JSON_HEADER "{ \"status\": \"Error\" }";
    // /5005 sends REQ_GET_FISHEYE_PTZ_INFO when "fisheyeType" is 1 and REQ_GET_PTZ_INFO when the
    // field is absent; the two rows cover both ways.
    return {
        {REQ_GET_PTZ_SUPPORT, page_post("/6052", R"({"camId":1})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_GET_PTZ_INFO, page_post("/5005", R"({"chn":1})"), JSON_ERROR, info_error, {}},
        {REQ_GET_FISHEYE_PTZ_INFO, page_post("/5005", R"({"chn":1,"fisheyeType":1})"), JSON_ERROR,
         info_error, {}},
        {REQ_GET_PTZ_BASIC, page_post("/5011", R"({"chnId":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_PTZ_BASIC, page_post("/5012", R"({"chnId":1})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_SET_IPC_PARAM, page_post("/5008", R"({"chn":1,"Speed":3})"), TEXT_ERROR, TEXT_ERROR, {}},
        {REQ_SET_PTZ_CONTROL, page_post("/5009", R"({"chnid":1,"ptzCmd":2})"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_PTZ_LED_STATUS, page_post("/5010", R"({"chnid":1})"), JSON_ERROR, JSON_ERROR, {}},
    };
}

// Joins a module's own route table with the cases written for it, so that the tests can hold one
// against the other.
struct ModuleRoutes {
    const char *name;
    // Refers to the module's table instead of copying it, so the tests see what the pages use.
    // Because of the reference the struct can be copied but not assigned.
    const cgi_reply_routes &routes;
    std::vector<RouteCase> cases;
};

// These pages take no input and just ask for a state, so plain GET requests are enough, and both
// failures give the JSON error.
std::vector<RouteCase> status_cases()
{
    return {
        {REQ_GET_CAMERA_STATUS, page_get("/8002"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_NETIF_STATUS, page_get("/8000"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_NETIF_SPEED, page_get("/8001"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_EVENT_STATUS, page_get("/8003"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_DISK_SUMMARY, page_get("/8008"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_VCA_SUPPORT_ALL, page_get("/8009"), JSON_ERROR, JSON_ERROR, {}},
        {REQ_GET_ONLINE_USERS, page_get("/8011"), JSON_ERROR, JSON_ERROR, {}},
    };
}

// The single list of modules under test. A module added here gets its coverage check and its own
// parameterized tests without further changes. The vector is built anew at each call, so callers
// share no state.
std::vector<ModuleRoutes> modules()
{
    // The names become part of the test names, so they must be unique and made of letters, digits
    // or underscores, as GoogleTest requires.
    return {{"system", system_reply_routes, system_cases()},
            {"playback", playback_reply_routes, playback_cases()},
            {"camera", camera_reply_routes, camera_cases()},
            {"alarm", alarm_reply_routes, alarm_cases()},
            {"video", video_reply_routes, video_cases()},
            {"record", record_reply_routes, record_cases()},
            {"storage", storage_reply_routes, storage_cases()},
            {"network", network_reply_routes, network_cases()},
            {"ptz", ptz_reply_routes, ptz_cases()},
            {"status", status_reply_routes, status_cases()}};
}

// Compares the tables in both directions: a route added to a module without a case fails the
// look-up, and a case too many fails the count.
TEST(ReplyRoutes, EveryRouteHasAPageCase)
{
    for (const ModuleRoutes &m : modules()) {
        // Holds reply codes and not request codes, since several routes may belong to one request.
        std::set<int> covered;
        for (const RouteCase &c : m.cases)
            covered.insert(route_code(c));
        // Uses EXPECT, so one run lists all the routes of a module that still lack a case.
        for (size_t i = 0; i < m.routes.count; ++i)
            EXPECT_TRUE(covered.count(m.routes.rows[i].code)) << m.name << " route "
                                                               << m.routes.rows[i].code;
        // The set above hides repeated cases and ignores codes the module does not have. Equal
        // counts close that gap: three routes with four cases fail here even if all three are
        // covered.
        EXPECT_EQ(m.routes.count, m.cases.size()) << m.name;
    }
}

// The video module's table is complete: every reply code its pages await.
TEST(ReplyRoutes, TheVideoDispatcherHoldsEveryCodeOfItsPages)
{
    // A fixed number, so a route that disappears together with its case is still noticed. Adding a
    // video route means raising it and adding a row to video_cases().
    EXPECT_EQ(46u, video_reply_routes.count);
}

// Finds the record size of the route that a case aims at, from which the short reply test derives
// its payload lengths.
uint32_t record_size(const cgi_reply_routes &routes, const RouteCase &c)
{
    for (size_t i = 0; i < routes.count; ++i)
        if (routes.rows[i].code == route_code(c))
            return routes.rows[i].record_size;
    // Zero also stands for a confirmation without a record, so a case without a route looks like
    // one here. The coverage test is what reports such a mismatch.
    return 0;
}

// The module of the test's parameter.
ModuleRoutes module_named(const std::string &name)
{
    // The loop keeps the temporary vector alive while it runs, and the return copies the entry, so
    // the caller gets a value of its own and not a reference into the vector.
    for (ModuleRoutes &m : modules())
        if (m.name == name)
            return m;
    // Marks the test as failed but does not leave the function, so a value must still be returned.
    ADD_FAILURE() << "no module " << name;
    // With no cases the loops of the callers do nothing. The routes are a mere filler for the
    // reference member, and the name points into the caller's string, which has to outlive the
    // result.
    return {name.c_str(), system_reply_routes, {}};
}

// Supplies the test parameters as names instead of whole modules, which keeps the parameter
// printable; each test looks its module up again with module_named().
std::vector<std::string> module_names()
{
    std::vector<std::string> names;
    for (const ModuleRoutes &m : modules())
        names.push_back(m.name);
    return names;
}

// One test per module, so that each module's pages have the whole budget.
class RouteRun : public PageTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Runs one case from start to stop: files, daemon with its script, request, daemon down.
    // `scale` goes to the page as NVR_TIME_SCALE, where "1" means real time. The root is that of
    // the fixture, so files written for one case are still there for the next cases of the same
    // test.
    CgiResult run_case(const RouteCase &c, const DaemonScript &script, const char *scale)
    {
        for (const auto &f : c.files)
            root.write_file(f.first, f.second);
        // The daemon must be up before the request runs, or the page would meet no daemon at all
        // instead of the scripted answer.
        EXPECT_TRUE(daemon.start(script));
        // A copy, since the case is const. Adding to its environment keeps what the case set
        // itself, such as the time zone of the download.
        CgiRequest req = c.request;
        req.env.emplace_back("NVR_TIME_SCALE", scale);
        CgiResult r = run(req);
        // Needed before the next case, which starts the same daemon object again with another
        // script.
        daemon.stop();
        return r;
    }
};

// A page that waited out its budget (40 s at least in real time) instead
// of ending at the short reply takes longer than this.
constexpr std::chrono::seconds kShortReplyBound{20};

// Sends each page a reply that cannot hold a record and checks two things: the answer, and that it
// came without waiting for the budget to run out.
TEST_P(RouteRun, ShortRepliesEndTheWaitWithThePagesError)
{
    const ModuleRoutes m = module_named(GetParam());
    for (const RouteCase &c : m.cases) {
        // For a record of 8 bytes the lengths tried are 7 and 0. Sizes 1 and 0 need the two
        // exceptions below.
        const uint32_t size = record_size(m.routes, c);
        // One byte short of a record, and none at all.
        for (uint32_t len : {size - 1, 0u}) {
            // With a size of 1 both entries of the list are 0; skipping the second avoids running
            // the same case twice.
            if (len == 0 && size == 1)
                continue;   // one byte short is no payload already
            // With a size of 0 the unsigned size - 1 wraps round to 4294967295. This must be
            // skipped before a payload of that length is built.
            if (size == 0 && len != 0)
                continue;   // a confirmation: only no payload at all
            DaemonScript script;
            // Answers the request under the code of the route being tested, which may differ from
            // the request's usual reply code. The filler bytes are not zero, so they differ from
            // an empty, zeroed record.
            script.reply_as(c.code, route_code(c), Bytes(len, 0x11));
            // A steady clock, so a change of the system time cannot distort the result. The
            // measured span includes starting and stopping the daemon, which the limit has to
            // leave room for.
            const auto start = std::chrono::steady_clock::now();
            // Real time on purpose: with shortened waits a page that ignored the short reply would
            // finish quickly too, and the time check would prove nothing.
            CgiResult r = run_case(c, script, "1");
            const auto took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(c.short_reply, r.out) << m.name << " " << c.request.path_info << " " << len
                                            << " bytes";
            // Where silence and a short reply give the same text, this is the check that tells
            // them apart: the output would be right even if the page had waited until its budget
            // ran out.
            EXPECT_LT(took, kShortReplyBound) << m.name << " " << c.request.path_info << " " << len
                                              << " bytes: waited instead of ending";
        }
    }
}

// The counterpart to the test above: the daemon takes the request but sends no reply, so the page
// has to give up by itself and print its error.
TEST_P(RouteRun, SilentDaemonGivesThePagesError)
{
    const ModuleRoutes m = module_named(GetParam());
    // The waits are scaled to a thousandth, so a budget of 40 s passes in about 40 ms. The reply
    // code plays no part as nothing is sent, and cases that differ in that code alone repeat the
    // same run.
    for (const RouteCase &c : m.cases)
        EXPECT_EQ(c.silent, run_case(c, DaemonScript().silent(c.code), "0.001").out)
            << m.name << " " << c.request.path_info;
}

// The lambda uses the module's name as the suffix, so a failing test reads ".../camera" instead of
// a bare index and can be picked by name in a filter.
INSTANTIATE_TEST_SUITE_P(Modules, RouteRun, ::testing::ValuesIn(module_names()),
                         [](const ::testing::TestParamInfo<std::string> &p) { return p.param; });

} // namespace
