// The log-text catalogue: the names of the log's types in the chosen language.
#include "log_text.h"

#include <cstdio>
#include <cstring>

namespace {
// Maps numeric keys to fixed English texts by searching one static table. trans_init only checks
// the form of the language name and stores nothing, so look-ups give the same answer before it,
// after it and after trans_deinit. With no changing state, the functions can be called from
// several threads at once.
struct log_text {
    // The number callers look up, so changing it in the table changes what they get. Gaps are
    // allowed, as between 506 and 511, and the search does not depend on order.
    int key;
    // Points to a string literal, so nothing has to free it. Texts may repeat under different
    // keys: "Camera Offline" stands at both 409 and 511, so a text cannot be turned back into one
    // key.
    const char *text;
};
} // namespace

// Keys 1-6: main types; 10 and up: sub-types; 900 and up: parameters.
static const log_text english[] = {
    {1, "All"}, {2, "Event"}, {3, "Operation"}, {4, "Information"}, {5, "Exception"},
    {6, "Debug"},
    {10, "All"},
    // Events
    {11, "Motion Detection Start"}, {12, "Motion Detection End"},
    {13, "Alarm Input Start"}, {14, "Alarm Input End"},
    {15, "Video Loss Start"}, {16, "Video Loss End"},
    {17, "Camera Alarm Input Start"}, {18, "Camera Alarm Input End"},
    {19, "Line Crossing"}, {20, "Intrusion Detection"}, {21, "Region Entrance"},
    {22, "Region Exit"}, {23, "Object Left"}, {24, "Object Removed"}, {25, "Loitering"},
    {26, "People Gathering"}, {27, "Fast Moving"}, {28, "Parking Detection"},
    {29, "Face Detection"}, {30, "Licence Plate Recognition"}, {31, "Audio Exception"},
    {32, "Scene Change"}, {33, "People Counting"}, {34, "Crowd Density"},
    {35, "Queue Length"}, {36, "Heat Map"}, {37, "Point of Sale"}, {38, "Human Detection"},
    {39, "Vehicle Detection"}, {40, "Temperature Alarm"}, {41, "Smoke and Fire Detection"},
    {42, "Face Comparison"}, {43, "Sound Detection"}, {44, "Panic Button"},
    // Operations on cameras and channels
    {101, "Add Camera"}, {102, "Delete Camera"}, {103, "Camera Settings"},
    {104, "Stream Settings"}, {105, "Image Settings"}, {106, "PTZ Control"},
    {107, "OSD Settings"}, {108, "Privacy Mask"}, {109, "Motion Settings"},
    {110, "Video Loss Settings"}, {111, "Alarm Input Settings"},
    {112, "Alarm Output Settings"}, {113, "Manual Alarm Output"},
    {114, "Recording Schedule"}, {115, "Recording Mode"}, {116, "Manual Recording"},
    {117, "Snapshot Settings"}, {118, "Video Analytics Settings"},
    {119, "Smart Event Settings"}, {120, "Licence Plate List"}, {121, "Face Library"},
    {122, "People Counting Settings"}, {123, "Camera Upgrade"}, {124, "Camera Restart"},
    {125, "Camera Time Sync"}, {126, "Camera Address Change"},
    {127, "Camera Password Change"}, {128, "Audio Settings"}, {129, "Fisheye Settings"},
    {130, "Point of Sale Settings"}, {131, "Live View Start"}, {132, "Live View Stop"},
    {133, "Playback Start"}, {134, "Playback Stop"}, {135, "Recording Download"},
    {136, "Backup Start"}, {137, "Backup End"}, {138, "Snapshot Download"},
    {139, "Two-Way Audio Start"}, {140, "Two-Way Audio Stop"},
    {141, "Channel Access Change"}, {142, "Image Template Change"},
    {143, "Exposure Table Change"}, {144, "Camera Web Parameters"},
    // Operations on the recorder
    {200, "Restart"}, {201, "Login"}, {202, "Logout"}, {203, "Firmware Upgrade"},
    {204, "Settings Changed"}, {205, "Shutdown"}, {206, "PTZ Operation"},
    {207, "Disk Format"}, {208, "Disk Settings"}, {209, "Playback"}, {210, "Backup"},
    {211, "Camera Added"}, {212, "Stream Changed"}, {213, "Configuration Export"},
    {214, "Configuration Import"}, {215, "Restore Defaults"}, {216, "Time Changed"},
    {217, "Image Adjustment"}, {218, "Manual Recording"}, {219, "Network Disk Added"},
    {220, "Network Disk Removed"}, {221, "Network Disk Changed"},
    {222, "Quota Settings"}, {223, "RAID Created"}, {224, "Disk Removed"},
    {225, "Time Synchronisation"}, {226, "Online Upgrade"}, {227, "Camera Firmware Upgrade"},
    {228, "Account Locked"},
    // Exceptions
    {400, "Network Disconnected"}, {401, "Disk Full"}, {402, "Disk Error"},
    {403, "No Disk"}, {404, "Disk Offline"}, {405, "Illegal Access"},
    {406, "IP Address Conflict"}, {407, "Recording Error"},
    {408, "Video Standard Mismatch"}, {409, "Camera Offline"}, {410, "Fan Error"},
    {411, "Temperature High"}, {412, "PoE Overload"}, {413, "RAID Degraded"},
    // Information
    {500, "System Start"}, {501, "System Shutdown"}, {502, "Disk Found"},
    {503, "Disk Formatted"}, {504, "Recording Start"}, {505, "Recording Stop"},
    {506, "Camera Online"}, {511, "Camera Offline"}, {512, "Network Connected"},
    {513, "DDNS Updated"}, {514, "E-mail Sent"}, {515, "Snapshot Uploaded"},
    {516, "Time Synchronised"}, {517, "P2P Connected"}, {518, "Backup Completed"},
    {519, "Disk Health Check"}, {520, "Firmware Version"}, {521, "Scheduled Restart"},
    // Debug
    {600, "Debug Message"}, {601, "Core Dump"}, {602, "Watchdog Reset"},
    {603, "Memory Report"},
    // Parameters
    {900, "System"}, {901, "General Settings"}, {902, "Camera"}, {903, "Stream"},
    {904, "PTZ"}, {905, "Recording Mode"}, {906, "Recording Settings"},
    {907, "Recording Schedule"}, {908, "Video Loss"}, {909, "Motion Detection"},
    {910, "Alarm Input"}, {911, "Alarm Output"}, {912, "Exception"}, {913, "Display"},
    {914, "Network"}, {915, "PPPoE"}, {916, "DDNS"}, {917, "E-mail"}, {918, "Ports"},
    {919, "Disk"}, {920, "Holidays"}, {921, "User Added"}, {922, "User Deleted"},
    {923, "Camera I/O Event"}, {924, "Volume Detection"}, {925, "Alarm Audio Files"},
};

