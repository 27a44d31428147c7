// A key pair and its self-signed certificate in PEM for tests.
#include "test_pem.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace {

struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};

// BIO_get_mem_data points into the buffer that the BIO itself owns, so the text is copied out here
// before the caller's BIO is freed. An empty BIO gives an empty string.
std::string bio_text(BIO *b)
{
    char *data = nullptr;
    const long n = BIO_get_mem_data(b, &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

std::string key_pem(EVP_PKEY *key)
{
    std::unique_ptr<BIO, BioFree> b(BIO_new(BIO_s_mem()));
    // No cipher and no pass phrase callback, so the key is written unencrypted.
    PEM_write_bio_PrivateKey(b.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    return bio_text(b.get());
}

// An EC key is made in a moment, an RSA key of the daemon's size is not.
TestPem make_pem()
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> other(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !other || !cert)
        throw std::runtime_error("no test key");
    // X.509 counts versions from zero: 2 stands for version 3.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 7);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    // Valid for 3600 * 24 * 30 = 2592000 seconds, 30 days from now.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600L * 24 * 30);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "C", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("DE"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>("nvr.test"), -1, -1, 0);
    // The issuer is a copy of the subject, so both entries must be in the name by now. Signing
    // comes last because the signature covers every field set above.
    X509_set_issuer_name(cert.get(), name);
    X509_sign(cert.get(), key.get(), EVP_sha256());
    std::unique_ptr<BIO, BioFree> b(BIO_new(BIO_s_mem()));
    PEM_write_bio_X509(b.get(), cert.get());
    return {bio_text(b.get()), key_pem(key.get()), key_pem(other.get())};
}

} // namespace

const TestPem &test_pem()
{
    // Built on the first call and kept until the process ends, so the references handed out stay
    // valid.
    static const TestPem pem = make_pem();
    return pem;
}
