#include "ref_root.h"

#include "access/session_store.h"
#include "backup_frame.h"
#include "download_records.h"
#include "ref_fixture.h"
#include "page_requests.h"
#include "test_pem.h"
#include "upgrade_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <stdexcept>


static std::vector<std::string> fake_tools()
{
    std::vector<std::string> names;
    if (DIR *d = opendir(NVR_FIXTURES "/bin")) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// One key frame of channel 0 for the recording download: an H.264
// access-unit delimiter.
static std::string one_frame_recording()
{
    static const char data[] = {0, 0, 0, 1, 9, 0x10};
    backup_frame h;
    memset(&h, 0, sizeof h);
    h.magic = BACKUP_FRAME_MAGIC;
    h.kind = BACKUP_FRAME_VIDEO_KEY;
    h.codec = BACKUP_CODEC_H264;
    h.width = 640;
    h.height = 360;
    h.fps = 25;
    h.frame_count = 1;
    h.timestamp = 1709802000000LL;
    h.size = sizeof data;
    return std::string(reinterpret_cast<const char *>(&h), sizeof h) + std::string(data, sizeof data);
}

// The login page's section of the English language file.
static const char language_file[] = "{//login.json\n"
                                    "\"title\": \"Login\",\n"
                                    "\"user\": \"User name\"\n"
                                    "}//login.json\n";

// A branding package's default account.
static void seed_branding(const TestRoot &root)
{
    user_oem u;
    memset(&u, 0, sizeof u);
    u.enable = 1;
    snprintf(u.name, sizeof u.name, "installer");
    snprintf(u.password, sizeof u.password, "0123456789abcdef0123456789abcdef");
    u.type = 1;
    DbSeed(root, KXDB_OEM_PATH).record("user_oem", 0, u);
}

// What the recorder holds beside its database: the core daemon's start
// marker, a recording disk with an earlier packet capture on it, a
// recording, an earlier diagnosis archive, a recorder and a camera image
// taken for an upgrade (where the web server stores them), the HTTPS key of
// the certificate that an example installs, the English language file and
// a branding package's accounts.
static void lay_out_recorder(const TestRoot &root)
{
    root.write_file("/opt/app/www/webfile/json/en.json", language_file);
    root.write_file("/tmp/diagnosis_20240307090000.tar", "an archive");
    root.write_file("/tmp/.diagnosis_archive", "/tmp/diagnosis_20240307090000.tar");
    seed_branding(root);
    root.write_file("/tmp/kxcore", "");
    root.write_file(UPGRADE_IMAGE_PATH, ref_fixture_data("firmware"));
    root.write_file("/mnt/nand/ssl/ssl_key.pem", test_pem().key);
    root.write_file(UPGRADE_CAMERA_IMAGE_PATH, "a camera image");
    root.write_file("/proc/mounts", "/dev/root / ext4 ro 0 0\n"
                                    "tmpfs /tmp tmpfs rw 0 0\n"
                                    "/dev/sda1 /mnt/hdd1 ext4 rw,relatime 0 0\n");
    root.write_file("/mnt/hdd1/captures/tqpcap-20240307090503", "a capture");
    char frames[64];
    snprintf(frames, sizeof frames, DOWNLOAD_FRAME_FILE, 0);
    root.write_file(frames, one_frame_recording());
}

// The demo's own rows (scripts/demo-lib.sh's demo_rows: its addresses,
// camera, versions), seeded as the demo seeds them.
static void seed_demo_rows(const TestRoot &root)
{
    const std::string command = "set -e; . '" NVR_SOURCE_DIR "/scripts/demo-lib.sh'; demo_rows | "
                                "NVR_ROOT='" + root.dir() + "' '" NVR_BINARY_DIR "/tools/kxdbtool/kxdbtool' seed - "
                                ">/dev/null";
    if (system(("bash -c \"" + command + "\"").c_str()) != 0)
        throw std::runtime_error("the demo's rows could not be seeded");
}

RefRoot::RefRoot() : db_(root_), daemon_(root_)
{
    for (const char *tool : {"mkdir", "tar", "unzip", "cp", "mv", "rm", "touch", "chmod", "cat"})
        root_.link_tool(tool);
    for (const std::string &fake : fake_tools())
        root_.add_fake(fake);
    db_.factory_settings();
    seed_demo_rows(root_);
    lay_out_recorder(root_);
    session_cookie(root_, "admin");
    // Sessions are renewed in this process from here on.
    root_.enter(kAnsweredWaits);
    if (!daemon_.start())
        throw std::runtime_error("coredaemon did not start");
}

RefRoot::~RefRoot()
{
    daemon_.stop();
}

void RefRoot::renew_session()
{
    const std::string::size_type at = session_.find("sessionId=");
    if (at != std::string::npos && session_store_is_live(session_.c_str() + at + 10))
        return;
    char id[SESSION_ID_LEN + 1] = "";
    if (get_session_id(id) != 0 || session_store_add(id, "admin") != 0)
        throw std::runtime_error("no session for admin");
    session_ = std::string("userName=admin; sessionId=") + id;
}

CgiResult RefRoot::run(CgiRequest req, const std::string &binary)
{
    renew_session();
    req.cookie = session_;
    // The daemon answers every code, so a wait that any load meets (a
    // time-out would show the page's error and hide what its answer prints).
    req.env.emplace_back("NVR_TIME_SCALE", kAnsweredWaits);
    return cgi_run(root_, req, binary);
}

CgiRequest ref_example_request(const RefInputRow &row)
{
    if (row.form == RefForm::upload)
        return page_upload(row.path, row.file_name, row.file_data, row.example);
    if (row.method == "POST")
        return page_post(row.path, row.example,
                         row.form == RefForm::query ? "application/x-www-form-urlencoded" : "application/json");
    return page_get(row.path, row.example);
}
