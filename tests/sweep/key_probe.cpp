// The key probe: linked into a copy of webcgi with the JSON look-ups wrapped
// (json_key_probe), it appends every key a page asks a JSON object for, one
// a line, to the file that NVR_SWEEP_KEYS names. The sweep learns from it
// which keys each page reads, field tables and single readers alike.
#include "json_key_probe.h"

#include <cstdio>
#include <cstdlib>

void probe_json_key(const char *key, const json_object *)
{
    const char *file = getenv("NVR_SWEEP_KEYS");
    if (!file)
        return;
    if (FILE *f = fopen(file, "a")) {
        fprintf(f, "%s\n", key);
        fclose(f);
    }
}
