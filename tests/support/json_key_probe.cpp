// The JSON member look-ups of a probe build, noted as they happen.
#include "json_key_probe.h"

#include <json-c/json.h>

extern "C" {
// The linker binds the __real_ names to json-c's own functions; calling the plain names here would
// lead back into the wrappers.
json_bool __real_json_object_object_get_ex(const json_object *obj, const char *key,
                                           json_object **value);
json_object *__real_json_object_object_get(const json_object *obj, const char *key);

json_bool __wrap_json_object_object_get_ex(const json_object *obj, const char *key,
                                           json_object **value)
{
    const json_bool found = __real_json_object_object_get_ex(obj, key, value);
    // A caller that only tests for presence may pass a null `value`; the probe then gets null even
    // for a member that exists.
    if (key)
        probe_json_key(key, found && value ? *value : nullptr);
    return found;
}

json_object *__wrap_json_object_object_get(const json_object *obj, const char *key)
{
    json_object *value = __real_json_object_object_get(obj, key);
    if (key)
        probe_json_key(key, value);
    return value;
}
}
