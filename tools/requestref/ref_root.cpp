// The demo root of the reference's runs, laid out by the demo's scripts.
#include "ref_root.h"

#include "access/session_store.h"
#include "page_requests.h"

#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// The administrator's password on the examples' demo.
static const char admin_password[] = "Demo-2024!";

// Makes the text a single shell word in which nothing is expanded. A quote inside closes the word,
// adds an escaped quote and opens it again: it's becomes 'it'\''s'.
static std::string shell_quoted(const std::string &text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Each argument is quoted for bash, and the finished command once more for the shell that system()
// starts. With set -e, a failing step ends the command with a non-zero status, which throws below.
RefRoot::DemoFolder::DemoFolder() : dir(make_temp_dir("nvrdemo"))
{
    const std::string command = "set -e; . " + shell_quoted(NVR_SOURCE_DIR "/scripts/demo-lib.sh") +
                                "; NVR_ADMIN_PASSWORD=" + shell_quoted(admin_password) + " demo_prepare " +
                                shell_quoted(dir) + " " + shell_quoted(NVR_SOURCE_DIR) + " " + shell_quoted(NVR_BINARY_DIR) +
                                " admin";
    if (system(("bash -c " + shell_quoted(command)).c_str()) != 0)
        throw std::runtime_error("the demo could not be laid out in " + dir);
}

RefRoot::DemoFolder::~DemoFolder()
{
    // Setting the variable to any value, even an empty one, keeps the folder for a look
    // afterwards.
    if (!getenv("NVR_KEEP_ROOT"))
        remove_tree(dir);
}

// The members are built in the order the class declares them: the demo must be on disk before
// root_ and daemon_ use its path. They are destroyed in reverse, so the folder goes last.
RefRoot::RefRoot() : root_(demo_.dir + "/root"), daemon_(root_)
{
    // Sessions are renewed in this process from here on.
    root_.enter(kAnsweredWaits);
    if (!daemon_.start())
        throw std::runtime_error("coredaemon did not start");
}

RefRoot::~RefRoot()
{
    // Stopped before the members are destroyed, so that the daemon has ended when its folder is
    // removed.
    daemon_.stop();
}

std::string RefRoot::admin_md5()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(admin_password, strlen(admin_password), digest, &size, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 failed");
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        // Two hex digits and the terminator; the 16 bytes of an MD5 give 32 digits.
        char byte[3];
        snprintf(byte, sizeof byte, "%02x", digest[i]);
        hex += byte;
    }
    return hex;
}

void RefRoot::renew_session()
{
    // The id is the last part of the cookie, so the text from 10 characters on, the length of
    // "sessionId=", is the id alone. Before the first request the cookie is empty and a session is
    // made.
    const std::string::size_type at = session_.find("sessionId=");
    if (at != std::string::npos && session_store_is_live(session_.c_str() + at + 10))
        return;
    char id[SESSION_ID_LEN + 1] = "";
    if (get_session_id(id) != 0 || add_login_session(id, "admin") != 0)
        throw std::runtime_error("no session for admin");
    session_ = std::string("userName=admin; sessionId=") + id;
}

CgiResult RefRoot::run(CgiRequest req, const std::string &binary)
{
    // Checked before each request, since the one before may have ended the session.
    renew_session();
    req.cookie = session_;
    // The daemon answers every code, so a wait that any load meets (a
    // time-out would show the page's error and hide what its answer prints).
    req.env.emplace_back("NVR_TIME_SCALE", kAnsweredWaits);
    return cgi_run(root_, req, binary);
}

CgiRequest ref_example_request(const RefInputRow &row)
{
    // Tested before the method, so an upload row is sent as an upload whatever method it names.
    if (row.form == RefForm::upload)
        return page_upload(row.path, row.file_name, row.file_data, row.example);
    if (row.method == "POST")
        return page_post(row.path, row.example,
                         row.form == RefForm::query ? "application/x-www-form-urlencoded" : "application/json");
    return page_get(row.path, row.example);
}
