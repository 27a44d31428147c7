// The operating-system services library: URL and hex coding, channel masks,
// network look-ups, the log-text catalogue, the pipe runner, file copies and
// whole writes.
#pragma once

#include "kxnet.h"
#include "log_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Percent-encodes `src` into `dst` (at most size - 1 characters, always
// terminated): letters, digits and "-_.~" stay, every other byte becomes
// %XX. Returns the length, or -1 for a null argument or when the whole text
// did not fit (dst then holds the escapes that did, none cut).
int get_url_encode(const char *src, char *dst, int size);

// Decodes %XX escapes of `text` in place; other characters, and a '%' that
// does not start two hexadecimal digits, stay. Returns the new length, or -1
// for a null text.
int get_url_decode(char *text);

// The 64-bit mask of a '0'/'1' text: bit i set when character i is '1'
// (i below 64); 0 for a null text.
uint64_t get_channel_mask(const char *text);

// Sets bit `bit` (0-63) of *mask; other bits and a null mask are ignored.
void kx_set_bit(uint64_t *mask, int bit);

// The value of one hexadecimal digit, or -1.
int hex_digit(char c);
// Lower-case hex of `size` bytes, and back (false for an odd length or a
// character that is not a hexadecimal digit).
std::string hex_encode(const unsigned char *data, size_t size);
bool hex_decode(const char *text, std::vector<unsigned char> &out);

// Runs the fixed command line `cmd` with the shell (with a path root set,
// only the root's bin/ is on its PATH) and connects its standard output
// (mode "r") or input ("w") to the returned stream; nullptr when it cannot be
// started. Callers never put request text in `cmd`.
FILE *kx_vpopen(const char *cmd, const char *mode);
// Closes a stream of kx_vpopen and waits for its command: the exit status,
// or -1 for a stream kx_vpopen did not give or a command ended by a signal.
int kx_vpclose(FILE *stream);

// Copies everything from `fd_in` to `fd_out` from their current positions,
// in the kernel where it can; the number of bytes copied, or -1.
long long kx_spliced_copy_ex(int fd_in, int fd_out);

// Writes all `size` bytes to `fd`, again after an interrupted or short
// write; false on a write error or a write that took nothing.
bool kx_write_all(int fd, const void *data, size_t size);
