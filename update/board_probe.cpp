// The board's hardware identifiers: the Ethernet PHY over MDIO and the PoE controller.
#include "board_probe.h"

#include "hi_unf_i2c.h"
#include "sysroot.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Gathers identifiers in three ways: from a memory-mapped register block, from one I2C request and
// from a command's output. The PHY path maps the window, waits for an idle controller, issues a
// read command, waits again, takes the value and unmaps. The mapping lives in two file-level
// variables that the register accessors use unchecked, so phy_regs_map must have succeeded before
// any mdio function is called. The I2C and model probes use none of that state.
static const int PHY_ADDR = 4;
static const int PHY_ID_REG = 2;
static const int READY_POLLS = 999;
static const long READY_POLL_US = 10;
static const int DONE_TRIES = 100;
static const long DONE_TRY_MS = 5;

static int g_mem_fd = -1;
static volatile uint32_t *g_regs = nullptr;

static uint32_t reg_read(uint32_t offset)
{
    // Offsets count bytes but the pointer counts 32-bit words: 0x3C4 becomes word 241.
    return g_regs[offset / 4];
}

static void reg_write(uint32_t offset, uint32_t value)
{
    g_regs[offset / 4] = value;
}

static void sleep_us(long us)
{
    // The scaled time is cut to whole microseconds: 10 us at a scale of 0.25 sleeps 2.
    std::this_thread::sleep_for(
        std::chrono::microseconds(static_cast<long long>(static_cast<double>(us) * sysroot_time_scale())));
}

static const char *const BOARD_MODEL = "ZOR6943";
static const size_t MODEL_LINE_MAX = 63;

int phy_regs_map()
{
    g_mem_fd = open(sysroot_path("/dev/mem").c_str(), O_RDWR | O_SYNC | O_CLOEXEC);
    if (g_mem_fd < 0) {
        printf("Fail to open /dev/mem fd=%08x\n", static_cast<unsigned>(g_mem_fd));
        return -1;
    }
    struct stat st;
    off_t offset = PHY_REGS_BASE;
    bool ok = fstat(g_mem_fd, &st) == 0;
    if (ok && S_ISREG(st.st_mode)) {
        // A file standing for the window: mapping past its end would fault.
        offset = 0;
        ok = st.st_size >= static_cast<off_t>(PHY_REGS_SIZE);
    }
    // A failed fstat or a file that is too short skips mmap and takes the same failure path, so
    // the descriptor is closed in one place.
    void *p = ok ? mmap(nullptr, PHY_REGS_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, g_mem_fd, offset) : MAP_FAILED;
    if (p == MAP_FAILED) {
        printf("mmap phyaddr %#x failed ! \n", PHY_REGS_BASE);
        close(g_mem_fd);
        g_mem_fd = -1;
        return -1;
    }
    g_regs = static_cast<volatile uint32_t *>(p);
    return 0;
}

void phy_regs_unmap()
{
    // Each resource is released only if held and then reset, so a second call does nothing.
    if (g_regs)
        munmap(const_cast<uint32_t *>(g_regs), PHY_REGS_SIZE);
    g_regs = nullptr;
    if (g_mem_fd >= 0)
        close(g_mem_fd);
    g_mem_fd = -1;
}

int mdio_wait_ready()
{
    for (int i = 0; i < READY_POLLS; ++i) {
        if (!(reg_read(MDIO_CMD_REG) & MDIO_BUSY))
            return 0;
        sleep_us(READY_POLL_US);
    }
    return -1;
}

void mdio_issue_read(int phy, int reg)
{
    reg_write(MDIO_CMD_REG, 0);
    // The command word carries the MDIO_BUSY bit, so the next mdio_wait_ready waits for this read
    // to end. PHY 4, register 2 gives 0x120402.
    reg_write(MDIO_CMD_REG, MDIO_READ_CMD | ((static_cast<uint32_t>(phy) << 8 | static_cast<uint32_t>(reg)) & 0xFFFF));
}

int mdio_read_reg(int phy, int reg)
{
    if (mdio_wait_ready() != 0)
        return -1;
    mdio_issue_read(phy, reg);
    bool done = false;
    // Each try is itself a full round of 999 polls, and the 5 ms pause comes only after a round
    // that stayed busy.
    for (int i = 0; i < DONE_TRIES && !done; ++i) {
        done = mdio_wait_ready() == 0;
        if (!done)
            sysroot_sleep_ms(DONE_TRY_MS);
    }
    if (!done || (reg_read(MDIO_STATUS_REG) & 1))
        return 0;
    // The value sits in the upper half of the word: 0x12340000 yields 0x1234.
    return static_cast<int>(reg_read(MDIO_DATA_REG) >> 16);
}

int read_phy_id()
{
    if (phy_regs_map() != 0)
        return -1;
    int id = mdio_read_reg(PHY_ADDR, PHY_ID_REG);
    phy_regs_unmap();
    return id;
}

int get_poe_id()
{
    int fd = open(sysroot_path("/dev/hi_i2c").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        printf("open file fail\n");
        return 0;
    }
    uint8_t value = 0;
    hi_i2c_data request = {2, 0x40, 0x43, 1, &value, 1};
    // A failed request counts as 0, the same result as a device byte of 0; callers cannot tell
    // them apart.
    if (hi_i2c_read_request(fd, &request) != 0)
        value = 0;
    close(fd);
    return value;
}

bool board_model_matches()
{
    std::string out;
    if (sysroot_run({"kxchip_update"}, &out) < 0)
        return false;
    std::string line = out.substr(0, out.find('\n'));
    if (line.empty())
        return false;
    // Only the first 63 characters count, so the seven-character model must start at index 56 or
    // earlier.
    return line.substr(0, MODEL_LINE_MAX).find(BOARD_MODEL) != std::string::npos;
}
