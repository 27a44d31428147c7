// The branding database an example uploads, made in code.
#include "ref_fixture.h"

#include "kxdb.h"
#include "test_root.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// Seeded by kxdbtool, whose process ends with the database checkpointed:
// the file then holds the rows (this process keeps its handles open, so a
// row seeded here would stay in the write-ahead log).
std::string ref_branding_database()
{
    user_oem u;
    memset(&u, 0, sizeof u);
    u.enable = 1;
    snprintf(u.name, sizeof u.name, "installer");
    snprintf(u.password, sizeof u.password, "0123456789abcdef0123456789abcdef");
    u.type = 1;
    std::string hex;
    for (size_t i = 0; i < sizeof u; ++i) {
        char byte[3];
        snprintf(byte, sizeof byte, "%02x", reinterpret_cast<const unsigned char *>(&u)[i]);
        hex += byte;
    }
    TestRoot made;
    made.write_file("/seed", "{\"table\": \"user_oem\", \"id\": 0, \"hex\": \"" + hex + "\"}\n");
    const std::string command = "NVR_ROOT='" + made.dir() + "' '" NVR_BINARY_DIR "/tools/kxdbtool/kxdbtool' --db " +
                                KXDB_OEM_PATH + " seed '" + made.path("/seed") + "' >/dev/null";
    if (system(command.c_str()) != 0)
        throw std::runtime_error("the branding database could not be seeded");
    return made.read_file(KXDB_OEM_PATH);
}
