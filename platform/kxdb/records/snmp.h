// The SNMP agent's settings: one record, applied by the core daemon.
#pragma once

#include <cstddef>
#include <cstdint>

// Holds the agent's whole configuration in one flat 552-byte block: the v1/v2c switches with their
// two community texts, then the v3 switch with a read user and a write user, then the port. Texts
// are inline 64-byte arrays, so the record can be copied as bytes and a longer text does not fit.
// The order differs between the parts: the write community comes before the read one, while the v3
// read user comes before the write user.
struct snmp {
    int32_t v1_enable;
    int32_t v2c_enable;
    char write_community[64];
    char read_community[64];
    int32_t v3_enable;
    char read_security_name[64];
    int32_t read_level_security;
    int32_t read_auth_algorithm;
    char read_auth_password[64];
    int32_t read_pri_algorithm;
    char read_pri_password[64];
    char write_security_name[64];
    int32_t write_level_security;
    int32_t write_auth_algorithm;
    char write_auth_password[64];
    int32_t write_pri_algorithm;
    char write_pri_password[64];
    int32_t port;   // the agent's port
};

static_assert(sizeof(snmp) == 552, "snmp layout");
static_assert(offsetof(snmp, v1_enable) == 0, "snmp layout");
static_assert(offsetof(snmp, v2c_enable) == 4, "snmp layout");
static_assert(offsetof(snmp, write_community) == 8, "snmp layout");
static_assert(offsetof(snmp, read_community) == 72, "snmp layout");
static_assert(offsetof(snmp, v3_enable) == 136, "snmp layout");
static_assert(offsetof(snmp, read_security_name) == 140, "snmp layout");
static_assert(offsetof(snmp, read_level_security) == 204, "snmp layout");
static_assert(offsetof(snmp, read_auth_algorithm) == 208, "snmp layout");
static_assert(offsetof(snmp, read_auth_password) == 212, "snmp layout");
static_assert(offsetof(snmp, read_pri_algorithm) == 276, "snmp layout");
static_assert(offsetof(snmp, read_pri_password) == 280, "snmp layout");
// The write user repeats the read user's six fields 204 bytes further on: 140 + 204 = 344 here,
// and 212 + 204 = 416 for the authentication password.
static_assert(offsetof(snmp, write_security_name) == 344, "snmp layout");
static_assert(offsetof(snmp, write_level_security) == 408, "snmp layout");
static_assert(offsetof(snmp, write_auth_algorithm) == 412, "snmp layout");
static_assert(offsetof(snmp, write_auth_password) == 416, "snmp layout");
static_assert(offsetof(snmp, write_pri_algorithm) == 480, "snmp layout");
static_assert(offsetof(snmp, write_pri_password) == 484, "snmp layout");
static_assert(offsetof(snmp, port) == 548, "snmp layout");
