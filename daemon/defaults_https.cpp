// The web server's certificates: a new key with a self-signed certificate or
// a signing request, the removal of the request, and the check of an
// installed certificate against the key. The key's pass phrase is not kept.
#include "daemon_defaults.h"
#include "kxdb.h"
#include "req_codes.h"
#include "sysroot.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A path inside the recorder's root; it goes through sysroot_path before any file is touched.
#define SSL_DIR "/mnt/nand/ssl"
#define SSL_KEY_BITS 2048
#define SSL_DEFAULT_DAYS 365

namespace {
// These deleters let the OpenSSL objects be freed on every early return of the functions below.
struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
struct KeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct X509Free {
    void operator()(X509 *x) const { X509_free(x); }
};
struct ReqFree {
    void operator()(X509_REQ *r) const { X509_REQ_free(r); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, X509Free>;
} // namespace

static std::string ssl_file(const char *name)
{
    return sysroot_path(std::string(SSL_DIR) + "/" + name);
}

// Opens `path` for writing with `mode` (a new file or an old one cut).
static std::unique_ptr<BIO, BioFree> open_for_write(const std::string &path, mode_t mode)
{
    // The old content is cut as soon as the file opens, so a failure later on does not bring it
    // back.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    // The mode given to open counts only for a new file and is reduced by the umask. fchmod sets
    // it exactly, for an existing file as well.
    if (fd < 0 || fchmod(fd, mode) != 0) {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    // BIO_CLOSE hands the descriptor to the BIO, so freeing the BIO closes the file.
    return std::unique_ptr<BIO, BioFree>(BIO_new_fd(fd, BIO_CLOSE));
}

// Cuts the text to N - 1 bytes so that a zero always ends the field: "abcdef" in a field of 4
// becomes "abc". The text must not lie in the field itself, which is cleared first.
template <size_t N>
static void copy_text(char (&field)[N], const char *text, size_t len)
{
    memset(field, 0, N);
    memcpy(field, text, len < N - 1 ? len : N - 1);
}

// A field filled to its last byte has no terminator, so the search for the end stops at N.
template <size_t N>
static std::string field_text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// The subject of a certificate or request from the record's texts.
static bool set_subject(X509_NAME *name, const cert_req &req)
{
    // The entries are added in this order, which becomes their order in the subject. Region serves
    // as the locality and Company as the organizational unit.
    const std::pair<const char *, std::string> entries[] = {
        {"C", field_text(req.Country)},         {"ST", field_text(req.Province)},
        {"L", field_text(req.Region)},          {"O", field_text(req.Organization)},
        {"OU", field_text(req.Company)},        {"CN", field_text(req.CommonName)},
        {"emailAddress", field_text(req.Email)},
    };
    for (const auto &e : entries) {
        // Empty texts are left out instead of being added as empty entries. OpenSSL checks the
        // length of the others, so a country that is not two letters makes the whole subject fail.
        if (e.second.empty())
            continue;
        if (!X509_NAME_add_entry_by_txt(name, e.first, MBSTRING_UTF8,
                                        reinterpret_cast<const unsigned char *>(e.second.c_str()),
                                        -1, -1, 0))
            return false;
    }
    return true;
}

static std::string bio_text(BIO *b)
{
    char *data = nullptr;
    // The pointer leads into the BIO's own memory, which has no terminator. The text is therefore
    // copied by length, while the BIO still exists.
    const long n = BIO_get_mem_data(b, &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

// "notBefore - notAfter" of a certificate.
static std::string cert_dates(X509 *cert)
{
    std::unique_ptr<BIO, BioFree> b(BIO_new(BIO_s_mem()));
    if (!b)
        return "";
    ASN1_TIME_print(b.get(), X509_get0_notBefore(cert));
    BIO_puts(b.get(), " - ");
    ASN1_TIME_print(b.get(), X509_get0_notAfter(cert));
    return bio_text(b.get());
}

static std::string subject_entry(X509 *cert, int nid)
{
    char text[256] = {};
    // The result is negative when the subject has no such entry, and the caller then gets an empty
    // text. Longer entries are cut to 255 bytes.
    const int n = X509_NAME_get_text_by_NID(X509_get_subject_name(cert), nid, text, sizeof text);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

static bool make_self_signed(EVP_PKEY *key, cert_req &req)
{
    CertPtr cert(X509_new());
    if (!cert)
        return false;
    // A validity of 0 or less means the default of 365 days.
    const long days = req.Validity > 0 ? req.Validity : SSL_DEFAULT_DAYS;
    // The version field counts from 0, so 2 stands for X.509 version 3.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    // Days are passed as days and not turned into seconds, which keeps a long validity from
    // overflowing.
    X509_time_adj_ex(X509_getm_notAfter(cert.get()), static_cast<int>(days), 0, nullptr);
    // The signature covers the other fields, so signing comes last. The issuer is copied from the
    // subject, which must be filled before; equal names are what make the certificate self-issued.
    if (!X509_set_pubkey(cert.get(), key) || !set_subject(X509_get_subject_name(cert.get()), req) ||
        !X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get())) ||
        !X509_sign(cert.get(), key, EVP_sha256()))
        return false;
    auto out = open_for_write(ssl_file("ssl_cert.pem"), 0644);
    if (!out || !PEM_write_bio_X509(out.get(), cert.get()))
        return false;
    // The dates go back through `req`, because on_create_cert stores that record afterwards.
    const std::string dates = cert_dates(cert.get());
    copy_text(req.dates, dates.c_str(), dates.size());
    return true;
}

// A request carries the public key and the subject but no dates, so `req` is not changed here.
// Signing it with the private key shows that the applicant holds that key.
static bool make_request(EVP_PKEY *key, const cert_req &req)
{
    std::unique_ptr<X509_REQ, ReqFree> csr(X509_REQ_new());
    if (!csr || !X509_REQ_set_pubkey(csr.get(), key) ||
        !set_subject(X509_REQ_get_subject_name(csr.get()), req) ||
        !X509_REQ_sign(csr.get(), key, EVP_sha256()))
        return false;
    std::error_code ec;
    // With an error code the call does not throw. If the directory cannot be made, the open that
    // follows fails and reports it.
    std::filesystem::create_directories(ssl_file("tmp"), ec);
    auto out = open_for_write(ssl_file("tmp/ssl_cert.csr"), 0644);
    return out && PEM_write_bio_X509_REQ(out.get(), csr.get());
}

static void on_create_cert(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    cert_req req;
    // A request that cannot be read gets no answer at all, not even -1.
    if (!daemon_request_read(request, &req))
        return;
    KeyPtr key(EVP_RSA_gen(SSL_KEY_BITS));
    std::error_code ec;
    std::filesystem::create_directories(sysroot_path(SSL_DIR), ec);
    // The key file is for its owner alone, unlike the certificate and the request with 0644.
    // Without a key nothing is opened, so an old key file is not cut.
    auto key_out = key ? open_for_write(ssl_file("ssl_key.pem"), 0600) : nullptr;
    // No cipher is given, so the key is written without encryption and read_key can load it later
    // without the pass phrase.
    bool made = key_out &&
                PEM_write_bio_PrivateKey(key_out.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                         nullptr);
    // Closes the key file before the certificate work starts; the result of the write is already
    // in `made`.
    key_out.reset();
    const bool self_signed = req.InstallType == 0;
    made = made && (self_signed ? make_self_signed(key.get(), req) : make_request(key.get(), req));
    if (made) {
        // Has to come before write_ssl_params, which is handed the whole record.
        memset(req.Password, 0, sizeof req.Password);
        // Any type other than 0 leads to a signing request, and all of them are stored as 2.
        if (!self_signed)
            req.InstallType = 2;
        // A failed store is only logged: the files exist by then, so the answer is still 0.
        if (write_ssl_params(KXDB_PATH, &req) != 0)
            fprintf(stderr, "coredaemon: cannot store the certificate record\n");
    } else {
        fprintf(stderr, "coredaemon: cannot make the certificate\n");
    }
    daemon_put(replies, request, int32_t{made ? 0 : -1});
}

static void on_delete_cert_req(const daemon_request &, std::vector<daemon_frame> &)
{
    // Nothing is answered, and a request file that is already gone is no error.
    unlink(ssl_file("tmp/ssl_cert.csr").c_str());
}

static KeyPtr read_key(const std::string &path)
{
    std::unique_ptr<BIO, BioFree> in(BIO_new_file(path.c_str(), "r"));
    // Without a callback OpenSSL takes a last argument that is not null as the pass phrase, so the
    // daemon does not stop to ask for one at a terminal.
    return KeyPtr(in ? PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, const_cast<char *>(""))
                     : nullptr);
}

static CertPtr read_cert(const std::string &path)
{
    std::unique_ptr<BIO, BioFree> in(BIO_new_file(path.c_str(), "r"));
    return CertPtr(in ? PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr) : nullptr);
}

static void on_install_cert(const daemon_request &request, std::vector<daemon_frame> &replies)
{
    CertPtr cert = read_cert(ssl_file("ssl_cert.pem"));
    KeyPtr key = read_key(ssl_file("ssl_key.pem"));
    // Both files must have loaded before they are compared. A result of 1 means that the
    // certificate's public key belongs to the private key.
    if (!cert || !key || X509_check_private_key(cert.get(), key.get()) != 1) {
        // Here 0 means refused and 1 installed, while on_create_cert answers 0 for success.
        daemon_put(replies, request, int32_t{0});
        return;
    }
    cert_req rec;
    // The stored record is built anew from the certificate: country, common name, email and dates
    // are filled, and all other fields are stored as zero.
    memset(&rec, 0, sizeof rec);
    const std::string country = subject_entry(cert.get(), NID_countryName);
    const std::string name = subject_entry(cert.get(), NID_commonName);
    const std::string email = subject_entry(cert.get(), NID_pkcs9_emailAddress);
    const std::string dates = cert_dates(cert.get());
    copy_text(rec.Country, country.c_str(), country.size());
    copy_text(rec.CommonName, name.c_str(), name.size());
    copy_text(rec.Email, email.c_str(), email.size());
    copy_text(rec.dates, dates.c_str(), dates.size());
    // As in on_create_cert, a failed store is logged and does not change the answer.
    if (write_ssl_params(KXDB_PATH, &rec) != 0)
        fprintf(stderr, "coredaemon: cannot store the certificate record\n");
    daemon_put(replies, request, int32_t{1});
}

static const daemon_default https_defaults[] = {
    {REQ_CREATE_CERT, on_create_cert},
    {REQ_DELETE_CERT_REQ, on_delete_cert_req},
    {REQ_INSTALL_CERT, on_install_cert},
};
COREDAEMON_DEFAULTS(https, https_defaults)
