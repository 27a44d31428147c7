// Power cuts at every write and erase of an update run: whatever the point,
// the environment on the flash boots a complete kernel / root file system
// pair, no record describes a partition that does not hold its payload, the
// boot loader is either untouched or wholly the new one unless the log says
// its write failed, and the result log is left. The erases of NAND
// partitions, done by the erase tool, are cut as well.
#include "update_root.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <thread>

namespace {

const uint32_t kNewRecordDate = kNewDate;

int signed_status(int exit_status)
{
    return exit_status > 127 ? exit_status - 256 : exit_status;
}

// The partitions a run may rewrite, with what they must then hold.
std::vector<std::pair<const char *, std::string>> rewritable(const Payloads &p)
{
    return {{"uboot", p.bld}, {"ker2", p.ker}, {"fs2", p.fs}, {"logo", p.jpg}};
}

void expect_bootable(UpdateRoot &root, const RunResult &r, const std::string &loader_before)
{
    root.enter("0.001");
    int pair = root.boot_pair();
    ASSERT_NE(0, pair) << "bootargs and bootcmd disagree";
    if (pair == 1) {
        EXPECT_TRUE(root.holds("ker1", root.p.old_ker));
        EXPECT_TRUE(root.holds("fs1", root.p.old_fs));
    } else {
        EXPECT_TRUE(root.holds("ker2", root.p.ker));
        EXPECT_TRUE(root.holds("fs2", root.p.fs));
    }
    char date[16];
    snprintf(date, sizeof date, "date:0x%08x", kNewRecordDate);
    for (const auto &part : rewritable(root.p)) {
        if (root.env(part.first).find(date) != std::string::npos) {
            EXPECT_TRUE(root.holds(part.first, part.second)) << part.first << " recorded but not written";
        }
    }
    std::stringstream log(root.read_file("/mnt/nand/upfw.log"));
    std::string status, text;
    std::getline(log, status);
    std::getline(log, text);
    EXPECT_EQ(std::to_string(signed_status(r.status)), status);
    EXPECT_FALSE(text.empty());
    // Only a cut inside the loader's own erase and write may leave it changed
    // but incomplete, and then the log names the loader.
    const std::string loader = root.flash("uboot");
    const std::string rewritten = root.p.bld + loader_before.substr(root.p.bld.size());
    if (loader != loader_before && loader != rewritten) {
        EXPECT_EQ("-5", status) << "the boot loader was changed but the log does not say it failed";
        EXPECT_EQ("update bld partition faild!", text);
    }
}

// The root file system of the image changed between the verify pass and
// its write, keeping its CRC-32: never written as verified, never booted.
void change_fs_after_verification(UpdateRoot &root, const ImageBuilder &b)
{
    const std::string changed = crc_keeping_change(root.p.fs, 10, 100);
    root.change_image_at_sync({{b.offset(2) + 10, changed.substr(10, 94)}});
}

// Runs the update with a cut at the K-th `mode` operation for K = 1, 2, ...
// until a run gets past its last one; `prepare` changes each root first.
// The statuses met.
std::set<int> sweep(const char *mode, void (*prepare)(UpdateRoot &, const ImageBuilder &))
{
    const int kBatch = 8, kLimit = 400;
    std::set<int> statuses;
    bool finished = false, erase_tool_cut = false;
    for (int k = 1; !finished && k < kLimit; k += kBatch) {
        std::vector<std::unique_ptr<UpdateRoot>> roots;
        std::vector<std::string> faults, loaders;
        for (int i = 0; i < kBatch; ++i) {
            roots.emplace_back(new UpdateRoot);
            const ImageBuilder b = roots.back()->release();
            roots.back()->put_image(b);
            if (prepare)
                prepare(*roots.back(), b);
            loaders.push_back(roots.back()->flash("uboot"));
            char fault[32];
            snprintf(fault, sizeof fault, "%s:%d", mode, k + i);
            faults.push_back(fault);
        }
        std::vector<RunResult> results(kBatch);
        auto run_one = [&](int i) { results[i] = roots[i]->run({"-u"}, {{"NVR_MTD_FAULT", faults[i]}}); };
#ifdef NVR_UNDER_EMULATION
        // qemu-user can hang a child that a threaded program starts while
        // its other threads run: one run after another there.
        for (int i = 0; i < kBatch; ++i)
            run_one(i);
#else
        std::vector<std::thread> runs;
        for (int i = 0; i < kBatch; ++i)
            runs.emplace_back(run_one, i);
        for (std::thread &t : runs)
            t.join();
#endif
        for (int i = 0; i < kBatch; ++i) {
            SCOPED_TRACE(faults[i]);
            expect_bootable(*roots[i], results[i], loaders[i]);
            int status = signed_status(results[i].status);
            statuses.insert(status);
            erase_tool_cut = erase_tool_cut || results[i].err.find("Fail on erase mtd device!\n") != std::string::npos;
            // The fault lay beyond the last operation: the update is whole,
            // or refused at the changed root file system.
            const bool whole = status == 0;
            const bool refused = status == -9 && results[i].err.find("differs from the verified") != std::string::npos;
            if (whole || refused) {
                EXPECT_EQ(whole ? 2 : 1, roots[i]->boot_pair());
                finished = true;
            }
        }
    }
    EXPECT_TRUE(finished) << "no run got past its last operation";
    if (std::string(mode) == "erase") {
        // Cuts inside the erase tool were among them.
        EXPECT_TRUE(erase_tool_cut) << "no cut fell into a NAND erase";
    }
    return statuses;
}

TEST(UpdatePowerCut, AtEveryWriteTheEnvironmentBootsACompletePair)
{
    for (const char *mode : {"write", "erase"}) {
        SCOPED_TRACE(mode);
        std::set<int> statuses = sweep(mode, nullptr);
        // A cut in each writer and in the final save was met.
        for (int s : {-5, -8, -9, -1, -10})
            EXPECT_EQ(1u, statuses.count(s)) << "status " << s << " never seen";
    }
}

TEST(UpdatePowerCut, AnImageChangedAfterVerificationIsNeverBooted)
{
    for (const char *mode : {"write", "erase"}) {
        SCOPED_TRACE(mode);
        std::set<int> statuses = sweep(mode, change_fs_after_verification);
        EXPECT_EQ(0u, statuses.count(0)) << "a changed image was switched to";
        for (int s : {-5, -8, -9})
            EXPECT_EQ(1u, statuses.count(s)) << "status " << s << " never seen";
    }
}

} // namespace
