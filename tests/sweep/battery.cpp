// The sweep's battery: the hostile requests each row gets.
#include "battery.h"

#include "json_owner.h"

#include <cctype>
#include <json-c/json.h>

namespace {

// Hostile values: every wrong type, integers past the 32-bit range, 2^63 and
// 1e308, ids just outside the 64 channels, and a text too long for any
// field holding a NUL and invalid UTF-8. Every key gets each of them in one
// request with all keys; `each_key` marks the ones each key also gets alone,
// beside keys at 0, since a page that turns the first bad key away never
// reads the next one. `lean` marks those of the sanitizer build's shorter
// battery: the values that reach memory (texts, containers, sizes, ids).
struct HostileValue {
    const char *name;
    std::string json;
    bool each_key;
    bool lean;
};

const std::vector<HostileValue> &hostile_values()
{
    static const std::vector<HostileValue> values = {
        {"null", "null", false, false},
        {"true", "true", false, false},
        {"a fraction", "1.5", false, false},
        {"a text", "\"text\"", false, true},
        {"an array", "[1,\"a\",[-1]]", false, true},
        {"an object", "{\"a\":1}", false, true},
        {"2^31", "2147483648", true, false},
        {"-2^31-1", "-2147483649", false, false},
        {"2^63", "9223372036854775808", false, true},
        {"1e308", "1e308", false, true},
        {"-1", "-1", true, true},
        {"64", "64", false, false},
        {"65", "65", true, true},
        {"10^6", "1000000", false, false},
        {"a long text with a NUL and invalid UTF-8",
         "\"a\\u0000b\xff\xfe\xc3\x28\xed\xa0\x80" + std::string(20000, 'a') + "\"", false, true},
    };
    return values;
}

// The object of `keys`, each 0 but `key` (every key when `key` is "*"),
// which is `value`, and without `skip`.
std::string object_text(const std::vector<std::string> &keys, const std::string &skip,
                        const std::string &key, const std::string &value)
{
    std::string body = "{";
    for (const std::string &k : keys) {
        if (k == skip)
            continue;
        if (body.size() > 1)
            body += ",";
        JsonPtr name(json_object_new_string(k.c_str()));
        body += json_object_to_json_string_ext(name.get(), JSON_C_TO_STRING_PLAIN);
        body += ":" + (k == key || key == "*" ? value : std::string("0"));
    }
    return body + "}";
}

CgiRequest json_post(const std::string &path, const std::string &body)
{
    CgiRequest r;
    r.method = "POST";
    r.path_info = path;
    r.content_type = "application/json";
    r.body = body;
    return r;
}

CgiRequest get(const std::string &path, const std::string &query)
{
    CgiRequest r;
    r.path_info = path;
    r.query = query;
    return r;
}

const char kBoundary[] = "SwEeP0bOuNdArY";

std::string upload_body(const std::string &data)
{
    return std::string("--") + kBoundary +
           "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"D:\\sweep\\sweep-upload.bin\""
           "\r\nContent-Type: application/octet-stream\r\n\r\n" +
           data + "\r\n--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"param\"\r\n\r\n" +
           data + "\r\n--" + kBoundary + "--\r\n";
}

CgiRequest upload(const std::string &path, const std::string &body, const std::string &query)
{
    CgiRequest r;
    r.method = "POST";
    r.path_info = path;
    r.query = query;
    r.content_type = std::string("multipart/form-data; boundary=") + kBoundary;
    r.body = body;
    return r;
}

// The GET form of a JSON body: quotes as the browser escapes them.
std::string query_of(const std::string &json)
{
    std::string q;
    for (char c : json)
        q += c == '"' ? std::string("%22") : std::string(1, c);
    return q;
}

} // namespace

std::string sweep_base_body(const std::vector<std::string> &keys)
{
    return object_text(keys, "", "", "");
}

