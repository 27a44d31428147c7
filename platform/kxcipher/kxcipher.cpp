// The web encryption library: Base64 forms, AES of the web pages, RSA sizes and PEM checks.
#include "kxcipher.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/opensslv.h>

#include <cstring>
#include <memory>
#ifndef KX_CRYPTO_LINKED
#include <dlfcn.h>
#endif

// Every libcrypto call made here: the member that holds it and the function.
#define KX_CRYPTO_CALLS(X)                          \
    X(encode_new, EVP_ENCODE_CTX_new)               \
    X(encode_free, EVP_ENCODE_CTX_free)             \
    X(decode_init, EVP_DecodeInit)                  \
    X(decode_update, EVP_DecodeUpdate)              \
    X(decode_final, EVP_DecodeFinal)                \
    X(cipher_new, EVP_CIPHER_CTX_new)               \
    X(cipher_free, EVP_CIPHER_CTX_free)             \
    X(aes_256_cbc, EVP_aes_256_cbc)                 \
    X(decrypt_init, EVP_DecryptInit_ex)             \
    X(decrypt_update, EVP_DecryptUpdate)            \
    X(decrypt_final, EVP_DecryptFinal_ex)           \
    X(bio_new_file, BIO_new_file)                   \
    X(bio_free, BIO_free)                           \
    X(read_x509, PEM_read_bio_X509)                 \
    X(x509_free, X509_free)                         \
    X(read_private_key, PEM_read_bio_PrivateKey)    \
    X(pkey_free, EVP_PKEY_free)                     \
    X(bio_new, BIO_new)                             \
    X(bio_s_mem, BIO_s_mem)                         \
    X(bio_ctrl, BIO_ctrl)                           \
    X(write_x509, PEM_write_bio_X509)               \
    X(err_peek_last, ERR_peek_last_error)           \
    X(err_clear, ERR_clear_error)

namespace {

struct crypto_calls {
#define KX_CRYPTO_MEMBER(member, function) decltype(&function) member;
    KX_CRYPTO_CALLS(KX_CRYPTO_MEMBER)
#undef KX_CRYPTO_MEMBER
};

} // namespace

#ifdef KX_CRYPTO_LINKED
// A static program loads no library: libcrypto is linked in.
static crypto_calls load_crypto(bool *ok)
{
    crypto_calls c;
#define KX_CRYPTO_TAKE(member, function) c.member = &function;
    KX_CRYPTO_CALLS(KX_CRYPTO_TAKE)
#undef KX_CRYPTO_TAKE
    *ok = true;
    return c;
}
#else
// libcrypto is loaded when a package is decoded or decrypted, not by every
// request process: loading it was the largest part of a request's start-up.
#define KX_STR2(x) #x
#define KX_STR(x) KX_STR2(x)
#define KX_CRYPTO_LIBRARY "libcrypto.so." KX_STR(OPENSSL_VERSION_MAJOR)

