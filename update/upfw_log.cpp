// The result log and the status texts of the update outcome.
#include "upfw_log.h"

#include "kxbase.h"

#include "sysroot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static const char *const LOG_PATH = "/mnt/nand/upfw.log";
static const size_t LOG_TEXT_MAX = 255;

namespace {
struct status_row {
    upfw_status_t status;
    const char *text;
};
} // namespace

static const status_row STATUS_TEXTS[] = {
    {UPFW_SUCCESS, "update success!"},
    {UPFW_FAILED, "update faild!"},
    {UPFW_VERIFY_FAILED, "verify update firmware faild!"},
    {UPFW_ANALYSIS_FAILED, "analysis update firmware faild!"},
    {UPFW_PTB_FAILED, "update ptb partition faild!"},
    {UPFW_BLD_FAILED, "update bld partition faild!"},
    {UPFW_HAL_FAILED, "update hal partition faild!"},
    {UPFW_DSP_FAILED, "update dsp partition faild!"},
    {UPFW_KERNEL_FAILED, "update kernel partition faild!"},
    {UPFW_FILESYS_FAILED, "update filesys partition faild!"},
    {UPFW_CMDLINE_FAILED, "update cmdline faild!"},
    {UPFW_KERNEL1_MISMATCH, "kernel 1 version mismatch!"},
    {UPFW_KERNEL2_MISMATCH, "kernel 2 version mismatch!"},
};

const char *upfw_status_text(int status)
{
    for (const status_row &r : STATUS_TEXTS) {
        if (r.status == status)
            return r.text;
    }
    return "unknow error!";
}

// Writes the two lines into the open file. 0 or -1 (perror).
static int write_log(int fd, int status, const char *text, size_t len)
{
    char line[16];
    int n = snprintf(line, sizeof line, "%d\n", status);
    if (!kx_write_all(fd, line, static_cast<size_t>(n))) {
        perror("write /mnt/nand/upfw.log");
        return -1;
    }
    if (!kx_write_all(fd, text, len)) {
        perror("write upfw.log");
        return -1;
    }
    return 0;
}

// Without this run's log the one before it would tell an outcome that is not
// this run's: it goes (a link at its path goes, not what it names).
static void drop_old_log(const std::string &log)
{
    if (unlink(log.c_str()) != 0 && errno != ENOENT)
        perror("unlink upfw.log");
}

int UPFW_log(int status, const char *text)
{
    if (!text)
        text = "";
    // A new file in the log's folder, renamed over the log: a link at the
    // log's path is replaced, never followed, and a reader never sees half
    // a log. Readable by all, written by this tool only.
    const std::string log = sysroot_path(LOG_PATH);
    std::string name = log + ".XXXXXX";
    int fd = mkostemp(&name[0], O_CLOEXEC);
    if (fd < 0 || fchmod(fd, 0644) != 0) {
        perror("open /mnt/nand/upfw.log");
        if (fd >= 0) {
            close(fd);
            unlink(name.c_str());
        }
        drop_old_log(log);
        return -1;
    }
    fputs(text, stderr);
    const size_t len = strnlen(text, LOG_TEXT_MAX);
    int rc = write_log(fd, status, text, len);
    if (close(fd) != 0 && rc == 0) {
        perror("close upfw.log");
        rc = -1;
    }
    if (rc == 0 && rename(name.c_str(), log.c_str()) != 0) {
        perror("rename upfw.log");
        rc = -1;
    }
    if (rc != 0) {
        unlink(name.c_str());
        drop_old_log(log);
        return -1;
    }
    return static_cast<int>(len);
}
