// Hardware probes: the MDIO read on a file standing for the register window
// (with a thread playing the controller), the PoE identifier over the I2C
// driver, the board model from the chip tool.
#include "board_probe.h"
#include "capture.h"
#include "flash_root.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

// The MDIO controller behind the register window file: it answers a read
// command by putting the register value in the upper half of the data
// register and clearing the busy bit.
class MdioController {
public:
    MdioController(const std::string &file, uint32_t value, uint32_t status)
    {
        int fd = open(file.c_str(), O_RDWR);
        regs_ = static_cast<volatile uint32_t *>(mmap(nullptr, PHY_REGS_SIZE, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        close(fd);
        if (regs_ == MAP_FAILED)
            throw std::runtime_error("cannot map " + file);
        thread_ = std::thread([this, value, status] {
            while (!stop_) {
                uint32_t cmd = regs_[MDIO_CMD_REG / 4];
                if ((cmd & MDIO_BUSY) && (cmd & 0xFFFF0000) == MDIO_READ_CMD) {
                    command_ = cmd;
                    regs_[MDIO_DATA_REG / 4] = value << 16 | 0x1234;
                    regs_[MDIO_STATUS_REG / 4] = status;
                    regs_[MDIO_CMD_REG / 4] = cmd & ~MDIO_BUSY;
                }
                std::this_thread::yield();
            }
        });
    }
    ~MdioController()
    {
        stop_ = true;
        thread_.join();
        munmap(const_cast<uint32_t *>(regs_), PHY_REGS_SIZE);
    }
    uint32_t command() const { return command_; }

private:
    volatile uint32_t *regs_;
    std::atomic<bool> stop_{false};
    std::atomic<uint32_t> command_{0};
    std::thread thread_;
};

std::string window(uint32_t cmd)
{
    std::string w(PHY_REGS_SIZE, '\0');
    for (int i = 0; i < 4; ++i)
        w[MDIO_CMD_REG + i] = static_cast<char>(cmd >> (8 * i));
    return w;
}

TEST(BoardProbe, PhyIdentifierThroughTheController)
{
    for (uint32_t status : {0u, 1u}) {
        FlashRoot root;
        root.enter("1"); // real poll intervals: the controller thread must keep up
        root.write_file("/dev/mem", window(0));
        int id = -2;
        uint32_t command = 0;
        {
            MdioController ctl(root.path("/dev/mem"), 0x4D, status);
            id = quiet([] { return read_phy_id(); });
            command = ctl.command();
        }
        EXPECT_EQ(0x120402u, command);
        EXPECT_EQ(status ? 0 : 0x4D, id);
    }
}

TEST(BoardProbe, PhyIdentifierFailures)
{
    FlashRoot root;
    Output o = capture([&] { EXPECT_EQ(-1, read_phy_id()); });
    EXPECT_EQ("Fail to open /dev/mem fd=ffffffff\n", o.out);
    root.write_file("/dev/mem", std::string(PHY_REGS_SIZE - 4, '\0'));
    o = capture([&] { EXPECT_EQ(-1, read_phy_id()); });
    EXPECT_EQ("mmap phyaddr 0xf9841000 failed ! \n", o.out);
    // Busy before the command: the bus never became ready.
    root.write_file("/dev/mem", window(MDIO_BUSY));
    EXPECT_EQ(-1, quiet([] { return read_phy_id(); }));
    // Idle, but nothing answers the command: timed out.
    root.write_file("/dev/mem", window(0));
    EXPECT_EQ(0, quiet([] { return read_phy_id(); }));
    std::string after = root.read_file("/dev/mem");
    EXPECT_EQ(window(0x120402), after);
}

TEST(BoardProbe, PoeIdentifier)
{
    struct Case {
        const char *what;
        bool driver;
        int device_size; // -1: no device file
        int expected;
    } cases[] = {
        {"identifier e3", true, 0x44, 0xE3}, {"register beyond the device", true, 0x43, 0},
        {"no such device", true, -1, 0},     {"no driver", false, 0x44, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FlashRoot root;
        if (c.driver)
            root.write_file("/dev/hi_i2c", "");
        if (c.device_size >= 0) {
            std::string regs(static_cast<size_t>(c.device_size), '\0');
            if (c.device_size > 0x43)
                regs[0x43] = '\xE3';
            root.write_file("/dev/hi_i2c.2-40", regs);
        }
        int id = -1;
        Output o = capture([&] { id = get_poe_id(); });
        EXPECT_EQ(c.expected, id);
        EXPECT_EQ(c.driver ? "" : "open file fail\n", o.out);
    }
}

TEST(BoardProbe, BoardModelFromTheFirstLineOfTheChipTool)
{
    const std::string long_prefix = "Read old:" + std::string(54, 'A'); // 63 characters
    struct Case {
        const char *what;
        const char *output; // nullptr: the tool prints "Read old:" and its code
        const char *code;
        bool matches;
    } cases[] = {
        {"model in the code", nullptr, "KXNZOR6943H20EB000000S2417730002", true},
        {"other model", nullptr, "KXN270611H20EB000000S24177300020", false},
        {"model on the second line", "Read old:KXN270611H20EB000000S24177300020\nZOR6943\n", nullptr, false},
        {"no output", "", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FlashRoot root;
        root.add_fake("kxchip_update");
        if (c.output)
            root.write_file("/tmp/kxchip_output", c.output);
        if (c.code)
            root.write_file("/tmp/kxchip_code", c.code);
        EXPECT_EQ(c.matches, board_model_matches());
        EXPECT_EQ(std::vector<std::string>{"kxchip_update "}, root.tool_log("kxchip_update"));
    }
    FlashRoot root;
    EXPECT_FALSE(board_model_matches()); // no tool
    root.add_fake("kxchip_update");
    root.write_file("/tmp/kxchip_output", long_prefix + "ZOR6943\n");
    EXPECT_FALSE(board_model_matches());
    root.write_file("/tmp/kxchip_output", long_prefix.substr(0, 56) + "ZOR6943\n");
    EXPECT_TRUE(board_model_matches());
}

} // namespace
