// The messages of the P2P connection test, between the recorder and the P2P
// server. Little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#define P2P_TEST_PORT 9999
#define P2P_TEST_BODY_SIZE 568
#define P2P_TEST_ANSWER_TEXT 128

// The same header goes both ways; the server's answer carries its status.
struct p2p_test_header {
    int32_t kind;      // 2
    int32_t zero;      // 0
    int32_t size;      // the encrypted size of the request body
    int32_t status;    // 0 from the recorder
    int32_t one;       // 1
    char reserved[20];
};

struct p2p_test_body {
    char mac[24];
    char deviceName[32];
    char sn[64];
    char identity1[128];
    char identity2[128];
    char identity3[128];
    char identity4[64];
};

static_assert(sizeof(p2p_test_header) == 40, "p2p_test_header layout");
static_assert(offsetof(p2p_test_header, size) == 8, "p2p_test_header layout");
static_assert(offsetof(p2p_test_header, status) == 12, "p2p_test_header layout");
static_assert(offsetof(p2p_test_header, one) == 16, "p2p_test_header layout");
static_assert(offsetof(p2p_test_header, reserved) == 20, "p2p_test_header layout");
static_assert(sizeof(p2p_test_body) == P2P_TEST_BODY_SIZE, "p2p_test_body layout");
static_assert(offsetof(p2p_test_body, deviceName) == 24, "p2p_test_body layout");
static_assert(offsetof(p2p_test_body, sn) == 56, "p2p_test_body layout");
static_assert(offsetof(p2p_test_body, identity1) == 120, "p2p_test_body layout");
static_assert(offsetof(p2p_test_body, identity2) == 248, "p2p_test_body layout");
static_assert(offsetof(p2p_test_body, identity3) == 376, "p2p_test_body layout");
static_assert(offsetof(p2p_test_body, identity4) == 504, "p2p_test_body layout");
