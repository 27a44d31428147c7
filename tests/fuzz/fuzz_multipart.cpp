// The multipart reader and the upload naming: any body, read no further
// than its CONTENT_LENGTH, parses or fails without a fault, and every
// temporary it made is gone after the release.
#include "cgi_upload.h"
#include "fuzz_root.h"
#include "request/cgi_env.h"
#include "request/cgi_form.h"
#include "request/cgi_multipart.h"
#include "request/cgi_upload_file.h"

#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>

static bool root_tmp_empty()
{
    DIR *d = opendir((fuzz_root() + "/tmp").c_str());
    bool empty = true;
    while (dirent *e = d ? readdir(d) : nullptr)
        if (e->d_name[0] != '.')
            empty = false;
    if (d)
        closedir(d);
    return empty;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_root();
    // The first byte says how much of the body CONTENT_LENGTH admits.
    if (size < 1)
        return 0;
    const std::string body(reinterpret_cast<const char *>(data) + 1, size - 1);
    static char boundary[] = "B";
    cgiMultipartBoundary = boundary;
    cgiContentLength = data[0] == 0xff ? -1 : static_cast<int>(body.size() * data[0] / 200);
    cgiIn = fmemopen(const_cast<char *>(body.data()), body.size() + 1, "rb");
    if (!cgiIn)
        return 0;
    if (cgiParseMultipart() == 0) {
        char name[128];
        if (cgiFormFileName("file", name, sizeof name) == cgiFormSuccess) {
            char clean[128];
            sanitize_upload_name(clean, sizeof clean, name);
        }
        char value[256], param[256];
        cgiFormString("param", value, sizeof value);
        get_query_value(value, "param:", param, sizeof param);
    }
    cgiReleaseAll();
    fclose(cgiIn);
    cgiIn = nullptr;
    if (!root_tmp_empty())
        __builtin_trap();
    return 0;
}
