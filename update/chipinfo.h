// The recorder's 32-character model code: kept in the boot-environment
// variable "chipinfo", with a backup in the first 32 bytes of the DM2016
// EEPROM on I2C bus 1.
#pragma once

#include <cstdint>

constexpr int CHIPINFO_LEN = 32;
extern const char *const default_chipinfo;

// Fills the 32-byte field `out` (no NUL when all 32 characters are used):
// from the environment, else restored from the EEPROM, else the default
// code. 0; -1 when out is missing.
int kxchip_read(char *out);
// Saves "chipinfo" = code and reads it back. 0, or -1 when code is missing,
// the save fails or the stored value differs.
int kxchip_write(const char *code);

// The EEPROM: 1 (the handle), or -1.
int dm2016_open();
int dm2016_close(int handle);
// 0 or -1.
int dm2016_eeprom_read(int handle, uint32_t addr, uint32_t len, uint8_t *buf);
// One byte per request, 12 ms apart. 0 or -1.
int dm2016_eeprom_write(int handle, uint32_t addr, uint32_t len, const uint8_t *buf);
