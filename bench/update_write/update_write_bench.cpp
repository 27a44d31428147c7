// Time to write and verify a 64 MiB image payload into emulated NAND (the
// NAND writer of the update tool: erase, page writes with read-back, CRC of
// the partition, record), against a plain copy of the same bytes to a file.
// Both measured in each of several rounds on the same page-cached image; a
// single copy of some 20 ms is too noisy to divide by, so the medians are
// printed, with the rate of each and the median of the rounds' ratios.
#include "crc32.h"
#include "flash_writer.h"
#include "fw_env.h"
#include "mtd_emul.h"
#include "upfw_image.h"

#include <mtd/mtd-user.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const uint32_t PAYLOAD = 64u << 20;
const uint32_t PAGE = 2048, BLOCK = 64 * PAGE;
const uint32_t NAND_BLOCKS = PAYLOAD / BLOCK + 8;
const size_t CHUNK = 1 << 20;
const int ROUNDS = 7;

bool run(const std::string &cmd)
{
    return system(cmd.c_str()) == 0;
}

bool write_file(const std::string &path, const void *data, size_t len)
{
    FILE *f = fopen(path.c_str(), "wb");
    bool ok = f && fwrite(data, 1, len, f) == len;
    if (f && fclose(f) != 0)
        ok = false;
    return ok;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The root: an environment partition, the target NAND partition, /proc/mtd,
// the erase tool and sync; the image with its payload in slot 2.
bool make_root(const std::string &root, const std::string &fixtures, const std::string &erase_tool,
               upfw_entry *entry)
{
    for (const char *d : {"/bin", "/dev/shm", "/proc/sys/vm", "/tmp"}) {
        if (!run("mkdir -p '" + root + d + "'"))
            return false;
    }
    if (!run("cp '" + erase_tool + "' '" + fixtures + "/sync' '" + root + "/bin/'"))
        return false;
    mtd_emul_geometry env;
    env.type = MTD_NORFLASH;
    env.erasesize = 0x10000;
    env.size = 2 * env.erasesize;
    mtd_emul_geometry nand;
    nand.type = MTD_NANDFLASH;
    nand.erasesize = BLOCK;
    nand.writesize = PAGE;
    nand.oobsize = 64;
    nand.size = NAND_BLOCKS * BLOCK;
    if (mtd_emul_create(root + "/dev/mtd1", env) != 0 || mtd_emul_create(root + "/dev/mtd7", nand) != 0)
        return false;
    // A valid environment in both copies.
    std::vector<unsigned char> copy(ENV_COPY_SIZE, 0);
    memcpy(copy.data() + 4, "bootdelay=1", 11);
    uint32_t env_crc = crc32(0, copy.data() + 4, env_data_size);
    memcpy(copy.data(), &env_crc, 4);
    copy.insert(copy.end(), copy.begin(), copy.end());
    if (!write_file(root + "/dev/mtd1", copy.data(), copy.size()))
        return false;
    char mtd[256];
    snprintf(mtd, sizeof mtd, "dev:    size   erasesize  name\nmtd1: %08x %08x \"env\"\nmtd7: %08x %08x \"fs2\"\n",
             env.size, env.erasesize, nand.size, nand.erasesize);
    if (!write_file(root + "/proc/mtd", mtd, strlen(mtd)) || !write_file(root + "/proc/sys/vm/drop_caches", "", 0))
        return false;
    std::vector<unsigned char> image(UPFW_HEADER_SIZE + PAYLOAD);
    uint32_t x = 12345;
    for (size_t i = UPFW_HEADER_SIZE; i < image.size(); ++i) {
        x = x * 1103515245u + 12345u;
        image[i] = static_cast<unsigned char>(x >> 16);
    }
    upfw_header h;
    memset(&h, 0, sizeof h);
    upfw_entry &e = h.entry[2];
    e.offset = UPFW_HEADER_SIZE;
    e.size = PAYLOAD;
    e.version = 0x48090014;
    e.flag = 1;
    e.date = 0x07EA0601;
    snprintf(e.name, sizeof e.name, "fs");
    e.crc32 = crc32(0, image.data() + UPFW_HEADER_SIZE, PAYLOAD);
    memcpy(image.data(), &h, sizeof h);
    *entry = e;
    return write_file(root + "/dev/shm/updateFM.bin", image.data(), image.size());
}

// A plain copy of the payload to a file. 0 or -1.
int plain_copy(int image_fd, const std::string &out_path)
{
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0)
        return -1;
    std::vector<char> buf(CHUNK);
    int rc = 0;
    for (off_t at = UPFW_HEADER_SIZE; rc == 0 && at < off_t(UPFW_HEADER_SIZE) + PAYLOAD;) {
        ssize_t n = pread(image_fd, buf.data(), buf.size(), at);
        if (n <= 0 || write(out, buf.data(), static_cast<size_t>(n)) != n)
            rc = -1;
        at += n;
    }
    if (close(out) != 0)
        rc = -1;
    return rc;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// One round: the NAND write with its output silenced, then the copy. False
// when either failed.
bool round_trip(int fd, const update_item &item, const std::string &root, double *flash, double *copy)
{
    fflush(stdout);
    int saved = dup(STDOUT_FILENO), null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    auto start = std::chrono::steady_clock::now();
    int rc = nand_flash_write_fd(fd, &item);
    *flash = seconds_since(start);
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    close(null);
    start = std::chrono::steady_clock::now();
    bool ok = rc == 0 && plain_copy(fd, root + "/tmp/copy.bin") == 0;
    *copy = seconds_since(start);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    const char *fixtures = argc > 1 ? argv[1] : BENCH_FIXTURES;
    const char *erase_tool = argc > 2 ? argv[2] : BENCH_ERASE_TOOL;
    const char *tmp = getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/update_write.XXXXXX";
    std::vector<char> dir(tmpl.begin(), tmpl.end());
    dir.push_back('\0');
    if (!mkdtemp(dir.data())) {
        perror("mkdtemp");
        return 1;
    }
    const std::string root = dir.data();
    setenv("NVR_ROOT", root.c_str(), 1);
    upfw_entry entry;
    int status = 1;
    if (make_root(root, fixtures, erase_tool, &entry) && env_init() == 0) {
        int fd = upfw_open_image("/dev/shm/updateFM.bin");
        update_item item;
        memset(&item, 0, sizeof item);
        snprintf(item.dev, sizeof item.dev, "/dev/mtd7");
        snprintf(item.part, sizeof item.part, "fs2");
        item.offset = entry.offset;
        item.size = entry.size;
        item.version = entry.version;
        item.date = entry.date;
        item.pad = 1;
        item.crc32 = entry.crc32;
        // Both read the image from the page cache.
        bool ok = fd >= 0 && plain_copy(fd, root + "/tmp/warm.bin") == 0;
        std::vector<double> flash, copy, ratio;
        for (int i = 0; ok && i < ROUNDS; ++i) {
            double f = 0, c = 0;
            ok = round_trip(fd, item, root, &f, &c);
            flash.push_back(f);
            copy.push_back(c);
            ratio.push_back(f / c);
        }
        if (fd >= 0)
            close(fd);
        if (ok) {
            const double mib = PAYLOAD / double(1 << 20);
            const double f = median(flash), c = median(copy);
            printf("write and verify 64 MiB into emulated NAND: %.3f s (%.0f MB/s), median of %d\n", f,
                   mib / f, ROUNDS);
            printf("plain copy of the same bytes to a file:     %.3f s (%.0f MB/s), median of %d\n", c, mib / c,
                   ROUNDS);
            printf("ratio: %.1f (median of the rounds' ratios; range %.1f to %.1f)\n", median(ratio),
                   *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
            status = 0;
        } else {
            fprintf(stderr, "benchmark run failed\n");
        }
        env_deinit();
    }
    run("rm -rf '" + root + "'");
    return status;
}
