// SHA-256 over libcrypto.
#include "sha256.h"

#include <openssl/evp.h>

// Wraps a libcrypto context in a copyable running digest: the constructor starts it, update feeds
// it and digest reads it. A null ctx_ records a failure, after which update does nothing and
// digest returns false.
sha256_state::sha256_state() : ctx_(EVP_MD_CTX_new())
{
    if (ctx_ && EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) {
        EVP_MD_CTX_free(ctx_);
        ctx_ = nullptr;
    }
}

sha256_state::~sha256_state()
{
    EVP_MD_CTX_free(ctx_);
}

// ctx_ starts null from its member initializer, so the assignment allocates a fresh context.
sha256_state::sha256_state(const sha256_state &other)
{
    *this = other;
}

sha256_state &sha256_state::operator=(const sha256_state &other)
{
    if (this == &other)
        return *this;
    // A failed source makes the target failed too, dropping its own bytes.
    if (!other.ctx_) {
        EVP_MD_CTX_free(ctx_);
        ctx_ = nullptr;
        return *this;
    }
    if (!ctx_)
        ctx_ = EVP_MD_CTX_new();
    if (ctx_ && EVP_MD_CTX_copy_ex(ctx_, other.ctx_) != 1) {
        EVP_MD_CTX_free(ctx_);
        ctx_ = nullptr;
    }
    return *this;
}

void sha256_state::update(const void *data, size_t len)
{
    if (ctx_ && EVP_DigestUpdate(ctx_, data, len) != 1) {
        EVP_MD_CTX_free(ctx_);
        ctx_ = nullptr;
    }
}

bool sha256_state::digest(sha256_digest *out) const
{
    if (!ctx_)
        return false;
    // Finalizing ends a context, so a copy is finalized and ctx_ can take more data.
    EVP_MD_CTX *copy = EVP_MD_CTX_new();
    unsigned int n = 0;
    bool ok = copy && EVP_MD_CTX_copy_ex(copy, ctx_) == 1 && EVP_DigestFinal_ex(copy, out->data(), &n) == 1 &&
              n == out->size();
    EVP_MD_CTX_free(copy);
    return ok;
}
