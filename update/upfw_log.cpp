// The result log and the status texts of the update outcome.
#include "upfw_log.h"

#include "full_io.h"

#include "sysroot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char *const LOG_PATH = "/mnt/nand/upfw.log";
const size_t LOG_TEXT_MAX = 255;

struct status_row {
    upfw_status_t status;
    const char *text;
};
const status_row STATUS_TEXTS[] = {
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

} // namespace

const char *upfw_status_text(int status)
{
    for (const status_row &r : STATUS_TEXTS) {
        if (r.status == status)
            return r.text;
    }
    return "unknow error!";
}

int UPFW_log(int status, const char *text)
{
    if (!text)
        text = "";
    // Readable by all, written by this tool only.
    int fd = open(sysroot_path(LOG_PATH).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        perror("open /mnt/nand/upfw.log");
        return -1;
    }
    char line[16];
    int n = snprintf(line, sizeof line, "%d\n", status);
    if (!write_all(fd, line, static_cast<size_t>(n))) {
        perror("write /mnt/nand/upfw.log");
        close(fd);
        return -1;
    }
    fputs(text, stderr);
    size_t len = strnlen(text, LOG_TEXT_MAX);
    if (!write_all(fd, text, len)) {
        perror("write upfw.log");
        close(fd);
        return -1;
    }
    close(fd);
    return static_cast<int>(len);
}
