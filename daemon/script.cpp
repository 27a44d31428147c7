// The stand-in's script: the replies a test sets for its request codes.
#include "script.h"

#include "json_owner.h"
#include "req_codes.h"

#include <cstring>

// Reads the integer member `key` into `out` when present; false when it is
// present but not an integer.
static bool int_member(json_object *entry, const char *key, int &out)
{
    json_object *v = nullptr;
    // An absent member leaves `out` alone, so callers put the default there first.
    if (!json_object_object_get_ex(entry, key, &v))
        return true;
    // An explicit JSON null is refused too: json-c returns it as a null pointer, which is not of
    // integer type.
    if (!json_object_is_type(v, json_type_int))
        return false;
    out = json_object_get_int(v);
    return true;
}

static bool read_entry(json_object *entry, int &code, script_reply &reply, std::string &error)
{
    json_object *v = nullptr;
    if (!json_object_is_type(entry, json_type_object) ||
        !json_object_object_get_ex(entry, "code", &v) || !json_object_is_type(v, json_type_int)) {
        error = "an entry without an integer \"code\"";
        return false;
    }
    code = json_object_get_int(v);
    // Set before the lookup so that it stands when "reply" is absent: code 3400 then gets 8400.
    int reply_code = req_reply_code(code);
    // Zero passes for both counts: with "frames" 0 the server's loop sends nothing for the entry,
    // and "delay_ms" 0 means no pause.
    if (!int_member(entry, "reply", reply_code) || !int_member(entry, "frames", reply.frames) ||
        !int_member(entry, "delay_ms", reply.delay_ms) || reply.frames < 0 || reply.delay_ms < 0) {
        error = "bad \"reply\", \"frames\" or \"delay_ms\" for code " + std::to_string(code);
        return false;
    }
    reply.reply_code = static_cast<uint32_t>(reply_code);
    if (json_object_object_get_ex(entry, "payload", &v) &&
        (!json_object_is_type(v, json_type_string) ||
         !hex_decode(json_object_get_string(v), reply.payload))) {
        error = "bad hex \"payload\" for code " + std::to_string(code);
        return false;
    }
    // Not type-checked, unlike the others: json-c converts the value, so a nonzero integer counts
    // as true.
    if (json_object_object_get_ex(entry, "silent", &v))
        reply.silent = json_object_get_boolean(v);
    return true;
}

bool load_daemon_script(const std::string &path, daemon_script &script, std::string &error)
{
    JsonPtr root(json_object_from_file(path.c_str()));
    if (!root || !json_object_is_type(root.get(), json_type_array)) {
        error = "not a JSON list: " + path;
        return false;
    }
    size_t n = json_object_array_length(root.get());
    for (size_t i = 0; i < n; ++i) {
        int code = 0;
        script_reply reply;
        // Entries read before a bad one remain in `script`, so a caller must not use it after
        // false.
        if (!read_entry(json_object_array_get_idx(root.get(), i), code, reply, error))
            return false;
        // Appending keeps list order within a code, the order in which the server sends the
        // replies.
        script[code].push_back(std::move(reply));
    }
    return true;
}
