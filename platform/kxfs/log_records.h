// Wire formats of the log search and the log export, shared by webcgi and the
// daemon substitute. Little-endian.
#pragma once

#include "op_log_record.h"

#include <cstddef>
#include <cstdint>

#define LOG_SUB_TYPES 100
#define LOG_PAGE_ENTRIES 100
#define LOG_EXPORT_DETAIL_LEN 4096

// The payload of REQ_SEARCH_LOG and REQ_EXPORT_LOG.
struct log_search_req {
    int32_t startTime;
    int32_t endTime;
    int32_t mainType;
    uint8_t reserved0[4];
    int64_t subType[LOG_SUB_TYPES];
    int32_t subTypeNum;
    int32_t page;
    uint64_t chnMask;
    int32_t noChn;   // search: "searchNoChn"; export: "na"
    uint8_t reserved1[4];
};

static_assert(sizeof(log_search_req) == 840, "log_search_req layout");
static_assert(offsetof(log_search_req, startTime) == 0, "log_search_req layout");
static_assert(offsetof(log_search_req, endTime) == 4, "log_search_req layout");
static_assert(offsetof(log_search_req, mainType) == 8, "log_search_req layout");
static_assert(offsetof(log_search_req, subType) == 16, "log_search_req layout");
static_assert(offsetof(log_search_req, subTypeNum) == 816, "log_search_req layout");
static_assert(offsetof(log_search_req, page) == 820, "log_search_req layout");
static_assert(offsetof(log_search_req, chnMask) == 824, "log_search_req layout");
static_assert(offsetof(log_search_req, noChn) == 832, "log_search_req layout");

// One page of a search: the search's total, then `num` valid entries.
struct log_search_reply {
    int32_t count;
    int32_t num;
    op_log_record log[LOG_PAGE_ENTRIES];
};

static_assert(sizeof(log_search_reply) == 67208, "log_search_reply layout");
static_assert(offsetof(log_search_reply, count) == 0, "log_search_reply layout");
static_assert(offsetof(log_search_reply, num) == 4, "log_search_reply layout");
static_assert(offsetof(log_search_reply, log) == 8, "log_search_reply layout");

// The reply of REQ_EXPORT_LOG: the export file's path, empty for none.
struct log_export_reply {
    int32_t result;
    char path[64];
};

static_assert(sizeof(log_export_reply) == 68, "log_export_reply layout");
static_assert(offsetof(log_export_reply, path) == 4, "log_export_reply layout");

// The export file: int32 N (host order), then N entries of this form.
struct log_export_entry {
    op_log_record log;
    char detail[LOG_EXPORT_DETAIL_LEN];
};

static_assert(sizeof(log_export_entry) == 672 + 4096, "log_export_entry layout");
