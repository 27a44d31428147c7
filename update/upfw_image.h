// The upgrade image: a 2048-byte header describing up to eight payload
// slots, followed by the payloads back to back. Little-endian throughout.
#pragma once

#include "sha256.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "image records are little-endian");

constexpr int UPFW_SLOTS = 8;
constexpr size_t UPFW_HEADER_SIZE = 2048;
constexpr size_t UPFW_NAME_SIZE = 52;

struct upfw_entry {
    uint32_t offset;  // payload position in the image file
    uint32_t size;    // payload length
    uint32_t version; // platform << 24 | major << 16 | minor << 8 | build
    uint32_t addr;
    uint32_t flag;
    uint32_t date;    // year << 16 | month << 8 | day
    char name[UPFW_NAME_SIZE];
    uint32_t crc32;
};
static_assert(sizeof(upfw_entry) == 80, "upfw_entry");
static_assert(offsetof(upfw_entry, offset) == 0 && offsetof(upfw_entry, size) == 4 &&
                  offsetof(upfw_entry, version) == 8 && offsetof(upfw_entry, addr) == 12 &&
                  offsetof(upfw_entry, flag) == 16 && offsetof(upfw_entry, date) == 20 &&
                  offsetof(upfw_entry, name) == 24 && offsetof(upfw_entry, crc32) == 76,
              "upfw_entry layout");

struct upfw_header {
    upfw_entry entry[UPFW_SLOTS];
    char build_time[32]; // "%Y-%m-%d %H:%M:%S", local time
    char fw_version[16];
    unsigned char reserved[1360];
};
static_assert(sizeof(upfw_header) == UPFW_HEADER_SIZE, "upfw_header");
static_assert(offsetof(upfw_header, entry) == 0 && offsetof(upfw_header, build_time) == 640 &&
                  offsetof(upfw_header, fw_version) == 672 && offsetof(upfw_header, reserved) == 688,
              "upfw_header layout");

// The slot table; the index is the slot number.
extern const char *const img_name[UPFW_SLOTS];
extern const uint32_t ver_hex[UPFW_SLOTS];
extern const uint32_t load_flag[UPFW_SLOTS];
extern const uint32_t load_addr[UPFW_SLOTS];
extern const char *const out_upfw_name[UPFW_SLOTS];

struct part_table;

// A slot is present when both offset and size are non-zero.
bool upfw_entry_present(const upfw_entry &e);
// The slot name, read within its 52 bytes.
std::string upfw_entry_name(const upfw_entry &e);

// Opens the regular file at the device path `path` read-only; anything else
// there (a FIFO, a device, a folder) is refused without waiting on it. The
// descriptor, or -1 with errno (EINVAL for a file that is not regular).
int upfw_open_regular(const char *path);
// The same for the image (perror on failure).
int upfw_open_image(const char *path);
// Size test and header read on an open image; `path` names it in messages.
int upfw_read_header_fd(int fd, const char *path, upfw_header *header);
int upfw_read_header(const char *path, upfw_header *header);

// 0 when the CRCs are equal, else -1.
int upfw_crc_matches(uint32_t expected, uint32_t computed);

// CRC-32 of `size` bytes at `offset` of the open image, read in 1024-byte
// pieces, and with `sha256` their SHA-256 from the same reads. 0, or -1 on a
// failed seek, a short read or a failed digest.
int upfw_payload_crc(int fd, uint32_t offset, uint32_t size, uint32_t *crc, sha256_digest *sha256 = nullptr);

// The SHA-256 of each payload that a verify pass proved, over the very bytes
// whose CRC-32 matched: what a writer must hand to the flash. All zero for a
// slot not verified, which no payload has.
struct upfw_digests {
    sha256_digest sha256[UPFW_SLOTS] = {};
};

int UPFW_list_intfo(const char *path);
// The same on an open image; `path` names it in messages.
int upfw_list_fd(int fd, const char *path);
void upfw_list_header(const upfw_header &header);
// Prints every present named slot and tests its CRC; the table is not used.
int UPFW_verify(const char *path, const part_table *table);
// The same on an open image whose header has been read; with `digests`, the
// SHA-256 of every slot verified.
int upfw_verify_fd(int fd, const upfw_header &header, upfw_digests *digests = nullptr);

// Extracts the tool copy ("cmd") to "/dev/shm/update" (all = 0), or slots 0
// to 3 to their out_upfw_name paths (all != 0).
int UPFW_analysis_img(const char *path, int all);
// The same on an open image; `path` names it in messages.
int upfw_analysis_fd(int fd, const char *path, int all);
// The extraction itself, on an open image whose header has been read.
int upfw_analysis_header(int fd, const upfw_header &header, int all);
// Copies one payload to the device path `out_path` through a temporary file
// in the same folder, which takes `mode` and replaces `out_path` only when
// exactly `size` bytes with the CRC `crc` were copied.
int upfw_extract_entry(int image_fd, const char *out_path, uint32_t offset, uint32_t size,
                       uint32_t crc, mode_t mode);

// Build host: the creator's input files, one per slot (slot 7 has none), and
// its output image. Settings of the build environment; paths of the build
// host, not of the recorder.
extern std::string img_file[UPFW_SLOTS];
extern std::string upfw_creat_output;

// Writes a new image from the img_file inputs, each first filled up in place
// with 0xFF to a multiple of 2048 bytes. 0 or -1.
int UPFW_creat_img();
// The creator's steps.
long long upfw_file_size(const char *path);
int upfw_pad_file(const char *path);
int upfw_file_crc(const char *path, uint32_t *crc);
int upfw_append_file(int out_fd, const char *path, int align4);
