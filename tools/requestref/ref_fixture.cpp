// The upload fixtures the reference's examples use, made in code.
#include "ref_fixture.h"

#include "oem_package.h"
#include "test_pem.h"
#include "update_root.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>
#include <stdexcept>

namespace {
// Makes upload bodies on request, by name. A table ties each name to a description and a maker
// function; the three public functions look names up there, to test for one, to build its data or
// to describe it. Only the signed certificate uses the `from` text, which must be a PEM signing
// request; the other makers ignore it. OpenSSL objects sit in smart pointers, so a throw halfway
// still frees them.
struct Fixture {
    const char *name;
    const char *text;
    std::string (*make)(const std::string &from);
};

struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
} // namespace

// The BIO reads straight from the string's memory without copying it, so `pem` must outlive the
// returned object.
static std::unique_ptr<BIO, BioFree> pem_in(const std::string &pem)
{
    return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
}

// A certificate for the signing request `request` (PEM): its key and
// subject, a year's validity, signed by the test CA (test_pem()).
static std::string signed_certificate(const std::string &request)
{
    // Text that holds no PEM request gives null here; the failures of all the parsing steps are
    // checked together further down.
    std::unique_ptr<X509_REQ, decltype(&X509_REQ_free)> csr(
        PEM_read_bio_X509_REQ(pem_in(request).get(), nullptr, nullptr, nullptr), X509_REQ_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ca_key(
        PEM_read_bio_PrivateKey(pem_in(test_pem().key).get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> ca(
        PEM_read_bio_X509(pem_in(test_pem().certificate).get(), nullptr, nullptr, nullptr), X509_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    // This key is borrowed from the request, so it is not freed here and `csr` must stay alive
    // while it is used.
    EVP_PKEY *key = csr ? X509_REQ_get0_pubkey(csr.get()) : nullptr;
    // The message quotes at most 200 characters of what arrived instead of a request.
    if (!key || !ca_key || !ca || !cert)
        throw std::runtime_error("no signing request to sign: " + request.substr(0, 200));
    // X.509 versions count from zero, so 2 means version 3.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 8);
    // Both times are offsets in seconds from now: valid at once, and for 365 days.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
    std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
    // Signing comes after every other field is set, because the signature covers them; a later
    // change would make it invalid. The issuer is the CA's own subject name, which is how a
    // verifier links the two certificates.
    if (!X509_set_pubkey(cert.get(), key) || !X509_set_subject_name(cert.get(), X509_REQ_get_subject_name(csr.get())) ||
        !X509_set_issuer_name(cert.get(), X509_get_subject_name(ca.get())) ||
        !X509_sign(cert.get(), ca_key.get(), EVP_sha256()) || !out || !PEM_write_bio_X509(out.get(), cert.get()))
        throw std::runtime_error("the certificate could not be signed");
    // The pointer leads into the BIO's own buffer, so the text is copied into the result before
    // `out` is freed.
    char *data = nullptr;
    const long n = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<size_t>(n));
}

// The unused parameter keeps the signature that the table's function pointer requires.
static std::string firmware(const std::string &)
{
    return release_image().build();
}

// A logo and the branding database, encrypted with the key that the /oem
// example gives in its query.
static std::string branding(const std::string &)
{
    return oem_package(zip_of({{"logo.jpg", "a logo"}, {"oem.db", ref_branding_database()}}), kOemKey, true);
}

// A new fixture needs a maker and a row here; the lookups walk the whole table.
static const Fixture fixtures[] = {
    {"signed", "a certificate in PEM that a CA signed for the recorder's signing request", signed_certificate},
    {"firmware", "a firmware image (kernel, root file system, loader, parameters, logo)", firmware},
    {"branding",
     "a ZIP archive with `logo.jpg` and `oem.db` (the branding database with the default account `installer`), "
     "AES-256-CBC encrypted with the query's key, in Base64",
     branding},
};

// Throws for an unknown name, so callers get a valid reference or an exception. Names are compared
// without the "@" that the message adds.
static const Fixture &fixture(const std::string &name)
{
    for (const Fixture &f : fixtures)
        if (name == f.name)
            return f;
    throw std::runtime_error("no fixture @" + name);
}

// Lets a caller test a name without having to catch the exception from fixture().
bool ref_fixture_known(const std::string &name)
{
    for (const Fixture &f : fixtures)
        if (name == f.name)
            return true;
    return false;
}

// Runs the maker on every call; nothing is cached, so repeated calls repeat the work, such as
// signing or seeding a database.
std::string ref_fixture_data(const std::string &name, const std::string &from)
{
    return fixture(name).make(from);
}

std::string ref_fixture_text(const std::string &name)
{
    return fixture(name).text;
}
