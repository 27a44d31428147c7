// The SDK's I2C calls over a device file, or a plain file standing in for the EEPROM.
#include "hi_unf_i2c.h"

#include "sysroot.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// Carries out register transfers as positioned file I/O, with the register address as the offset
// into a file chosen by bus and device address. The descriptor that Init opens only marks the
// interface as ready: Read and Write refuse to run without it, then open the device's own file for
// each transfer. hi_i2c_read_request does not look at that mark and works from its caller's
// descriptor.
static const char *const DRIVER = "/dev/hi_i2c";
static int g_driver = -1;

// The address byte count is only range-checked; it does not alter the offset used.
static bool valid_request(uint32_t reg_addr_count, const void *buf)
{
    return buf && reg_addr_count >= 1 && reg_addr_count <= 4;
}

// Reads or writes `len` bytes at `reg_addr` of the device's file; 0 or -1.
static int device_transfer(uint32_t bus, uint8_t addr, uint32_t reg_addr, void *buf, uint32_t len, bool write)
{
    int fd = open(sysroot_path(hi_i2c_device_file(bus, addr)).c_str(), (write ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The sum is 64 bits wide so it cannot wrap: register 0xffffffff with length 2 would come to 1
    // in 32 bits and pass. The check also keeps a write from growing the file.
    struct stat st;
    // A register past the end of the device does not exist.
    bool ok = fstat(fd, &st) == 0 && uint64_t(reg_addr) + len <= static_cast<uint64_t>(st.st_size);
    ssize_t n = 0;
    if (ok)
        n = write ? pwrite(fd, buf, len, reg_addr) : pread(fd, buf, len, reg_addr);
    close(fd);
    // A short transfer counts as failure, even though some bytes may have moved.
    return ok && n == static_cast<ssize_t>(len) ? 0 : -1;
}

std::string hi_i2c_device_file(uint32_t bus, uint8_t addr)
{
    char name[48];
    snprintf(name, sizeof name, "%s.%u-%02x", DRIVER, bus, addr);
    return name;
}

int HI_UNF_I2C_Init()
{
    // Repeated calls are not counted, so one DeInit undoes them all.
    if (g_driver >= 0)
        return HI_SUCCESS;
    g_driver = open(sysroot_path(DRIVER).c_str(), O_RDWR | O_CLOEXEC);
    return g_driver >= 0 ? HI_SUCCESS : HI_ERR_I2C_OPEN_ERR;
}

int HI_UNF_I2C_DeInit()
{
    if (g_driver >= 0)
        close(g_driver);
    // Without this reset a second DeInit could close an unrelated file that had reused the number.
    g_driver = -1;
    return HI_SUCCESS;
}

int HI_UNF_I2C_Read(uint32_t bus, uint8_t dev_addr, uint32_t reg_addr, uint32_t reg_addr_count, uint8_t *buf,
                    uint32_t len)
{
    if (g_driver < 0)
        return HI_ERR_I2C_NOT_INIT;
    if (!valid_request(reg_addr_count, buf))
        return HI_ERR_I2C_INVALID_PARA;
    return device_transfer(bus, dev_addr, reg_addr, buf, len, false) == 0 ? HI_SUCCESS : HI_ERR_I2C_READ_FAILED;
}

int HI_UNF_I2C_Write(uint32_t bus, uint8_t dev_addr, uint32_t reg_addr, uint32_t reg_addr_count,
                     const uint8_t *buf, uint32_t len)
{
    if (g_driver < 0)
        return HI_ERR_I2C_NOT_INIT;
    if (!valid_request(reg_addr_count, buf))
        return HI_ERR_I2C_INVALID_PARA;
    // Casting away const is sound because the write path only hands the buffer to pwrite.
    return device_transfer(bus, dev_addr, reg_addr, const_cast<uint8_t *>(buf), len, true) == 0
               ? HI_SUCCESS
               : HI_ERR_I2C_WRITE_FAILED;
}

int hi_i2c_read_request(int fd, hi_i2c_data *request)
{
    struct stat st;
    if (!request || !request->data || fstat(fd, &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode))
        return ioctl(fd, HI_I2C_CMD_READ, request) < 0 ? -1 : 0;
    return device_transfer(request->bus, request->dev_addr, request->reg_addr, request->data, request->data_len,
                           false);
}
