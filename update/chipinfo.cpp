// The recorder's model code in the boot environment and the EEPROM.
#include "chipinfo.h"

#include "fw_env.h"
#include "hi_unf_i2c.h"
#include "sysroot.h"

#include <cctype>
#include <cstdio>
#include <cstring>

const char *const default_chipinfo = "KXN270611H20EB000000S24177300020";

static const char *const CHIPINFO_VAR = "chipinfo";
static const uint32_t EEPROM_BUS = 1;
static const uint8_t EEPROM_ADDR = 0xA2;
static const uint32_t EEPROM_ADDR_BYTES = 1;
static const long EEPROM_WRITE_PAUSE_MS = 12;

// Copies at most 32 characters into the field, NUL-filled after a shorter code.
static void hand_out(char *out, const char *code)
{
    size_t n = strnlen(code, CHIPINFO_LEN);
    memcpy(out, code, n);
    memset(out + n, 0, CHIPINFO_LEN - n);
}

// A blank (0xFF) or damaged EEPROM holds no code worth keeping.
static bool valid_code(const char *code)
{
    for (int i = 0; i < CHIPINFO_LEN; ++i) {
        if (!isalnum(static_cast<unsigned char>(code[i])))
            return false;
    }
    return code[CHIPINFO_LEN] == '\0';
}

// The code of the EEPROM (33 bytes with the NUL), or false.
static bool read_eeprom_code(char (&code)[CHIPINFO_LEN + 1])
{
    memset(code, 0, sizeof code);
    int handle = dm2016_open();
    if (handle < 0)
        return false;
    int rc = dm2016_eeprom_read(handle, 0, CHIPINFO_LEN, reinterpret_cast<uint8_t *>(code));
    dm2016_close(handle);
    return rc == 0;
}

int kxchip_read(char *out)
{
    if (!out) {
        printf("Chipinfo pointer error!\n");
        return -1;
    }
    if (const char *stored = hs_getenv(CHIPINFO_VAR)) {
        hand_out(out, stored);
        return 0;
    }
    char code[CHIPINFO_LEN + 1];
    if (!read_eeprom_code(code) || !valid_code(code)) {
        hand_out(out, default_chipinfo);
        printf("There is no Chipinfo in the env. Use default Chipinfo.\n");
        return 0;
    }
    if (kxchip_write(code) != 0) {
        // The EEPROM's code is still the board's own.
        printf("Write Chipinfo error.\n");
        hand_out(out, code);
        return 0;
    }
    printf("Recover form dm2016.\n");
    hand_out(out, code);
    return 0;
}

int kxchip_write(const char *code)
{
    if (!code || hs_setenv(CHIPINFO_VAR, code) != 0)
        return -1;
    const char *stored = hs_getenv(CHIPINFO_VAR);
    return stored && strcmp(stored, code) == 0 ? 0 : -1;
}

int dm2016_open()
{
    int rc = HI_UNF_I2C_Init();
    if (rc != HI_SUCCESS) {
        printf("HI_UNF_I2C_Init failed with %#x!!!\n", static_cast<unsigned>(rc));
        return -1;
    }
    return 1;
}

int dm2016_close(int)
{
    return HI_UNF_I2C_DeInit();
}

int dm2016_eeprom_read(int, uint32_t addr, uint32_t len, uint8_t *buf)
{
    int rc = HI_UNF_I2C_Read(EEPROM_BUS, EEPROM_ADDR, addr, EEPROM_ADDR_BYTES, buf, len);
    if (rc != HI_SUCCESS) {
        printf("HI_UNF_I2C_Read failed with %#x!!!\n", static_cast<unsigned>(rc));
        return -1;
    }
    return 0;
}

int dm2016_eeprom_write(int, uint32_t addr, uint32_t len, const uint8_t *buf)
{
    for (uint32_t i = 0; i < len; ++i) {
        int rc = HI_UNF_I2C_Write(EEPROM_BUS, EEPROM_ADDR, addr + i, EEPROM_ADDR_BYTES, buf + i, 1);
        if (rc != HI_SUCCESS) {
            printf("HI_UNF_I2C_Write failed with %#x!!!\n", static_cast<unsigned>(rc));
            return -1;
        }
        // The EEPROM needs this long to store a byte.
        sysroot_sleep_ms(EEPROM_WRITE_PAUSE_MS);
    }
    return 0;
}
