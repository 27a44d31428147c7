// RFC 1321 MD5 digest over libcrypto.
#pragma once

#include <cstddef>

struct evp_md_ctx_st;

struct MD5Context {
    evp_md_ctx_st *md = nullptr;
};

void MD5Init(MD5Context *ctx);
void MD5Update(MD5Context *ctx, const unsigned char *buf, size_t len);
// Writes the 16-byte digest and releases the context.
void MD5Final(unsigned char digest[16], MD5Context *ctx);
// The digest of one buffer.
void md5(const unsigned char *buf, size_t len, unsigned char digest[16]);
