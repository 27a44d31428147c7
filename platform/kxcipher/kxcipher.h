// The web encryption library: the Base64 forms the web pages exchange and the
// decryption of packages the browser encrypts.
#pragma once

#include <string>

// Standard Base64 text (line breaks allowed) of `length` characters into
// `out`, which has room for at least `length` bytes. The decoded length, or
// -1 for a null argument or text that is not Base64.
int kx_base64_decode(const char *text, unsigned char *out, int length);

// URL-safe Base64 ('-' and '_' for '+' and '/', no '=' padding) of `length`
// bytes into `out` (size bytes, always terminated). The text's length; 0
// when there is nothing to encode, an argument is null or the whole text
// does not fit (`out` is then empty).
int base64EncodeUrl(const unsigned char *data, int length, char *out, int size);

// Decodes URL-safe Base64 text (padding optional) into `out` (size bytes).
// The decoded length; 0 for an empty text, -1 for a null argument, a
// character outside the alphabet, an impossible length or a result that
// does not fit.
int base64DecodeUrl(const char *text, unsigned char *out, int size);

// AES-256-CBC with PKCS#7 padding: `cipher` is the 16-byte initialisation
// vector the sender drew at random followed by the encrypted blocks; the key
// is the 32 characters of `key` as they stand. Writes at most `length` bytes
// to `out`. The plain length; 0 or less when the key is not 32 characters,
// the data is no whole number of blocks after the vector, or the padding
// does not check.
int aesDecryWeb(const unsigned char *cipher, const char *key, unsigned char *out, int length);

// The size of `n` plain bytes after encryption: 128 bytes for every 117 or
// fewer; 0 for none.
int rsa_cal_ensize(int n);

// The certificates of the file at `path` (a host path), every PEM
// certificate block in file order, each decoded and encoded again into `pem`:
// text around the blocks, other blocks (private keys among them) and CRLF
// line ends are left behind. True when there is at least one and every one
// parses; false for a missing or unreadable file, no certificate block or a
// broken one (`pem` is then unchanged).
bool kx_pem_certificates(const char *path, std::string &pem);

// True when the file at `path` (a host path) begins, after any text, with a
// PEM private key that needs no pass phrase; false for a missing or
// unreadable file and anything else.
bool kx_pem_is_private_key(const char *path);
