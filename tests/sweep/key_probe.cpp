// The key probe: linked into a copy of webcgi with the json-c member look-ups
// wrapped (-Wl,--wrap), it appends every key a page asks a JSON object for,
// one a line, to the file that NVR_SWEEP_KEYS names. The sweep learns from it
// which keys each page reads, field tables and single readers alike.
#include <json-c/json.h>

#include <cstdio>
#include <cstdlib>

extern "C" {
json_bool __real_json_object_object_get_ex(const json_object *obj, const char *key,
                                           json_object **value);
json_object *__real_json_object_object_get(const json_object *obj, const char *key);

static void note_key(const char *key)
{
    const char *file = getenv("NVR_SWEEP_KEYS");
    if (!file || !key)
        return;
    if (FILE *f = fopen(file, "a")) {
        fprintf(f, "%s\n", key);
        fclose(f);
    }
}

json_bool __wrap_json_object_object_get_ex(const json_object *obj, const char *key,
                                           json_object **value)
{
    note_key(key);
    return __real_json_object_object_get_ex(obj, key, value);
}

json_object *__wrap_json_object_object_get(const json_object *obj, const char *key)
{
    note_key(key);
    return __real_json_object_object_get(obj, key);
}
}
