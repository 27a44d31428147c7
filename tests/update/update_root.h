// A recorder ready for an update: a FlashRoot whose environment boots one
// kernel / root file system pair, with partition records for the boot
// loader, base parameters and logo, the old pair on the flash, a new
// release to build into an image, and runs of the built `update` program.
#pragma once

#include "flash_root.h"

#include <string>
#include <utility>
#include <vector>

// Version words of the installed system and of the release in the image.
constexpr uint32_t kOldLoader = 0x4801011A; // 72.1.1.26, 1024 MB variant
constexpr uint32_t kOldParam = 0x48010001;
constexpr uint32_t kOldLogo = 0x48010002;
constexpr uint32_t kOldKernel = 0x4801000A;
constexpr uint32_t kOldFs = 0x48090013; // 9.0.19
constexpr uint32_t kNewLoader = 0x4801011B;
constexpr uint32_t kNewLoader2 = 0x4801021B; // 2048 MB variant
constexpr uint32_t kNewParam = 0x48010001;   // as installed: not written
constexpr uint32_t kNewLogo = 0x48010003;
constexpr uint32_t kNewKernel = 0x4801000B;
constexpr uint32_t kNewFs = 0x48090014; // 9.0.20
constexpr uint32_t kNewDate = 0x07EA0601;

extern const char *const kImagePath; // "/dev/shm/updateFM.bin"

// The payloads of the old pair and of the release.
struct Payloads {
    std::string old_ker = pattern(2 * kNandPage + 10, 101), old_fs = pattern(4 * kNandPage, 102);
    std::string bld = pattern(20000, 1), bld2 = pattern(20000, 6), ker = pattern(3 * kNandPage + 100, 2),
                fs = pattern(5 * kNandPage, 3), param = pattern(kNandPage, 4), jpg = pattern(1000, 5),
                cmd = "#!/bin/sh\necho tool copy\n";
};

// The release with bld, ker, fs, cmd, param and jpg of `p`, newer than the
// old pair: the image an update installs.
ImageBuilder release_image(const Payloads &p = Payloads());

struct RunResult {
    int status = -1; // exit status 0-255, -1 for a signal
    std::string out, err;
};

class UpdateRoot : public FlashRoot {
public:
    // The environment boots pair `pair` (1 or 2), whose kernel and root file
    // system hold the old payloads.
    explicit UpdateRoot(int pair = 1);

    Payloads p;

    // The entries of the seeded environment; `extra` replaces or adds entries.
    std::vector<std::string> env_for(int pair, const std::vector<std::string> &extra = {}) const;
    void seed_env(const std::vector<std::string> &entries) const;
    // The release of `p`: release_image(p).
    ImageBuilder release() const;
    void put_image(const ImageBuilder &b, const std::string &path = kImagePath) const;

    // Makes every sync of the tool (the first comes after the image has been
    // verified, before the first write) write `bytes` at each offset of the
    // image at kImagePath, in place.
    void change_image_at_sync(const std::vector<std::pair<uint32_t, std::string>> &patches) const;

    // Makes every sync of the tool (the first comes before the first write)
    // run the built `update` with `args` in this root: a second run while
    // the first one runs. Each appends its exit status to
    // /tmp/during.status and its standard error to /tmp/during.err.
    void run_at_sync(const std::vector<std::string> &args) const;

    // The value of a variable in the environment on the flash, loaded afresh.
    std::string env(const char *name) const;
    // The pair that the flash environment boots: 1 or 2 when bootargs and
    // bootcmd agree, else 0.
    int boot_pair() const;
    // Whether partition `name` starts with `payload`.
    bool holds(const std::string &name, const std::string &payload) const;
    // Every partition file, to show that nothing was written.
    std::vector<std::string> snapshot() const;

    // Runs the built `update` with `args` and the extra environment. With
    // `memory`, an allocation of more than about that many bytes fails in
    // the program (its address space, or under the sanitizers their
    // largest allocation, is limited).
    RunResult run(const std::vector<std::string> &args,
                  const std::vector<std::pair<std::string, std::string>> &env = {}, size_t memory = 0) const;
};

std::string record(const char *part, uint32_t version, uint32_t size, uint32_t date = 0x07EA0101);
