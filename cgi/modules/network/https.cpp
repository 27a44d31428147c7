// HTTPS: the certificate or signing request the daemon makes, its download
// and deletion, the installed certificate and the switch of the web server.
// Files are handled with the C library: an uploaded name never reaches a
// shell, and a file is written under a temporary name in the ssl folder and
// renamed into place, so the web server never reads half a certificate.
#include "network/network.h"

#include "base/web_utils.h"
#include "json_owner.h"
#include "kxbase.h"
#include "kxcipher.h"
#include "kxdb.h"
#include "page/json_read.h"
#include "page/page.h"
#include "page/page_read.h"
#include "page/page_stored.h"
#include "page/record_json.h"
#include "req_codes.h"
#include "request/cgi_upload_file.h"
#include "sysroot.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#define SSL_DIR "/mnt/nand/ssl"
#define SSL_TMP_DIR SSL_DIR "/tmp"
#define SSL_CA_DIR SSL_DIR "/demoCA"
#define SSL_CERT_FILE "ssl_cert.pem"
#define SSL_CERT_SAVE_FILE "ssl_cert_save.pem"
#define SSL_KEY_FILE "ssl_key.pem"
#define SSL_REQ_FILE "ssl_cert.csr"
#define HTTPS_ENABLE_KEY "httpsenable"

#define SSL_TYPE_CERT 0
#define SSL_TYPE_REQ 2

// The keys of a create request; the validity keys only for a self-signed
// certificate.
static constexpr record_field<cert_req> cert_create_fields[] = {
    RECORD_TEXT(cert_req, "Country", Country),
    RECORD_TEXT(cert_req, "CommonName", CommonName),
    RECORD_TEXT(cert_req, "Password", Password),
    RECORD_TEXT(cert_req, "Province", Province),
    RECORD_TEXT(cert_req, "Region", Region),
    RECORD_TEXT(cert_req, "Organization", Organization),
    RECORD_TEXT(cert_req, "Company", Company),
    RECORD_TEXT(cert_req, "Email", Email),
};

static constexpr record_field<cert_req> cert_validity_fields[] = {
    RECORD_INT(cert_req, "Validity", Validity),
    RECORD_TEXT(cert_req, "startTime", startTime),
    RECORD_TEXT(cert_req, "endTime", endTime),
};

static constexpr record_field<cert_req> cert_info_fields[] = {
    RECORD_TEXT(cert_req, "country", Country),
    RECORD_TEXT(cert_req, "common_name", CommonName),
    RECORD_TEXT(cert_req, "email", Email),
    RECORD_TEXT(cert_req, "dates", dates),
};

static constexpr record_field<cert_req> cert_req_info_fields[] = {
    RECORD_TEXT(cert_req, "country_req", Country),
    RECORD_TEXT(cert_req, "common_name_req", CommonName),
    RECORD_TEXT(cert_req, "email_req", Email),
};

// The host path of a file of the ssl folder.
static std::string ssl_path(const char *name)
{
    return sysroot_path(std::string(SSL_DIR) + "/" + name);
}

static bool ssl_file_exists(const char *name)
{
    return IsFileExisted((std::string(SSL_DIR) + "/" + name).c_str()) == 0;
}

// Copies the host file `src` to the file `name` of the ssl folder with mode
// `mode`: written under a temporary name beside it, then renamed into place.
static bool ssl_install_copy(const std::string &src, const char *name, mode_t mode)
{
    const std::string target = ssl_path(name);
    const std::string tmp = target + ".new";
    const int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    bool ok = fd >= 0 && fchmod(fd, mode) == 0 && kx_spliced_copy_ex(in, fd) >= 0;
    close(in);
    if (fd >= 0 && close(fd) != 0)
        ok = false;
    if (ok && rename(tmp.c_str(), target.c_str()) == 0)
        return true;
    unlink(tmp.c_str());
    return false;
}

void config_ssl_environment()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = sysroot_path(SSL_DIR);
    const fs::path ca = sysroot_path(SSL_CA_DIR);
    fs::remove_all(ca, ec);
    fs::create_directories(ca / "newcerts", ec);
    fs::create_directories(sysroot_path(SSL_TMP_DIR), ec);
    FILE *index = fopen((ca / "index.txt").c_str(), "w");
    if (index)
        fclose(index);
    FILE *serial = fopen((ca / "serial").c_str(), "w");
    if (serial) {
        fputs("01\n", serial);
        fclose(serial);
    }
    // No other account may read the key or change a file the web server or
    // the CA trusts; the daemon writes the CA files and the request.
    const fs::perms group_rw = fs::perms::owner_read | fs::perms::owner_write |
                               fs::perms::group_read | fs::perms::group_write;
    const fs::perms dir_search = fs::perms::owner_exec | fs::perms::group_exec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        const fs::path &p = it->path();
        if (it->is_symlink(ec))
            continue;
        const bool is_dir = it->is_directory(ec);
        const std::string rel = p.lexically_relative(dir).string();
        const bool daemon_writes = rel == "tmp" || rel.compare(0, 4, "tmp/") == 0 ||
                                   rel == "demoCA" || rel.compare(0, 7, "demoCA/") == 0;
        if (rel == SSL_KEY_FILE)
            fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, ec);
        else if (daemon_writes)
            fs::permissions(p, is_dir ? group_rw | dir_search : group_rw, fs::perm_options::add, ec);
        fs::permissions(p, fs::perms::others_write, fs::perm_options::remove, ec);
    }
    fs::permissions(dir, fs::perms::others_write, fs::perm_options::remove, ec);
}

