// Hardware identifiers that the compatibility rules look at: the Ethernet
// PHY identifier (MDIO over the mapped register block), the PoE controller
// identifier (I2C) and the board model named by the chip tool.
#pragma once

#include <cstdint>

// Register block of the MDIO controller, mapped through "/dev/mem". When the
// rooted "/dev/mem" is a regular file (tests) it stands for the register
// window itself and is mapped from its start.
constexpr uint32_t PHY_REGS_BASE = 0xF9841000;
constexpr uint32_t PHY_REGS_SIZE = 1024;
constexpr uint32_t MDIO_CMD_REG = 0x3C0;
constexpr uint32_t MDIO_DATA_REG = 0x3C4;
constexpr uint32_t MDIO_STATUS_REG = 0x3D0;
constexpr uint32_t MDIO_BUSY = 0x100000;
constexpr uint32_t MDIO_READ_CMD = 0x120000;

// 0 or -1.
int phy_regs_map();
void phy_regs_unmap();
// 0 when the controller is not busy (at most 999 polls 10 us apart), else -1.
int mdio_wait_ready();
void mdio_issue_read(int phy, int reg);
// The 16-bit register value; 0 when the read timed out or reported an
// error; -1 when the bus never became ready.
int mdio_read_reg(int phy, int reg);
// Register 2 of the PHY at address 4: as mdio_read_reg, -1 also when the
// registers cannot be mapped.
int read_phy_id();

// The byte in register 0x43 of I2C device 0x40 on bus 2, or 0.
int get_poe_id();

// Whether the first line of the chip tool's output names the model "ZOR6943".
bool board_model_matches();