std::vector<SweepCase> sweep_battery(const std::string &path, const std::vector<std::string> &keys,
                                     bool lean, bool shapes)
{
    std::vector<SweepCase> cases;
    const std::string base = sweep_base_body(keys);

    struct Body {
        std::string text;
        bool lean;
    };
    for (const Body &body :
         {Body{std::string(), true}, Body{"not json", true}, Body{"null", false}, Body{"true", false},
          Body{"1", false}, Body{"\"text\"", false}, Body{"[]", false}, Body{std::string(10000, '['), true},
          Body{"{\"x\":\"" + std::string(65536, 'a') + "\"}", true},
          Body{base + std::string(1, '\0') + "{}", true}})
        if (body.lean || !lean)
            cases.push_back({"JSON body " + body.text.substr(0, 24), json_post(path, body.text)});

    if (!keys.empty())
        for (const HostileValue &v : hostile_values())
            if (v.lean || !lean)
                cases.push_back({std::string("every key as ") + v.name,
                                 json_post(path, object_text(keys, "", "*", v.json))});
    for (const std::string &key : lean ? std::vector<std::string>() : keys) {
        cases.push_back({"key " + key + " missing", json_post(path, object_text(keys, key, "", ""))});
        for (const HostileValue &v : hostile_values())
            if (v.each_key)
                cases.push_back({"key " + key + " as " + v.name, json_post(path, object_text(keys, "", key, v.json))});
    }

    // The JSON body's CONTENT_LENGTH is not read; a multipart body is read
    // no further than it says.
    for (const char *length : {"", "-1"}) {
        if (lean)
            break;
        SweepCase c{std::string("JSON body, CONTENT_LENGTH '") + length + "'", json_post(path, base)};
        c.req.content_length = length;
        cases.push_back(c);
    }
    const std::string up = upload_body(base);
    for (const std::string &length :
         {std::to_string(up.size()), std::string(), std::string("-5"), std::string("40"),
          std::string("99999999")}) {
        if (lean && length == std::to_string(up.size()))
            continue;
        SweepCase c{"upload, CONTENT_LENGTH '" + length + "'", upload(path, up, "param:7&x=1")};
        c.req.content_length = length;
        // Nothing, a negative length or a cut body never hands a file on.
        c.before_dispatch = length.empty() || length == "-5" || length == "40";
        if (shapes || !c.before_dispatch)
            cases.push_back(c);
    }
    if (shapes) {
        SweepCase c{"upload holding no delimiter", upload(path, base, "")};
        c.before_dispatch = true;
        cases.push_back(c);
    }
    cases.push_back({"upload without a file name",
                     upload(path,
                            std::string("--") + kBoundary +
                                "\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\nx\r\n--" +
                                kBoundary + "--\r\n",
                            "")});
    const std::string long_query = std::string("param:1000000&%zz%%25%\xff\xfe=\xc3\x28") + std::string(4000, 'q');
    for (const std::string &query : lean ? std::vector<std::string>{long_query}
                                         : std::vector<std::string>{std::string(), query_of(base), long_query})
        cases.push_back({"GET query " + query.substr(0, 24), get(path, query)});
    return cases;
}

bool sweep_is_multipart(const CgiRequest &req)
{
    return req.method == "POST" && req.content_type.compare(0, 19, "multipart/form-data") == 0;
}

static std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string sweep_reply_fault(const std::string &out)
{
    if (out.empty())
        return "";
    const std::string::size_type end = out.find("\r\n\r\n");
    if (end == std::string::npos)
        return "no header block";
    std::string type;
    bool location = false;
    std::string::size_type at = 0;
    while (at < end) {
        std::string::size_type eol = out.find("\r\n", at);
        const std::string line = out.substr(at, eol - at);
        at = eol + 2;
        const std::string::size_type colon = line.find(':');
        if (colon == 0 || colon == std::string::npos)
            return "header line without a name: " + line.substr(0, 60);
        for (char c : line.substr(0, colon))
            if (!isalnum(static_cast<unsigned char>(c)) && c != '-')
                return "header name with '" + std::string(1, c) + "'";
        location = location || lower(line.substr(0, colon)) == "location";
        if (lower(line.substr(0, colon)) == "content-type") {
            if (!type.empty())
                return "two content types";
            type = lower(line.substr(colon + 1));
            type.erase(0, type.find_first_not_of(' '));
        }
    }
    // A CGI redirect is a Location header alone.
    if (type.empty())
        return location && end + 4 == out.size() ? "" : "no content type";
    const std::string body = out.substr(end + 4);
    if (type == "application/octet-stream")
        return "";
    if (lower(body).find("content-type:") != std::string::npos)
        return "a second reply in the body";
    // The system's own JSON error, keys unquoted, is an interface the
    // browser reads.
    if (type == "application/json" && body != "{status:\"CGI ERROR\"}") {
        json_tokener *tok = json_tokener_new();
        JsonPtr obj(json_tokener_parse_ex(tok, body.c_str(), static_cast<int>(body.size())));
        const bool whole = obj && json_tokener_get_error(tok) == json_tokener_success &&
                           body.find_first_not_of(" \r\n", json_tokener_get_parse_end(tok)) ==
                               std::string::npos;
        json_tokener_free(tok);
        if (!whole)
            return "a JSON reply json-c does not read: " + body.substr(0, 60);
    }
    return "";
}