int on_create_https_cert(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    cert_req req;
    memset(&req, 0, sizeof req);
    req.InstallType = cgi_json_member_int(obj.get(), "InstallType");
    if ((req.InstallType == SSL_TYPE_CERT && !record_take(obj.get(), cert_validity_fields, req, RECORD_CLEAR_ABSENT)) ||
        !record_take(obj.get(), cert_create_fields, req, RECORD_CLEAR_ABSENT))
        return -1;
    config_ssl_environment();
    page_exchange(on_network_ipc_callback, REQ_CREATE_CERT, &req, sizeof req, PAGE_TEXT_ERROR);
    return 0;
}

void on_resp_create_cert(int, const void *)
{
    page_print_done([] { reply_ok(); });
}

int on_get_cert_info(char *)
{
    // The switch before the file: a certificate installed and switched on
    // after this read makes the repair below fail (another has stored since),
    // so that it never turns off a switch that has a certificate.
    int enable = 0;
    if (!page_param_or_reply(HTTPS_ENABLE_KEY, 0, &enable, PAGE_JSON_ERROR))
        return -1;
    JsonPtr o(json_object_new_object());
    if (!ssl_file_exists(SSL_CERT_FILE)) {
        // Without a certificate HTTPS is off, whatever becomes of the repair
        // (beside another's write lock it fails, and the next view repairs).
        if (enable != 0)
            set_param_int(HTTPS_ENABLE_KEY, 0);
        cgi_json_add_int(o.get(), "enable", 0);
        cgi_json_add_text(o.get(), "checkfile", "NOFILE");
        reply_json(o.get());
        return 0;
    }
    cert_req rec;
    memset(&rec, 0, sizeof rec);
    if (read_ssl_params(KXDB_PATH, &rec, SSL_TYPE_CERT) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    cgi_json_add_int(o.get(), "enable", enable);
    cgi_json_add_text(o.get(), "checkfile", "OK");
    record_print(o.get(), cert_info_fields, rec);
    reply_json(o.get());
    return 0;
}

int on_get_cert_req_info(char *)
{
    JsonPtr o(json_object_new_object());
    if (IsFileExisted(SSL_TMP_DIR "/" SSL_REQ_FILE) != 0) {
        cgi_json_add_text(o.get(), "checkfile", "NOFILE");
        reply_json(o.get());
        return 0;
    }
    cert_req rec;
    memset(&rec, 0, sizeof rec);
    if (read_ssl_params(KXDB_PATH, &rec, SSL_TYPE_REQ) != 0) {
        page_answer_write(PAGE_JSON_ERROR);
        return -1;
    }
    cgi_json_add_text(o.get(), "checkfile", "OK");
    record_print(o.get(), cert_req_info_fields, rec);
    reply_json(o.get());
    return 0;
}

int on_download_cert_req(char *)
{
    char path[256];
    snprintf(path, sizeof path, "%s/%s", SSL_TMP_DIR, SSL_REQ_FILE);
    if (IsFileExisted(path) != 0) {
        reply_text("NotFile");
        return -1;
    }
    FILE *in = fopen(sysroot_path(path).c_str(), "rb");
    if (!in)
        return -1;
    page_reply_file(in, SSL_REQ_FILE);
    return 0;
}

int on_delete_cert_req(char *)
{
    page_notify(on_network_ipc_callback, REQ_DELETE_CERT_REQ, nullptr, 0);
    reply_ok();
    return 0;
}

// The host path of this request's upload; empty when it brought none.
static std::string stored_upload()
{
    std::string device_path;
    return upload_stored_file(device_path) ? sysroot_path(device_path) : "";
}

// Refuses the upload `file`: it is removed and answered "Error".
static void refuse_ssl_upload(const std::string &file)
{
    unlink(file.c_str());
    reply_text(REPLY_ERROR);
}

// The certificates of the upload written anew into a fresh file of /tmp, and
// that file run through the profile tool; nothing else of the upload goes on.
// The host path of the new file, or empty when the page ends here.
static std::string certificates_of_upload()
{
    const std::string upload = stored_upload();
    if (upload.empty())
        return "";
    std::string pem;
    if (!kx_pem_certificates(upload.c_str(), pem)) {
        refuse_ssl_upload(upload);
        return "";
    }
    unlink(upload.c_str());
    std::string file = sysroot_path("/tmp/sslcertXXXXXX");
    const int fd = mkostemp(&file[0], O_CLOEXEC);
    if (fd < 0) {
        reply_text(REPLY_ERROR);
        return "";
    }
    const bool written = kx_write_all(fd, pem.data(), pem.size());
    if (close(fd) != 0 || !written) {
        refuse_ssl_upload(file);
        return "";
    }
    web_system({"kxprofile", "-i", file});
    return file;
}

int on_install_cert(char *)
{
    const std::string file = certificates_of_upload();
    if (file.empty())
        return -1;
    // The daemon checks whatever certificate is in place: unless the previous
    // one is saved (so that it can come back) and the upload is in its place,
    // there is nothing to ask it.
    const bool had_cert = ssl_file_exists(SSL_CERT_FILE);
    const bool saved = !had_cert || ssl_install_copy(ssl_path(SSL_CERT_FILE), SSL_CERT_SAVE_FILE, 0644);
    const bool installed = saved && ssl_install_copy(file, SSL_CERT_FILE, 0644);
    unlink(file.c_str());
    if (!installed) {
        reply_text(REPLY_ERROR);
        return -1;
    }
    const int result = page_exchange(on_network_ipc_callback, REQ_INSTALL_CERT, nullptr, 0,
                                     PAGE_TEXT_ERROR);
    if (result == CGI_REPLY_DONE)
        return 0;
    // The web server must not start on a certificate the daemon has not
    // accepted: the previous one comes back, or none stays.
    if (!had_cert || !ssl_install_copy(ssl_path(SSL_CERT_SAVE_FILE), SSL_CERT_FILE, 0644))
        unlink(ssl_path(SSL_CERT_FILE).c_str());
    return -1;
}

void on_resp_install_cert(int count, const void *payload)
{
    page_print_record<int32_t>(count, payload, [](int32_t result) {
        reply_ok_or(result == 1, REPLY_ERROR);
        return result == 1 ? CGI_REPLY_DONE : CGI_REPLY_REFUSED;
    });
}

int on_install_key(char *)
{
    const std::string file = stored_upload();
    if (file.empty())
        return -1;
    if (!kx_pem_is_private_key(file.c_str())) {
        refuse_ssl_upload(file);
        return -1;
    }
    web_system({"kxprofile", "-i", file});
    ssl_install_copy(file, SSL_KEY_FILE, 0600);
    unlink(file.c_str());
    reply_ok();
    return 0;
}

int on_delete_cert(char *)
{
    if (set_param_int(HTTPS_ENABLE_KEY, 0) != 0)
        return -1;
    cert_req rec;
    memset(&rec, 0, sizeof rec);
    rec.InstallType = SSL_TYPE_CERT;
    snprintf(rec.Country, sizeof rec.Country, " ");
    snprintf(rec.CommonName, sizeof rec.CommonName, " ");
    snprintf(rec.Email, sizeof rec.Email, " ");
    snprintf(rec.dates, sizeof rec.dates, " ");
    if (write_ssl_params(KXDB_PATH, &rec) != 0 || !page_store())
        return -1;
    // The files go only once the switch is stored off: a store that fails
    // leaves HTTPS on a certificate that is still there.
    unlink(ssl_path(SSL_CERT_FILE).c_str());
    unlink(ssl_path(SSL_REQ_FILE).c_str());
    page_notify(on_network_ipc_callback, REQ_CERT_DELETED, nullptr, 0);
    const int32_t off = 0;
    page_notify(on_network_ipc_callback, REQ_SET_HTTPS_ENABLE, &off, sizeof off);
    reply_ok();
    return 0;
}

int on_set_https_enable(char *arg)
{
    JsonPtr obj;
    if (!page_body_or_reply(arg, obj, PAGE_NO_ANSWER))
        return -1;
    const int32_t enable = cgi_json_member_int(obj.get(), HTTPS_ENABLE_KEY);
    if (enable != 0 && !ssl_file_exists(SSL_CERT_FILE)) {
        reply_text("NOFILE");
        return -1;
    }
    if (set_param_int(HTTPS_ENABLE_KEY, enable) != 0)
        return -1;
    page_notify(on_network_ipc_callback, REQ_SET_HTTPS_ENABLE, &enable, sizeof enable);
    reply_ok();
    return 0;
}

int on_get_https_enable(char *)
{
    int enable = 0;
    if (!page_param_or_reply(HTTPS_ENABLE_KEY, 0, &enable, PAGE_NO_ANSWER))
        return -1;
    reply_int("enable", enable);
    return 0;
}
