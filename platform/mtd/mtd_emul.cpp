// The emulated partition: a regular file and the side file of its geometry.
#include "mtd_emul.h"

#include <mtd/mtd-user.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

// Creates files that stand in for flash partitions and keeps the geometry of each in a text side
// file. mtd_emul_create fills the file with 0xFF, then hands the geometry to the writer; the
// reader parses the same keys back over a default geometry and refuses one that does not add up.
// Nothing is held in memory between calls, so the side file carries the bad and corrupt lists.
std::string mtd_emul_side_file(const std::string &file)
{
    return file + ".geom";
}

static std::string join_blocks(const std::vector<uint32_t> &blocks)
{
    std::string s;
    for (uint32_t b : blocks) {
        if (!s.empty())
            s += ',';
        s += std::to_string(b);
    }
    return s;
}

// Base 0 takes decimal, 0x hex and leading-zero octal: 65536 and 0x10000 are equal, 010 is 8. On
// failure `out` keeps its value.
static bool parse_u32(const std::string &text, uint32_t &out)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    // strtoull reports overflow through errno but does not clear it, so a stale value would refuse
    // a good number.
    errno = 0;
    unsigned long long v = strtoull(text.c_str(), &end, 0);
    if (errno || *end != '\0' || v > 0xFFFFFFFFull)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// Empty text gives an empty list, which is what join_blocks writes for no blocks; an empty item
// between commas, as in 3,,7, fails.
static bool parse_blocks(const std::string &text, std::vector<uint32_t> &out)
{
    out.clear();
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        uint32_t b = 0;
        if (!parse_u32(item, b))
            return false;
        out.push_back(b);
    }
    return true;
}

int mtd_emul_write_geometry(const std::string &file, const mtd_emul_geometry &g)
{
    std::ofstream out(mtd_emul_side_file(file), std::ios::trunc);
    out << "type=" << (g.type == MTD_NANDFLASH ? "nand" : "nor") << "\n"
        << "size=" << g.size << "\n"
        << "erasesize=" << g.erasesize << "\n"
        << "writesize=" << g.writesize << "\n"
        << "oobsize=" << g.oobsize << "\n"
        << "bad=" << join_blocks(g.bad) << "\n"
        << "corrupt=" << join_blocks(g.corrupt) << "\n";
    // Closing flushes the buffer, so a full disk shows in the stream state tested next.
    out.close();
    return out ? 0 : -1;
}

int mtd_emul_read_geometry(const std::string &file, mtd_emul_geometry &g)
{
    std::ifstream in(mtd_emul_side_file(file));
    if (!in)
        return -1;
    g = mtd_emul_geometry();
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::string::size_type eq = line.find('=');
        if (eq == std::string::npos)
            return -1;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        bool ok = true;
        if (key == "type") {
            if (value == "nor")
                g.type = MTD_NORFLASH;
            else if (value == "nand")
                g.type = MTD_NANDFLASH;
            else
                ok = false;
        } else if (key == "size") {
            ok = parse_u32(value, g.size);
        } else if (key == "erasesize") {
            ok = parse_u32(value, g.erasesize);
        } else if (key == "writesize") {
            ok = parse_u32(value, g.writesize);
        } else if (key == "oobsize") {
            ok = parse_u32(value, g.oobsize);
        } else if (key == "bad") {
            ok = parse_blocks(value, g.bad);
        } else if (key == "corrupt") {
            ok = parse_blocks(value, g.corrupt);
        }
        if (!ok)
            return -1;
    }
    // The zero test on erasesize must come before the modulo. A missing type stays 0 and fails
    // here, while a missing writesize passes with its default of 1.
    if (g.type == 0 || g.erasesize == 0 || g.writesize == 0 || g.size % g.erasesize != 0)
        return -1;
    return 0;
}

int mtd_emul_create(const std::string &file, const mtd_emul_geometry &g)
{
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    // Written 2 MiB at a time: the page cache then keeps the file in huge
    // pages, and a mapping of it (mtd.cpp) needs one fault per 2 MiB.
    std::vector<unsigned char> erased(static_cast<size_t>(std::min<uint64_t>(g.size, 2u << 20)), 0xFF);
    uint64_t left = g.size;
    bool ok = true;
    while (ok && left > 0) {
        // 5 MiB goes out as 2, 2 and 1 MiB.
        size_t n = left < erased.size() ? static_cast<size_t>(left) : erased.size();
        ok = write(fd, erased.data(), n) == static_cast<ssize_t>(n);
        left -= n;
    }
    // close comes first in the test so that the descriptor is released after a failed write too.
    if (close(fd) != 0 || !ok)
        return -1;
    return mtd_emul_write_geometry(file, g);
}
