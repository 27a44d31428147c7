// The request table of testcgi: the request core with handlers that echo
// what they were given, so that black-box tests can see the request
// argument and the form entries of an upload.
#include "access/dispatchreq.h"
#include "request/cgi_env.h"
#include "request/cgi_upload_file.h"
#include "sysroot.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

static std::string file_text(const std::string &device_path, bool *found)
{
    std::ifstream in(sysroot_path(device_path), std::ios::binary);
    *found = static_cast<bool>(in);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes the path, the argument and one line per form entry:
// "entry <name>|<file name>|<content type>|<length>|<temporary file>|<its bytes or ->|<value>",
// then "moved <its bytes>" when the request core stored an upload for the
// handler (which does not keep it) under the path that begins the argument.
static int echo_handler(char *arg)
{
    std::string out = "Content-type: text/plain\r\n\r\n";
    out += cgiPathInfo;
    out += "\n";
    out += arg;
    out += "\n";
    for (const cgiEntryRecord *e = cgiEntryList; e; e = e->next) {
        bool found = false;
        std::string bytes = e->tfileName[0] ? file_text(e->tfileName, &found) : "";
        out += std::string("entry ") + e->attr + "|" + e->fileName + "|" + e->contentType + "|" +
               std::to_string(e->valueLength) + "|" + e->tfileName + "|" +
               (found ? bytes : "-") + "|" + e->value + "\n";
    }
    std::string stored;
    bool found = false;
    std::string bytes = upload_stored_file(stored) && std::string(arg).find(stored) == 0
                            ? file_text(stored, &found)
                            : "";
    if (found)
        out += "moved " + bytes + "\n";
    fwrite(out.data(), 1, out.size(), cgiOut);
    return 0;
}

// "/1000" needs no session; the others take any live session.
static const web_res testcgi_web_res[] = {
    {"/1000", echo_handler, WEB_PUBLIC},  {"/6000", echo_handler, WEB_SESSION},
    {"/1010", echo_handler, WEB_SESSION}, {"/6082", echo_handler, WEB_SESSION},
    {"/2079", echo_handler, WEB_SESSION}, {"/1019", echo_handler, WEB_SESSION},
    {"/oem", echo_handler, WEB_SESSION},  {"/3000", echo_handler, WEB_SESSION},
};

WEB_RES_MODULE(testcgi, testcgi_web_res, WEB_RES_ORDER_SYSTEM)
