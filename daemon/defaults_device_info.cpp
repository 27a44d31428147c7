// The device information: a record of this substitute's recorder, with the
// counts and the device id the configuration holds.
#include "daemon_defaults.h"
#include "kxdb.h"
#include "req_codes.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// The factory MAC as "00:11:22:AA:BB:CC"; a fixed one when none is stored.
static std::string mac_text()
{
    char digits[32];
    // The order matters: digits is not initialised, so its length may be taken only after a
    // successful read. A stored text of any other length, such as one of 17 characters with its
    // colons, also gives the fixed address.
    if (read_mac_conf(digits) != 0 || strlen(digits) != 12)
        return "00:1A:2B:3C:4D:5E";
    std::string text;
    for (size_t i = 0; i < 12; ++i) {
        // A colon goes before each even position except the first, which makes five colons for 12
        // digits.
        if (i > 0 && i % 2 == 0)
            text += ':';
        // toupper is defined only for unsigned char values and EOF, so a plain negative char must
        // be cast first.
        text += static_cast<char>(toupper(static_cast<unsigned char>(digits[i])));
    }
    return text;
}

static void on_get_system_info(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    sys_info_reply r;
    memset(&r, 0, sizeof r);
    // These four values are looked up in the configuration by name; apart from the MAC, the rest
    // of the record is fixed.
    r.deviceId = get_param_int("deviceid", 255);
    r.maxCameras = get_param_int("max_cameras", 32);
    r.maxSensor = get_param_int("alarm_in", 16);
    r.maxAlarm = get_param_int("alarm_out", 4);
    r.maxAudioOut = 1;
    r.displayNum = 2;
    r.masRs485 = 1;
    r.maxNetworkLan = 2;
    r.oemversion = 0;
    r.kxddns = 1;
    snprintf(r.sn, sizeof r.sn, "%s", "KX6432N24A000123");
    snprintf(r.prefix, sizeof r.prefix, "%s", "KX");
    snprintf(r.model, sizeof r.model, "%s", "NVR-6432");
    snprintf(r.software, sizeof r.software, "%s", "V5.2.1 build 240612");
    snprintf(r.hwver, sizeof r.hwver, "%s", "V1.0");
    snprintf(r.macAddress, sizeof r.macAddress, "%s", mac_text().c_str());
    r.isSupportTalk = 1;
    daemon_put(replies, request, r);
}

static const daemon_default device_info_defaults[] = {
    {REQ_GET_SYSTEM_INFO, on_get_system_info},
};
COREDAEMON_DEFAULTS(device_info, device_info_defaults)
