// The update tool's test root: emulated flash partitions and a rooted /proc/mtd.
#include "flash_root.h"

#include "fw_env.h"

#include <mtd/mtd-user.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

// The position in this table is the mtd number, which layout_index and the /proc/mtd text rely on.
// The env entry must stay at index 1, since write_env and read_env open /dev/mtd1 directly; its
// two 64 KiB blocks hold one copy each.
const PartitionSpec kLayout[11] = {
    {"uboot", false, 4}, {"env", false, 2}, {"baseparam", true, 4}, {"logo", true, 4},
    {"ker1", true, 16},  {"ker2", true, 16}, {"fs1", true, 16},      {"fs2", true, 16},
    {"cfg", true, 2},    {"oem", true, 2},   {"rsd", true, 2},
};

// A write size of 1 lets any byte be programmed by itself. Two blocks give a size of 0x20000.
mtd_emul_geometry nor_geometry(uint32_t blocks)
{
    mtd_emul_geometry g;
    g.type = MTD_NORFLASH;
    g.erasesize = kNorBlock;
    g.size = blocks * kNorBlock;
    g.writesize = 1;
    return g;
}

// Sizes count 16 KiB blocks of eight pages: 16 blocks make 0x40000 bytes.
mtd_emul_geometry nand_geometry(uint32_t blocks)
{
    mtd_emul_geometry g;
    g.type = MTD_NANDFLASH;
    g.erasesize = kNandBlock;
    g.size = blocks * kNandBlock;
    g.writesize = kNandPage;
    g.oobsize = 64;
    return g;
}

// Throws on an unknown name, so a misspelt partition stops the test instead of becoming a wrong
// device path.
static int layout_index(const std::string &name)
{
    for (int i = 0; i < 11; ++i) {
        if (name == kLayout[i].name)
            return i;
    }
    throw std::runtime_error("no partition " + name);
}

// The root is entered before anything else, because the files and devices made here are placed
// below it.
FlashRoot::FlashRoot()
{
    enter("0.001");
    // A fault left set by a test that stopped early must not hit the setup of the next one.
    unsetenv("NVR_MTD_FAULT");
    install_tool(FAKE_ERASE_TOOL, "flash_eraseall");
    add_fake("sync");
    add_fake("reboot");
    write_file("/proc/sys/vm/drop_caches", "");
    for (int i = 0; i < 11; ++i) {
        mtd_emul_geometry g = kLayout[i].nand ? nand_geometry(kLayout[i].blocks) : nor_geometry(kLayout[i].blocks);
        if (mtd_emul_create(path("/dev/mtd" + std::to_string(i)), g) != 0)
            throw std::runtime_error("cannot create partition");
    }
    // Comes last, as it reads the geometry back from the partitions just created.
    write_proc_mtd();
}