// Compares ASCII ranges directly instead of using the C library's character classes, so the locale
// cannot change the answer.
static bool plain_char(char c)
{
    // Bytes outside ASCII fail every range whether char is signed or not. Dots, slashes and spaces
    // fail too: "en-US" is plain, "en_US.UTF-8" is not.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '_';
}

bool trans_language_is_plain(const char *language)
{
    if (!language)
        return false;
    // Counts the accepted characters, and is also the index of the next one to check.
    size_t n = 0;
    // Index 30 holds the 31st character, the last one allowed; any character at index 31 ends the
    // scan with false. An overlong text is therefore never read beyond its 32nd character.
    for (; language[n]; ++n)
        if (n >= 31 || !plain_char(language[n]))
            return false;
    // An empty name passes the loop without a check and is refused here.
    return n > 0;
}

// Success means only that the name is well formed: "fr" and "xx" both give 0 and the same English
// texts.
int trans_init(const char *language)
{
    // The English texts serve every language.
    return trans_language_is_plain(language) ? 0 : -1;
}

// Finds the text by a linear search and copies it, so the caller owns the result and may change
// it.
int trans_get_value(int key, char *buf, int size)
{
    // At least one byte is needed for the terminator. This check comes before the search, so a bad
    // buffer gives -1 even for a known key.
    if (!buf || size < 1)
        return -1;
    // The first entry with the key wins; a second one added with the same number would never be
    // reached.
    for (const log_text &t : english) {
        if (t.key == key) {
            // Cuts a long text but always terminates it: key 6 with size 4 gives "Deb". With size
            // 1 the result is an empty text.
            snprintf(buf, static_cast<size_t>(size), "%s", t.text);
            // A cut text also returns 0, so a caller that must have the whole text needs a large
            // enough buffer.
            return 0;
        }
    }
    // A key in a gap, such as 7, ends here with buf untouched, so the caller must check the result
    // before using it.
    return -1;
}

// The catalogue is static: nothing to release.
void trans_deinit()
{
}
