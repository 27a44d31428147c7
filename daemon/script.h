// The replies a test scripts for its request codes (--script FILE): a JSON
// list of entries
//   {"code": 3400, "reply": 8400, "payload": "0a0b", "frames": 1, "delay_ms": 0}
//   {"code": 3495, "silent": true}
// "reply" defaults to code + 5000, "payload" to none, "frames" (copies of the
// frame) to 1, "delay_ms" (a pause before this entry's frames) to 0. All
// entries of a code answer every request of that code, in list order; a
// "silent" entry sends nothing. A scripted code no longer gets its built-in
// answer.
#pragma once

#include "kxbase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct script_reply {
    uint32_t reply_code = 0;
    std::vector<unsigned char> payload;
    int frames = 1;
    int delay_ms = 0;
    bool silent = false;
};

using daemon_script = std::map<int, std::vector<script_reply>>;

// Reads the script file into `script`; false with a message in `error`.
bool load_daemon_script(const std::string &path, daemon_script &script, std::string &error);