template <typename F>
static bool bind_call(void *lib, const char *name, F &f)
{
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

static crypto_calls load_crypto(bool *ok)
{
    crypto_calls c;
    memset(&c, 0, sizeof c);
    void *lib = dlopen(KX_CRYPTO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    *ok = lib != nullptr;
#define KX_CRYPTO_BIND(member, function) *ok = *ok && bind_call(lib, #function, c.member);
    KX_CRYPTO_CALLS(KX_CRYPTO_BIND)
#undef KX_CRYPTO_BIND
    return c;
}
#endif

// The calls, or nullptr when the library cannot be loaded (every call then
// fails as a bad input would).
static const crypto_calls *crypto()
{
    static bool ok = false;
    static const crypto_calls calls = load_crypto(&ok);
    return ok ? &calls : nullptr;
}

int kx_base64_decode(const char *text, unsigned char *out, int length)
{
    const crypto_calls *c = crypto();
    if (!text || !out || length < 0 || !c)
        return -1;
    std::unique_ptr<EVP_ENCODE_CTX, decltype(&EVP_ENCODE_CTX_free)> ctx(c->encode_new(),
                                                                         c->encode_free);
    if (!ctx)
        return -1;
    c->decode_init(ctx.get());
    int n = 0, tail = 0;
    if (c->decode_update(ctx.get(), out, &n, reinterpret_cast<const unsigned char *>(text),
                         length) < 0)
        return -1;
    if (c->decode_final(ctx.get(), out + n, &tail) < 0)
        return -1;
    return n + tail;
}

static const char url_alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int base64EncodeUrl(const unsigned char *data, int length, char *out, int size)
{
    if (!out || size < 1)
        return 0;
    out[0] = '\0';
    if (!data || length <= 0)
        return 0;
    // Four characters per whole group of three bytes, two or three for a rest.
    long long need = static_cast<long long>(length) / 3 * 4;
    if (length % 3)
        need += length % 3 + 1;
    if (need >= size)
        return 0;
    int o = 0;
    for (int i = 0; i < length; i += 3) {
        unsigned v = static_cast<unsigned>(data[i]) << 16;
        int rest = length - i;
        if (rest > 1)
            v |= static_cast<unsigned>(data[i + 1]) << 8;
        if (rest > 2)
            v |= data[i + 2];
        out[o++] = url_alphabet[(v >> 18) & 63];
        out[o++] = url_alphabet[(v >> 12) & 63];
        if (rest > 1)
            out[o++] = url_alphabet[(v >> 6) & 63];
        if (rest > 2)
            out[o++] = url_alphabet[v & 63];
    }
    out[o] = '\0';
    return o;
}

static int url_value(char c)
{
    const char *p = c ? strchr(url_alphabet, c) : nullptr;
    return p ? static_cast<int>(p - url_alphabet) : -1;
}

int base64DecodeUrl(const char *text, unsigned char *out, int size)
{
    if (!text || !out || size < 0)
        return -1;
    size_t len = strlen(text);
    if (len % 4 == 0) {
        // Padding is optional, but when present it completes the last group.
        for (int i = 0; i < 2 && len > 0 && text[len - 1] == '='; ++i)
            --len;
    }
    if (len % 4 == 1)
        return -1;
    size_t decoded = len / 4 * 3 + (len % 4 ? len % 4 - 1 : 0);
    if (decoded > static_cast<size_t>(size))
        return -1;
    size_t o = 0;
    for (size_t i = 0; i < len; i += 4) {
        size_t group = len - i < 4 ? len - i : 4;
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k) {
            int d = k < group ? url_value(text[i + k]) : 0;
            if (d < 0)
                return -1;
            v = (v << 6) | static_cast<unsigned>(d);
        }
        unsigned char bytes[3] = {static_cast<unsigned char>(v >> 16),
                                  static_cast<unsigned char>(v >> 8),
                                  static_cast<unsigned char>(v)};
        size_t keep = group - 1;
        // Bits below the last whole byte must be clear: one text per name.
        if (keep < 3 && bytes[keep] != 0)
            return -1;
        memcpy(out + o, bytes, keep);
        o += keep;
    }
    return static_cast<int>(o);
}

#define AES_WEB_KEY_LEN 32
#define AES_WEB_BLOCK 16

int aesDecryWeb(const unsigned char *cipher, const char *key, unsigned char *out, int length)
{
    if (!cipher || !key || !out || strnlen(key, AES_WEB_KEY_LEN + 1) != AES_WEB_KEY_LEN)
        return 0;
    if (length < 2 * AES_WEB_BLOCK || length % AES_WEB_BLOCK != 0)
        return 0;
    const crypto_calls *c = crypto();
    if (!c)
        return 0;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(c->cipher_new(),
                                                                         c->cipher_free);
    if (!ctx)
        return 0;
    const unsigned char *iv = cipher;
    if (c->decrypt_init(ctx.get(), c->aes_256_cbc(), nullptr,
                        reinterpret_cast<const unsigned char *>(key), iv) != 1)
        return 0;
    // With the vector taken off, the blocks and the held-back last block fit
    // in `length` bytes.
    int n = 0, tail = 0;
    if (c->decrypt_update(ctx.get(), out, &n, cipher + AES_WEB_BLOCK, length - AES_WEB_BLOCK) != 1)
        return 0;
    if (c->decrypt_final(ctx.get(), out + n, &tail) != 1)
        return 0;
    return n + tail;
}

int rsa_cal_ensize(int n)
{
    return n <= 0 ? 0 : (n + 116) / 117 * 128;
}

// Reads the first PEM object of the file with `read` and releases it with
// `release`; true when there was one. No pass phrase is asked for.
template <typename T>
static bool pem_file_holds(const char *path, T *(*read)(BIO *, T **, pem_password_cb *, void *),
                           void (*release)(T *))
{
    const crypto_calls *c = crypto();
    if (!path || !c)
        return false;
    BIO *in = c->bio_new_file(path, "r");
    if (!in)
        return false;
    T *object = read(in, nullptr, nullptr, const_cast<char *>(""));
    c->bio_free(in);
    if (!object)
        return false;
    release(object);
    return true;
}

using bio_ptr = std::unique_ptr<BIO, int (*)(BIO *)>;

// Appends the certificate blocks of `in` to `out` re-encoded; false when a
// block does not parse. The reader passes over text and other blocks.
static bool copy_certificates(const crypto_calls *c, BIO *in, BIO *out, int *count)
{
    c->err_clear();
    while (X509 *cert = c->read_x509(in, nullptr, nullptr, const_cast<char *>(""))) {
        const bool written = c->write_x509(out, cert) == 1;
        c->x509_free(cert);
        if (!written)
            return false;
        ++*count;
    }
    // Only the end of the blocks ends the loop cleanly; a block that is
    // armoured but broken refuses the whole file.
    const bool at_end = ERR_GET_REASON(c->err_peek_last()) == PEM_R_NO_START_LINE;
    c->err_clear();
    return at_end;
}

bool kx_pem_certificates(const char *path, std::string &pem)
{
    const crypto_calls *c = crypto();
    if (!path || !c)
        return false;
    bio_ptr in(c->bio_new_file(path, "r"), c->bio_free);
    bio_ptr out(c->bio_new(c->bio_s_mem()), c->bio_free);
    if (!in || !out)
        return false;
    int count = 0;
    if (!copy_certificates(c, in.get(), out.get(), &count) || count == 0)
        return false;
    char *data = nullptr;
    const long length = c->bio_ctrl(out.get(), BIO_CTRL_INFO, 0, &data);
    if (length <= 0 || !data)
        return false;
    pem.assign(data, static_cast<size_t>(length));
    return true;
}

bool kx_pem_is_private_key(const char *path)
{
    const crypto_calls *c = crypto();
    return c && pem_file_holds<EVP_PKEY>(path, c->read_private_key, c->pkey_free);
}
