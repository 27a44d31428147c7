// The SMTP account of the alarm mails: one record, used by the core daemon.
#pragma once

#include <cstddef>
#include <cstdint>

// Keeps the mail account and a fixed list of recipients in one flat 756-byte block without
// pointers, so a plain byte copy carries the whole record. The assertions stop the build when an
// edit moves a field they cover.
#define EMAIL_RECEIVERS 3

struct email_receiver {
    int32_t reserved;      // the daemon's; the web pages leave it alone
    char receiverAddr[65];
    char receiverName[65];
};

struct email {
    int32_t enable;
    char userName[65];
    char password[65];
    char smtpServer[65];
    // The compiler puts one unnamed byte before this field: smtpServer ends at 134 + 65 = 199 and
    // an int32_t needs a multiple of 4.
    int32_t smtpPort;          // >= 0
    char senderAddr[65];
    char senderName[65];
    // Three-valued, so a plain true/false test would merge 1 and 2.
    int32_t enableTls;         // 0..2
    int32_t enableAttach;      // 0 or 1
    int32_t captureInterval;   // >= 0
    email_receiver receivers[EMAIL_RECEIVERS];
};

// 4 + 65 + 65 gives 134; two padding bytes make it 136, which keeps reserved aligned in the next
// receiver of the array.
static_assert(sizeof(email_receiver) == 136, "email layout");
static_assert(offsetof(email_receiver, receiverAddr) == 4, "email layout");
static_assert(offsetof(email_receiver, receiverName) == 69, "email layout");
static_assert(sizeof(email) == 756, "email layout");
static_assert(offsetof(email, enable) == 0, "email layout");
static_assert(offsetof(email, userName) == 4, "email layout");
static_assert(offsetof(email, password) == 69, "email layout");
static_assert(offsetof(email, smtpServer) == 134, "email layout");
static_assert(offsetof(email, smtpPort) == 200, "email layout");
static_assert(offsetof(email, senderAddr) == 204, "email layout");
static_assert(offsetof(email, senderName) == 269, "email layout");
static_assert(offsetof(email, enableTls) == 336, "email layout");
static_assert(offsetof(email, enableAttach) == 340, "email layout");
static_assert(offsetof(email, captureInterval) == 344, "email layout");
static_assert(offsetof(email, receivers) == 348, "email layout");
