// The operation-log record: what a changing handler reports to the core
// daemon, and what the daemon's log search hands back, row by row. A wire
// format, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the record is used as it lies in memory");

// The main types of the log, one bit each; a search for OP_LOG_MAIN_ALL finds
// entries of every type. Every entry the web side writes is an operation.
inline constexpr int OP_LOG_MAIN_ALL = 1;
inline constexpr int OP_LOG_MAIN_EVENT = 2;
inline constexpr int OP_LOG_MAIN_OPERATION = 4;
inline constexpr int OP_LOG_MAIN_INFORMATION = 8;
inline constexpr int OP_LOG_MAIN_EXCEPTION = 32;
inline constexpr int OP_LOG_MAIN_DEBUG = 64;

#define OP_LOG_IP_LEN 46
#define OP_LOG_USER_LEN 64
#define OP_LOG_DETAIL_LEN 512

struct op_log_record {
    int32_t mainType;
    uint8_t reserved0[4];
    int64_t subType;
    uint8_t reserved1[4];
    int32_t pts;
    int32_t parameter;
    int32_t remote;
    int32_t chanNo;
    char ip[OP_LOG_IP_LEN];
    char user[OP_LOG_USER_LEN];
    uint8_t reserved2[2];
    int32_t size;
    char detail[OP_LOG_DETAIL_LEN];
    uint8_t reserved3[8];
};

static_assert(sizeof(op_log_record) == 672, "op_log_record is 672 bytes");
static_assert(offsetof(op_log_record, mainType) == 0, "mainType");
static_assert(offsetof(op_log_record, reserved0) == 4, "reserved0");
static_assert(offsetof(op_log_record, subType) == 8, "subType");
static_assert(offsetof(op_log_record, reserved1) == 16, "reserved1");
static_assert(offsetof(op_log_record, pts) == 20, "pts");
static_assert(offsetof(op_log_record, parameter) == 24, "parameter");
static_assert(offsetof(op_log_record, remote) == 28, "remote");
static_assert(offsetof(op_log_record, chanNo) == 32, "chanNo");
static_assert(offsetof(op_log_record, ip) == 36, "ip");
static_assert(offsetof(op_log_record, user) == 82, "user");
static_assert(offsetof(op_log_record, reserved2) == 146, "reserved2");
static_assert(offsetof(op_log_record, size) == 148, "size");
static_assert(offsetof(op_log_record, detail) == 152, "detail");
static_assert(offsetof(op_log_record, reserved3) == 664, "reserved3");

// A batch change: the record and the channels it touched (bit n: channel
// index n).
struct op_log_mask_record {
    op_log_record log;
    uint64_t mask;
};

static_assert(sizeof(op_log_mask_record) == 680, "op_log_mask_record is 680 bytes");
static_assert(offsetof(op_log_mask_record, log) == 0, "log");
static_assert(offsetof(op_log_mask_record, mask) == 672, "mask");
