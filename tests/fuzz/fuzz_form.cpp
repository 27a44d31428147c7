// The decoders of request text: the query's quote escapes, query values,
// URL decoding, upload names and the cookie readers.
#include "access/session_store.h"
#include "cgi_entry.h"
#include "cgi_upload.h"
#include "kxbase.h"
#include "request/cgi_env.h"
#include "request/cgi_form.h"
#include "request/cgi_upload_file.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Cuts the input to one C string and passes it to each decoder in turn, with output buffers from
// one byte up to the worst case. Results are not compared with anything; a run fails only by a
// crash or a sanitizer report. The cookie readers take their text from the global cgiCookie, which
// has to be set before them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The input has no terminator of its own, so the search for one is bounded by size: the bytes
    // a, NUL, b become "a".
    const std::string text(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));

    // "%22" only shrinks, so the source's size is room enough.
    std::vector<char> edited(text.size() + 1);
    strrpl(edited.data(), text.c_str(), "%22", "\"");

    char value[256];
    for (const char *key : {"param:", "lang=", "", "=", "&"})
        get_query_value(text.c_str(), key, value, sizeof value);
    // A size of 1 leaves room for the terminator alone.
    get_query_value(text.c_str(), "a", value, 1);

    // Decoding happens in place, so it gets a writable, terminated copy.
    std::vector<char> decoded(text.begin(), text.end());
    decoded.push_back('\0');
    get_url_decode(decoded.data());
    // An escaped byte takes three characters, as in "%2F", so 10 bytes need at most 31 with the
    // terminator.
    std::vector<char> encoded(text.size() * 3 + 1);
    get_url_encode(text.c_str(), encoded.data(), static_cast<int>(encoded.size()));

    char clean[128];
    sanitize_upload_name(clean, sizeof clean, text.c_str());

    cgiCookie = text.c_str();
    char cookie[64];
    cgiCookieString("userName", cookie, sizeof cookie);
    cgiCookieString("", cookie, 1);
    int n = 0;
    cgiCookieInteger("sessionId", &n, 0);
    char session[64];
    get_request_session_id(session, sizeof session);
    char **all = nullptr;
    if (cgiCookies(&all) == cgiFormSuccess)
        cgiStringArrayFree(all);
    // The global would otherwise point into text after it is destroyed on return.
    cgiCookie = "";
    return 0;
}
