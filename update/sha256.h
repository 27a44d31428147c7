// SHA-256 over libcrypto: the digest that ties the bytes written to the
// flash to the bytes the verify pass proved.
#pragma once

#include <array>
#include <cstddef>

struct evp_md_ctx_st;

using sha256_digest = std::array<unsigned char, 32>;

// A running digest. Copies carry the bytes hashed so far, so that a writer
// can go back to an earlier point (a NAND block written again elsewhere).
// Any failure of libcrypto sticks: such a state never yields a digest.
class sha256_state {
public:
    sha256_state();
    ~sha256_state();
    sha256_state(const sha256_state &other);
    sha256_state &operator=(const sha256_state &other);

    void update(const void *data, size_t len);
    // The digest of the bytes so far (the state goes on); false after a failure.
    bool digest(sha256_digest *out) const;

private:
    evp_md_ctx_st *ctx_ = nullptr; // null after a failure
};
