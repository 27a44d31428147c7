#include "ref_root.h"

#include "access/session_store.h"
#include "page_requests.h"

#include <algorithm>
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

RefRoot::RefRoot() : db_(root_), daemon_(root_)
{
    for (const char *tool : {"mkdir", "tar", "unzip", "cp", "mv", "rm", "touch", "chmod", "cat"})
        root_.link_tool(tool);
    for (const std::string &fake : fake_tools())
        root_.add_fake(fake);
    db_.factory_settings();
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
