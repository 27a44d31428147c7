// The update tool: setting options, then at most one image job on one image
// file, opened once so that every phase reads the same file.
#include "boot_params.h"
#include "command_line.h"
#include "fw_env.h"
#include "part_table.h"
#include "update_flow.h"
#include "update_lock.h"
#include "upfw_image.h"
#include "upfw_log.h"
#include "version_check.h"

#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

static int log_status(int status, const std::string &text)
{
    UPFW_log(status, text.c_str());
    return status;
}

// Runs the image job on the open image `fd`, whose header is read once here
// and handed to every phase; the exit status. `written` becomes the pair an
// update wrote.
static int run_image_job(const upfw_options &opts, int fd, int *written)
{
    const char *path = opts.path;
    upfw_header h;
    const bool have = fd >= 0 && upfw_read_header_fd(fd, path, &h) == 0;
    if (!opts.oem && (opts.upfw || opts.analysis) && (!have || UPFW_version_check_header(h) != 0))
        return log_status(UPFW_FIRMWARE_MISMATCH, "firmware mismatch!\n");
    if (opts.list) {
        printf("List upfw %s infomation.\n", path);
        if (!have) {
            fprintf(stderr, "List upfw %s infomation failed!\n", path);
            return UPFW_FAILED;
        }
        upfw_list_header(h);
    }
    if (opts.analysis || opts.oem) {
        printf("Analysis image %s \n", path);
        printf("==============name %s=\n", path);
        int rc = have ? upfw_analysis_header(fd, h, 0) : UPFW_FAILED;
        if (rc != 0)
            return log_status(rc, std::string("Analysis ") + path + " faild!\n");
    }
    if (!opts.upfw)
        return UPFW_SUCCESS;
    printf("Begin update %s \n", path);
    upfw_update_report report;
    int status = have ? UPFW_run_update_header(fd, path, h, &report) : UPFW_FAILED;
    if (!have)
        fprintf(stderr, "image_get_header_info faild!\n");
    *written = report.target;
    return log_status(status, std::string(upfw_status_text(status)) + "\n" + report.note);
}

// Takes the lock the run needs from before it loads the environment, so
// that no save of another run falls between its load and its saves. A
// changing run holds it or is refused; a listing of the partition table,
// whose read may save the boot loader's record, takes it when it is free
// and otherwise lists without saving. 0 or -1.
static int take_run_lock(int argc, char *argv[])
{
    if (upfw_command_changes(argc, argv))
        return upfw_take_lock();
    if (upfw_command_lists_table(argc, argv) && !upfw_try_lock())
        upfw_set_table_saves(false);
    return 0;
}

// The whole run: setting options, then the image job and the switch after
// it; the exit status. `logging` is true while the image job, which ends
// with the result log, runs.
static int run_tool(int argc, char *argv[], bool *logging)
{
    if (take_run_lock(argc, argv) != 0)
        return UPFW_FAILED;
    env_init(); // without an environment the setters and the flow refuse
    upfw_options opts;
    if (parse_command_line(argc, argv, &opts) != 0) {
        print_usage();
        return UPFW_FAILED;
    }
    if (!upfw_has_image_job(opts))
        return UPFW_SUCCESS;
    int fd = upfw_open_image(opts.path);
    int written = 0;
    *logging = true;
    int status = run_image_job(opts, fd, &written);
    *logging = false;
    if (fd >= 0)
        close(fd);
    fflush(stdout);
    // Switching after a failed job could boot a pair that was half written;
    // after an update the switch reboots into the pair it wrote (the command
    // line has refused an id naming the other one).
    const int switch_id = opts.upfw ? written : opts.switch_id;
    if (opts.switch_id >= 0 && status == 0 && set_switch_filesys(switch_id) != 0) {
        fputs("switch system faild.\n", stderr);
        status = UPFW_FAILED;
    }
    return status;
}

int main(int argc, char *argv[])
{
    bool logging = false;
    int status = UPFW_FAILED;
    try {
        status = run_tool(argc, argv, &logging);
    } catch (const std::exception &e) {
        // Memory ran out in one of the small allocations: the run fails, and
        // an image job still ends with its log.
        fprintf(stderr, "update: %s\n", e.what());
        if (logging)
            UPFW_log(UPFW_FAILED, "update faild!\n");
    }
    env_deinit();
    return status;
}
