// A path root of the fuzz targets' own, made once per process: the parsers
// that create or read device files (upload temporaries, the boot
// environment's partition) find them there, never on the machine.
#pragma once

#include <cstdlib>
#include <string>
#include <sys/stat.h>

inline const std::string &fuzz_root()
{
    static const std::string root = [] {
        char tmpl[] = "/tmp/nvrfuzz.XXXXXX";
        std::string dir = mkdtemp(tmpl) ? tmpl : "/nonexistent";
        for (const char *sub : {"/tmp", "/dev", "/proc", "/mnt", "/mnt/nand"})
            mkdir((dir + sub).c_str(), 0755);
        setenv("NVR_ROOT", dir.c_str(), 1);
        return dir;
    }();
    return root;
}
