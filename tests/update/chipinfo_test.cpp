// The model code: from the environment, restored from the EEPROM, or the
// default; the EEPROM over the I2C substitute.
#include "capture.h"
#include "chipinfo.h"
#include "flash_root.h"
#include "fw_env.h"
#include "hi_unf_i2c.h"

#include <gtest/gtest.h>

namespace {

// Exactly 32 characters, the full length of a code, so it fills the output buffer with no room for
// a terminating zero.
const std::string kCode = "KXN270611H20EB000000S24177399999";
const char *const kEeprom = "/dev/hi_i2c.1-a2";

// Holds a root, the caller's buffer and the result of one kxchip_read. The tests first prepare the
// environment and EEPROM, then call read(), then look at rc, o and code().
struct Chip {
    FlashRoot root;
    char out[CHIPINFO_LEN];
    int rc = 1;
    Output o;

    // Both copies carry the same entries, with copy 0 at the higher counter. The default has no
    // chipinfo, which sends the read on to the EEPROM. The '#' filling makes output bytes that
    // were never written visible.
    explicit Chip(const std::vector<std::string> &env = {"bootdelay=1"})
    {
        root.write_env(0, env_copy(env, 3));
        root.write_env(1, env_copy(env, 2));
        memset(out, '#', sizeof out);
    }
    // Two files are needed: one for the I2C driver and one for the device on it. Without the
    // first, I2C initialisation already fails.
    void eeprom(const std::string &bytes) const
    {
        root.write_file("/dev/hi_i2c", "");
        root.write_file(kEeprom, bytes);
    }
    void read()
    {
        EXPECT_EQ(0, quiet([] { return env_init(); }));
        o = capture([&] { rc = kxchip_read(out); });
    }
    // Takes the full buffer length, zeros included, because a code of 32 characters has no
    // terminator.
    std::string code() const { return std::string(out, sizeof out); }
};

// Fills up with 0xFF like a blank EEPROM. The code must not be longer than size, or the unsigned
// subtraction wraps around.
std::string padded(const std::string &code, size_t size = 256)
{
    return code + std::string(size - code.size(), '\xFF');
}

// The EEPROM holds another valid code here, so the result shows that the environment wins. A short
// value is filled with zeros: ABC is followed by 29 of them to make 32.
TEST(ChipInfo, FromTheEnvironment)
{
    Chip c({"chipinfo=" + kCode});
    c.eeprom(padded("KXN270611H20EB000000S24177300001"));
    c.read();
    EXPECT_EQ(0, c.rc);
    EXPECT_EQ(kCode, c.code());
    EXPECT_EQ("", c.o.out);
    Chip shorter({"chipinfo=ABC"});
    shorter.read();
    EXPECT_EQ(std::string("ABC") + std::string(29, '\0'), shorter.code());
}

TEST(ChipInfo, RestoredFromTheEeprom)
{
    Chip c;
    c.eeprom(padded(kCode));
    c.read();
    EXPECT_EQ(0, c.rc);
    EXPECT_EQ(kCode, c.code());
    EXPECT_EQ("Recover form dm2016.\n", c.o.out);
    // The restored code must be in both copies on flash, not just in the loaded environment, so
    // that later reads find it there.
    for (int copy : {0, 1}) {
        std::vector<std::string> e = env_entries(c.root.read_env(copy));
        EXPECT_NE(e.end(), std::find(e.begin(), e.end(), "chipinfo=" + kCode)) << copy;
    }
}

// Whatever keeps the EEPROM from giving a code, the call still returns 0 and hands out the
// default. The default is not saved, so a later read can still pick up a good EEPROM. In the last
// row the length 32 is passed explicitly, because the literal has 28 characters and then zeros.
TEST(ChipInfo, DefaultCodeWithoutAUsableEeprom)
{
    const std::string none = "(none)";
    struct Case {
        const char *what;
        bool driver;
        std::string code; // the first 32 bytes of the EEPROM, or none
        const char *message;
    } cases[] = {
        {"I2C initialisation fails", false, none, "HI_UNF_I2C_Init failed with 0x80440001!!!\n"},
        {"no EEPROM answers", true, none, "HI_UNF_I2C_Read failed with 0x80440004!!!\n"},
        {"blank EEPROM", true, std::string(32, '\xFF'), ""},
        {"damaged EEPROM", true, "KXN270611H20EB0-0000S24177399999", ""},
        {"code shorter than 32", true, std::string("KXN270611H20EB000000S2417739\0\0\0\0", 32), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Chip chip;
        if (c.driver)
            chip.root.write_file("/dev/hi_i2c", "");
        if (c.code != none)
            chip.root.write_file(kEeprom, padded(c.code));
        const std::string env0 = chip.root.read_env(0), env1 = chip.root.read_env(1);
        chip.read();
        EXPECT_EQ(0, chip.rc);
        EXPECT_EQ(default_chipinfo, chip.code());
        EXPECT_EQ(std::string(c.message) + "There is no Chipinfo in the env. Use default Chipinfo.\n", chip.o.out);
        EXPECT_TRUE(env0 == chip.root.read_env(0) && env1 == chip.root.read_env(1)) << "environment changed";
    }
}

TEST(ChipInfo, EepromCodeHandedOutWhenItCannotBeStored)
{
    Chip c;
    c.eeprom(padded(kCode));
    // No environment could be loaded: nothing can be stored.
    unlink(c.root.path("/dev/mtd1").c_str());
    // The helper read() is not used, because it expects env_init to succeed. A code that cannot be
    // saved is still returned with rc 0, and only the message tells of the failed save.
    EXPECT_NE(0, quiet([] { return env_init(); }));
    c.o = capture([&] { c.rc = kxchip_read(c.out); });
    EXPECT_EQ(0, c.rc);
    EXPECT_EQ("Write Chipinfo error.\n", c.o.out);
    EXPECT_EQ(kCode, c.code());
}

TEST(ChipInfo, WriteAndArguments)
{
    Chip c;
    EXPECT_EQ(0, quiet([] { return env_init(); }));
    EXPECT_EQ(-1, kxchip_write(nullptr));
    ASSERT_EQ(0, kxchip_write(kCode.c_str()));
    EXPECT_STREQ(kCode.c_str(), hs_getenv("chipinfo"));
    int rc = 0;
    Output o = capture([&] { rc = kxchip_read(nullptr); });
    EXPECT_EQ(-1, rc);
    EXPECT_EQ("Chipinfo pointer error!\n", o.out);
}

TEST(ChipInfo, EepromBytesOverTheI2cSubstitute)
{
    FlashRoot root;
    uint8_t buf[4] = {};
    // Nothing has been opened yet, so the driver refuses the read before it looks for the device.
    EXPECT_EQ(HI_ERR_I2C_NOT_INIT, HI_UNF_I2C_Read(1, 0xA2, 0, 1, buf, 4));
    root.write_file("/dev/hi_i2c", "");
    root.write_file(kEeprom, std::string(40, '\xFF'));
    ASSERT_EQ(1, dm2016_open());
    EXPECT_EQ(HI_ERR_I2C_INVALID_PARA, HI_UNF_I2C_Read(1, 0xA2, 0, 0, buf, 4));
    const uint8_t code[] = {'K', 'X', 'N', '2'};
    // Offsets 36 to 39 are the last four bytes of the 40-byte device, so this write just fits.
    EXPECT_EQ(0, dm2016_eeprom_write(1, 36, 4, code));
    EXPECT_EQ(0, dm2016_eeprom_read(1, 36, 4, buf));
    EXPECT_EQ(0, memcmp(code, buf, 4));
    // The device ends at 40: the second byte is the first that fails.
    Output o = capture([&] { EXPECT_EQ(-1, dm2016_eeprom_write(1, 39, 4, code)); });
    EXPECT_EQ("HI_UNF_I2C_Write failed with 0x80440005!!!\n", o.out);
    // Bytes are written one by one and not taken back. The failed call had already put its K at
    // offset 39 over the 2, which turns KXN2 into KXNK.
    EXPECT_EQ(std::string(36, '\xFF') + "KXNK", root.read_file(kEeprom));
    EXPECT_EQ(HI_SUCCESS, dm2016_close(1));
    EXPECT_EQ(HI_ERR_I2C_NOT_INIT, HI_UNF_I2C_Write(1, 0xA2, 0, 1, code, 1));
}

} // namespace
