// The statuses of an update outcome with the texts the result log prints,
// and the result log "/mnt/nand/upfw.log" itself.
#pragma once

// The status numbers are the tool's exit status and the log's first line.
enum upfw_status_t {
    UPFW_SUCCESS = 0,
    UPFW_FAILED = -1,
    UPFW_VERIFY_FAILED = -2,
    UPFW_ANALYSIS_FAILED = -3,
    UPFW_PTB_FAILED = -4,
    UPFW_BLD_FAILED = -5,
    UPFW_HAL_FAILED = -6,
    UPFW_DSP_FAILED = -7,
    UPFW_KERNEL_FAILED = -8,
    UPFW_FILESYS_FAILED = -9,
    UPFW_CMDLINE_FAILED = -10,
    UPFW_KERNEL1_MISMATCH = -11,
    UPFW_KERNEL2_MISMATCH = -12,
    UPFW_FIRMWARE_MISMATCH = -14, // a refused image; its text is the command line's
};

// The status text of the update outcome `status` (without a newline);
// "unknow error!" for a status without one.
const char *upfw_status_text(int status);
// Replaces the result log with a new file of mode 0644 renamed over it (a
// link at its path is replaced, not followed): the status line, then `text`
// cut to 255 characters (also written to standard error). The bytes of text
// written, or -1; the old log is then removed.
int UPFW_log(int status, const char *text);
