// The path root: every absolute device path and every external program goes
// through here, so that a test or demo run (NVR_ROOT set) never touches the
// machine's own /mnt, /dev, /proc, /tmp or its reboot and flash tools.
#pragma once

#include <string>
#include <vector>

// NVR_ROOT, or the empty string on the device.
std::string sysroot_root();

// The device path `path` as this run sees it: NVR_ROOT + path for an absolute
// path when a root is set, otherwise the path unchanged.
std::string sysroot_path(const std::string &path);

// The program to execute for `name` ("reboot", "/usr/sbin/flash_eraseall"):
// with a root set, NVR_ROOT/bin/<base name> and nothing else; without one,
// the name as given (looked up on PATH when it has no slash).
std::string sysroot_program(const std::string &name);

// Runs argv[0] (resolved with sysroot_program) with the given arguments,
// without a shell. Returns the exit status (0-255; 127 when the program could
// not be executed), or -1 when no process could be made or it ended by a signal. When `out` is given, standard
// output is collected into it; otherwise it is inherited.
int sysroot_run(const std::vector<std::string> &argv, std::string *out = nullptr);

// Runs a fixed command line through /bin/sh. With a root set, PATH holds only
// NVR_ROOT/bin, so the command can reach no tool of the machine. Returns the
// exit status as sysroot_run does. Callers never put request text in `cmd`.
int sysroot_shell(const std::string &cmd, std::string *out = nullptr);

// NVR_TIME_SCALE (default 1): the factor for fixed pauses and polls.
double sysroot_time_scale();

// Sleeps `ms` milliseconds times the time scale.
void sysroot_sleep_ms(long ms);
