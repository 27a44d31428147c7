// The JSON member look-ups of a probe build of webcgi. Linked with
// json_key_probe (which wraps json_object_object_get_ex and
// json_object_object_get, -Wl,--wrap), every key a page asks a JSON object
// for reaches the probe's own probe_json_key after the look-up, with the
// value found.
#pragma once

struct json_object;

// Defined by each probe: what it notes of a key a page asked for (never
// null) and the member's value (null when the object has none).
void probe_json_key(const char *key, const json_object *value);
