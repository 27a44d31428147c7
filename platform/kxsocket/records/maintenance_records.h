// Wire formats of the restore and diagnosis requests, shared with the core
// daemon. Little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

// The payload of REQ_RESTORE_DEFAULTS.
struct restore_defaults_req {
    int32_t keepIp;
    int32_t keepUser;
};

static_assert(sizeof(restore_defaults_req) == 8, "restore_defaults_req layout");

// The payload of REQ_EXPORT_DIAGNOSIS: the folder for the archive.
struct diagnosis_req {
    char dir[64];
};

static_assert(sizeof(diagnosis_req) == 64, "diagnosis_req layout");

// The start of reply 8528; the archive's NUL-terminated path follows it.
struct diagnosis_reply_head {
    int32_t reserved;
    int32_t result;   // not negative: the archive was made
};

static_assert(sizeof(diagnosis_reply_head) == 8, "diagnosis_reply_head layout");
