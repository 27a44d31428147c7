// The SDK's I2C interface (HI_UNF_I2C_*), standing in for the maker's
// library, which the recorder links in its place. Here every device on every
// bus is a file: device `addr` on bus `bus` is the rooted file
// "/dev/hi_i2c.<bus>-<addr>" (addr as two lower-case hex digits, e.g.
// "/dev/hi_i2c.1-a2"), whose bytes are the device's registers (byte n =
// register n). The driver device itself is the rooted "/dev/hi_i2c":
// HI_UNF_I2C_Init fails when it cannot be opened.
//
// hi_i2c_read_request is the driver's own read request, for programs that
// talk to the driver directly: the ioctl on the recorder, the same device
// files in tests.
#pragma once

#include <cstdint>
#include <string>

constexpr int HI_SUCCESS = 0;
// Error codes of this substitute.
constexpr int HI_ERR_I2C_OPEN_ERR = static_cast<int>(0x80440001u);
constexpr int HI_ERR_I2C_NOT_INIT = static_cast<int>(0x80440002u);
constexpr int HI_ERR_I2C_INVALID_PARA = static_cast<int>(0x80440003u);
constexpr int HI_ERR_I2C_READ_FAILED = static_cast<int>(0x80440004u);
constexpr int HI_ERR_I2C_WRITE_FAILED = static_cast<int>(0x80440005u);

int HI_UNF_I2C_Init();
int HI_UNF_I2C_DeInit();
// Reads `len` bytes from register `reg_addr` on; `reg_addr_count` is the
// number of address bytes (1 to 4).
int HI_UNF_I2C_Read(uint32_t bus, uint8_t dev_addr, uint32_t reg_addr, uint32_t reg_addr_count, uint8_t *buf,
                    uint32_t len);
int HI_UNF_I2C_Write(uint32_t bus, uint8_t dev_addr, uint32_t reg_addr, uint32_t reg_addr_count,
                     const uint8_t *buf, uint32_t len);

// The read request of the driver "/dev/hi_i2c", for callers that talk to
// the driver directly.
constexpr unsigned long HI_I2C_CMD_READ = 0x40045301;
struct hi_i2c_data {
    uint32_t bus;
    uint8_t dev_addr;
    uint32_t reg_addr;
    uint32_t reg_addr_len;
    uint8_t *data;
    uint32_t data_len;
};
// Issues the read request on the open driver `fd`: the ioctl on the device;
// when `fd` is a regular file (tests), a read of the addressed device's file.
// 0 or -1.
int hi_i2c_read_request(int fd, hi_i2c_data *request);

// The device path of the file standing for device `addr` on bus `bus`.
std::string hi_i2c_device_file(uint32_t bus, uint8_t addr);
