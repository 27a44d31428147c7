// Runs one row of the sweep at a time against a root and a daemon that live on.
#include "row_runner.h"

#include "access/session_store.h"
#include "battery.h"
#include "machine_folders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <unistd.h>

std::vector<std::string> add_row_tools(TestRoot &root)
{
    for (const char *tool : {"mkdir", "tar", "unzip", "cp", "mv", "rm", "touch", "chmod", "cat"})
        root.link_tool(tool);
    std::vector<std::string> fakes = names_in(std::string(NVR_FIXTURES) + "/bin");
    for (const std::string &fake : fakes)
        root.add_fake(fake);
    return fakes;
}

bool take_probed_keys(const std::string &file, std::vector<std::string> &keys)
{
    std::ifstream in(file);
    bool grew = false;
    // New keys go to the end in the order the page first asked for them; repeats are dropped. A
    // missing file yields no lines, hence false.
    for (std::string key; std::getline(in, key);)
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
            grew = true;
        }
    // The probe appends, so a file left behind would mix these keys into the next run's.
    unlink(file.c_str());
    return grew;
}

RowRun RowRunner::run(const std::string &path, const std::string &body, const std::string &account,
                      const std::vector<std::pair<std::string, std::string>> &env,
                      const std::string &binary)
{
    CgiRequest req;
    req.method = "POST";
    req.path_info = path;
    req.content_type = "application/json";
    req.body = body;
    req.env = env;
    return run_request(req, account, binary);
}

RowRun RowRunner::run_request(CgiRequest req, const std::string &account, const std::string &binary)
{
    // Runs before the session is opened, so that state the hook puts back cannot undo what opening
    // the session stores.
    if (before_run)
        before_run();
    char sid[SESSION_ID_LEN + 1] = "";
    // A failure here marks the test failed but does not stop it: the request still goes out with
    // whatever sid holds.
    if (get_session_id(sid) != 0 || add_login_session(sid, account) != 0)
        ADD_FAILURE() << "no session for " << account;
    req.cookie = "userName=" + account + "; sessionId=" + sid;
    req.env.emplace_back("NVR_TIME_SCALE", kRowTimeScale);
    req.env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
    req.time_limit_ms = 30000;
    if (at_send)
        at_send();
    // Marked right before the request, so entries journalled earlier are left out of r.sent.
    const size_t mark = daemon_.journal_mark();
    RowRun r;
    r.session = sid;
    r.result = cgi_run(root_, req, binary);
    r.sent = daemon_.journal_since(mark);
    return r;
}

std::vector<std::string> RowRunner::keys_of(const std::string &path)
{
    const std::string file = root_.dir() + "/row-keys";
    std::vector<std::string> keys;
    // A page may read further keys only once others are present, so each round sends all keys
    // found so far. Rounds that add 3, 1 and 0 keys end the loop after the third.
    for (int round = 0; round < 6; ++round) {
        run(path, sweep_base_body(keys), "admin", {{"NVR_SWEEP_KEYS", file}}, KEYPROBE_BINARY);
        if (!take_probed_keys(file, keys))
            break;
    }
    return keys;
}
