// The boot environment: "name=value" variables kept twice on "/dev/mtd1",
// in two 64 KiB copies with a CRC-32 and a save counter each, so that a save
// cut short by a power loss leaves the other copy intact.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

constexpr size_t ENV_COPY_SIZE = 0x10000;
// The variable area: everything after the CRC, the counter byte included.
constexpr size_t env_data_size = ENV_COPY_SIZE - 4;

// Loads both copies and chooses the current one. 0 or -1 (nothing loaded).
int env_init();
// Frees the loaded environment. 0.
int env_deinit();

// The value of `name` in the loaded environment, or nullptr. Valid until the
// next change.
const char *hs_getenv(const char *name);
// Replaces or adds the variable and saves. 0 or -1; a refused change leaves
// the loaded environment as it was.
int hs_setenv(const char *name, const char *value);
// Prints every entry as a line. 0, or -1 when the environment is not terminated.
int hs_printenv();
// 0, or -1 with the message when the loaded environment is not terminated
// (its last entry runs past the variable area): a save would fail.
int env_check_terminated();

// Sets every variable in memory and saves once: all of them or none. 0 or -1.
int env_set_vars(const std::vector<std::pair<std::string, std::string>> &vars);

int kx_env_init();
int kx_env_deinit();
const char *kx_getenv(const char *name);
int kx_setenv(const char *name, const char *value);

// These load the environment afresh first.
const char *fw_getenv(const char *name);
// argv[0] is the command; then names, or "-n" and one name.
int fw_printenv(int argc, char *argv[]);
// argv[1] is the name; the rest, joined by blanks, the value; no value deletes.
int fw_setenv(int argc, char *argv[]);
