// MD5 over libcrypto.
#include "md5.h"

#include <openssl/evp.h>

#include <cstring>

// Computes MD5 in one call through md5, or in pieces through MD5Init, MD5Update and then MD5Final.
// A null md marks a failed setup: updates then do nothing and the digest is sixteen zero bytes.
void MD5Init(MD5Context *ctx)
{
    ctx->md = EVP_MD_CTX_new();
    if (ctx->md && EVP_DigestInit_ex(ctx->md, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx->md);
        ctx->md = nullptr;
    }
}

void MD5Update(MD5Context *ctx, const unsigned char *buf, size_t len)
{
    if (ctx->md)
        EVP_DigestUpdate(ctx->md, buf, len);
}

void MD5Final(unsigned char digest[16], MD5Context *ctx)
{
    unsigned int n = 0;
    if (!ctx->md || EVP_DigestFinal_ex(ctx->md, digest, &n) != 1 || n != 16)
        memset(digest, 0, 16);
    // Freeing null is allowed, so a failed setup needs no separate path.
    EVP_MD_CTX_free(ctx->md);
    ctx->md = nullptr;
}

void md5(const unsigned char *buf, size_t len, unsigned char digest[16])
{
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, buf, len);
    MD5Final(digest, &ctx);
}