void FlashRoot::install_tool(const std::string &program, const std::string &as) const
{
    const std::string dst = path("/bin/" + as);
    std::ifstream in(program, std::ios::binary);
    if (!in)
        throw std::runtime_error("no program " + program);
    std::ofstream out(dst, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    out.close();
    // A file written through a stream gets no execute permission, so it is added here.
    chmod(dst.c_str(), 0755);
}

// The loaded environment outlives a root, so it is dropped here; otherwise the next test would
// begin with the variables of this one.
FlashRoot::~FlashRoot()
{
    env_deinit();
    unsetenv("NVR_MTD_FAULT");
    unsetenv("NVR_TIME_SCALE");
    unsetenv("NVR_ROOT");
}

std::string FlashRoot::dev(const std::string &name)
{
    return "/dev/mtd" + std::to_string(layout_index(name));
}

void FlashRoot::set_partition(int index, const mtd_emul_geometry &geom) const
{
    if (mtd_emul_create(path("/dev/mtd" + std::to_string(index)), geom) != 0)
        throw std::runtime_error("cannot create partition");
    write_proc_mtd();
}

mtd_emul_geometry FlashRoot::geometry(const std::string &name) const
{
    mtd_emul_geometry g;
    if (mtd_emul_read_geometry(path(dev(name)), g) != 0)
        throw std::runtime_error("no geometry for " + name);
    return g;
}

// Sizes are read from the devices and names from kLayout, so a replaced partition keeps its name.
// The env line reads: mtd1: 00020000 00010000 "env".
void FlashRoot::write_proc_mtd() const
{
    std::string text = "dev:    size   erasesize  name\n";
    for (int i = 0; i < 11; ++i) {
        mtd_emul_geometry g;
        mtd_emul_read_geometry(path("/dev/mtd" + std::to_string(i)), g);
        char line[128];
        snprintf(line, sizeof line, "mtd%d: %08x %08x \"%s\"\n", i, g.size, g.erasesize, kLayout[i].name);
        text += line;
    }
    write_file("/proc/mtd", text);
}

std::string FlashRoot::flash(const std::string &name) const
{
    return read_file(dev(name));
}

void FlashRoot::write_flash(const std::string &name, uint32_t offset, const std::string &bytes) const
{
    // Opening for both input and output keeps the existing bytes; output alone would empty the
    // file. The bytes go straight into it, with no erase first.
    std::fstream f(path(dev(name)), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> FlashRoot::tool_log(const std::string &tool) const
{
    std::vector<std::string> lines;
    std::stringstream ss(read_file("/tmp/" + tool + ".log"));
    std::string line;
    while (std::getline(ss, line))
        lines.push_back(line);
    return lines;
}

void FlashRoot::write_env(int copy, const std::string &bytes) const
{
    std::fstream f(path("/dev/mtd1"), std::ios::in | std::ios::out | std::ios::binary);
    // Copies lie 64 KiB apart whatever erase size the partition has.
    f.seekp(copy * 0x10000);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string FlashRoot::read_env(int copy) const
{
    return read_file("/dev/mtd1").substr(static_cast<size_t>(copy) * 0x10000, 0x10000);
}

uint32_t zcrc(const std::string &bytes)
{
    return static_cast<uint32_t>(
        ::crc32(0UL, reinterpret_cast<const Bytef *>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string crc_keeping_change(const std::string &payload, size_t flip, size_t fix)
{
    // Over equal lengths the CRC is affine: crc(m ^ d) = crc(m) ^ f(d) with f
    // linear. Find the 32 bits at `fix` whose f cancels that of the flip, by
    // elimination over GF(2).
    const std::string zeros(payload.size(), '\0');
    // The CRC of zeros is not 0, so it is XORed out to leave the linear part f.
    const uint32_t base = zcrc(zeros);
    auto f = [&](size_t at, unsigned char bits) {
        std::string d = zeros;
        d[at] = static_cast<char>(bits);
        return zcrc(d) ^ base;
    };
    std::vector<std::pair<uint32_t, uint32_t>> rows; // f of one bit, the bit
    // Bit b of the answer stands for bit b % 8 of byte fix + b / 8: b = 9 is bit 1 of byte fix +
    // 1.
    for (unsigned b = 0; b < 32; ++b)
        rows.push_back({f(fix + b / 8, static_cast<unsigned char>(1u << (b % 8))), 1u << b});
    // flip must lie outside the four bytes at fix. Inside them, the solution would simply undo the
    // flip and return the payload unchanged.
    uint32_t want = f(flip, 0xFF), bits = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Sorting puts the row with the highest leading bit at r. Clearing that bit from the rows
        // after it gives each remaining row a lower leading bit.
        std::sort(rows.begin() + static_cast<long>(r), rows.end(), std::greater<>());
        // A zero row has no leading bit, and __builtin_clz is undefined for 0.
        const uint32_t top = rows[r].first ? 1u << (31 - __builtin_clz(rows[r].first)) : 0;
        for (size_t o = r + 1; top && o < rows.size(); ++o) {
            if (rows[o].first & top) {
                rows[o].first ^= rows[r].first;
                rows[o].second ^= rows[r].second;
            }
        }
        // Later rows lack this bit, so once cleared it stays cleared. With rows 101 and 011, a
        // want of 110 becomes 011, then 0, and both rows are used.
        if (top && (want & top)) {
            want ^= rows[r].first;
            bits ^= rows[r].second;
        }
    }
    if (want != 0)
        throw std::runtime_error("no CRC-keeping change");
    std::string out = payload;
    out[flip] = static_cast<char>(out[flip] ^ 0xFF);
    for (size_t k = 0; k < 4; ++k)
        out[fix + k] = static_cast<char>(out[fix + k] ^ static_cast<char>(bits >> (8 * k)));
    return out;
}

// Low byte first: 0x12345678 is stored as 78 56 34 12.
static void put_u32(std::string &buf, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        buf[at + i] = static_cast<char>(v >> (8 * i));
}

static uint32_t get_u32(const std::string &buf, size_t at)
{
    uint32_t v = 0;
    // Without the unsigned char cast, a byte such as 0x80 could be sign-extended and set all the
    // higher bits.
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(static_cast<unsigned char>(buf[at + i])) << (8 * i);
    return v;
}

std::string env_copy(const std::vector<std::string> &entries, unsigned counter, bool good_crc)
{
    std::string copy(0x10000, '\0');
    size_t at = 4;
    for (const std::string &e : entries) {
        copy.replace(at, e.size(), e);
        // The buffer starts as zeros, so skipping one byte leaves the NUL after the entry, and the
        // closing NUL needs no code. Entries and NULs must fit before byte 65535.
        at += e.size() + 1;
    }
    // Set before the CRC is taken, because the CRC covers this byte too. Only the low 8 bits are
    // kept, so 256 would be stored as 0.
    copy[0xFFFF] = static_cast<char>(counter);
    uint32_t crc = zcrc(copy.substr(4));
    // One flipped bit is enough to make the stored CRC differ from the real one.
    put_u32(copy, 0, good_crc ? crc : crc ^ 1);
    return copy;
}

std::vector<std::string> env_entries(const std::string &copy)
{
    std::vector<std::string> out;
    size_t at = 4;
    while (at < 0xFFFF && copy[at]) {
        size_t end = copy.find('\0', at);
        out.push_back(copy.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

unsigned env_counter(const std::string &copy)
{
    // The cast keeps 255 from being read as -1 where char is signed.
    return static_cast<unsigned char>(copy[0xFFFF]);
}

bool env_crc_ok(const std::string &copy)
{
    return copy.size() == 0x10000 && get_u32(copy, 0) == zcrc(copy.substr(4));
}

ImageBuilder &ImageBuilder::slot(int index, const SlotSpec &spec)
{
    slots_[index] = spec;
    used_[index] = true;
    return *this;
}

// 1 and 2048 both give 2048, and 2049 gives 4096.
static uint32_t align2048(uint64_t n)
{
    return static_cast<uint32_t>((n + 2047) / 2048 * 2048);
}

// Depends on the slots before index, so add those first. Absent slots take no room. Payloads of
// 100 and 3000 bytes in slots 0 and 1 start at 2048 and 4096, and slot 2 follows at 8192.
uint32_t ImageBuilder::offset(int index) const
{
    uint64_t at = 2048;
    for (int i = 0; i < index; ++i) {
        if (used_[i] && slots_[i].present)
            at = align2048(at + slots_[i].payload.size());
    }
    return static_cast<uint32_t>(at);
}

std::string ImageBuilder::build() const
{
    std::string img(2048, '\0');
    for (int i = 0; i < 8; ++i) {
        if (!used_[i])
            continue;
        const SlotSpec &s = slots_[i];
        size_t e = 80 * static_cast<size_t>(i);
        if (s.present) {
            uint32_t at = offset(i);
            // Fills the gap up to the boundary with zeros. The offset is never below the current
            // end, so nothing is cut off.
            img.resize(at, '\0');
            img += s.payload;
            put_u32(img, e + 0, at);
            put_u32(img, e + 4, static_cast<uint32_t>(s.payload.size()));
            put_u32(img, e + 76, zcrc(s.payload) + static_cast<uint32_t>(s.crc_delta));
        }
        // Written for absent slots as well, whose offset, size and CRC stay 0.
        put_u32(img, e + 8, s.version);
        put_u32(img, e + 16, s.flag);
        put_u32(img, e + 20, s.date);
        // The name is cut to 52 bytes so that it ends before the CRC at byte 76 of the entry. A
        // name of full length has no NUL.
        img.replace(e + 24, std::min<size_t>(s.name.size(), 52), s.name.substr(0, 52));
    }
    img.replace(672, 12, "9.0.19-r9-c1");
    return img;
}

std::string pattern(size_t n, unsigned seed)
{
    std::string s(n, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the low bits of such a generator repeat after very few
        // steps.
        s[i] = static_cast<char>(x >> 16);
    }
    return s;
}
