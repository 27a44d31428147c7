// A certificate or signing request: what the daemon is asked to make, and
// the stored record of what is installed, one row per type.
#pragma once

#include <cstddef>
#include <cstdint>

// Row 0: the installed certificate; row 2: the pending signing request.
#define SSL_PARAMS_TYPES 3

struct cert_req {
    int32_t InstallType;    // 0 self-signed certificate, otherwise a signing request
    char Country[3];
    char CommonName[64];
    char pad71;
    int32_t Validity;       // days, for a self-signed certificate
    char Password[16];
    char Province[64];
    char Region[64];
    char Organization[64];
    char Company[64];
    char Email[64];
    char reserved[256];
    char dates[192];        // the validity the daemon reads from the certificate
    char startTime[16];
    char endTime[16];
};

static_assert(sizeof(cert_req) == 892, "cert_req layout");
static_assert(offsetof(cert_req, InstallType) == 0, "cert_req layout");
static_assert(offsetof(cert_req, Country) == 4, "cert_req layout");
static_assert(offsetof(cert_req, CommonName) == 7, "cert_req layout");
static_assert(offsetof(cert_req, Validity) == 72, "cert_req layout");
static_assert(offsetof(cert_req, Password) == 76, "cert_req layout");
static_assert(offsetof(cert_req, Province) == 92, "cert_req layout");
static_assert(offsetof(cert_req, Region) == 156, "cert_req layout");
static_assert(offsetof(cert_req, Organization) == 220, "cert_req layout");
static_assert(offsetof(cert_req, Company) == 284, "cert_req layout");
static_assert(offsetof(cert_req, Email) == 348, "cert_req layout");
static_assert(offsetof(cert_req, dates) == 668, "cert_req layout");
static_assert(offsetof(cert_req, startTime) == 860, "cert_req layout");
static_assert(offsetof(cert_req, endTime) == 876, "cert_req layout");
