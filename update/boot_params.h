// Boot parameters: the A/B switch of kernel and root file system, the boot
// state, the memory size of the kernel arguments and the simple setters.
#pragma once

// Kernel arguments used when bootargs has no root-file-system choice.
extern const char *const default_bootargs;

// id 1 or 2 selects that kernel and root file system, 0 swaps them; both
// are saved in one environment save. A kernel or root file system chosen so
// whose record is there with size 0 (a write of it failed), or whose
// partition holds no image (nand_image_erased: erased, or unreadable), is
// refused. 0 or -1.
int set_env_boot(int id);
// Switches (set_env_boot), waits 3 s and reboots, only after a good save.
// The result of the reboot command, or -1.
int set_switch_filesys(int id);
// Replaces the number after "mem=" in bootargs: 148, 256, or 128 for any
// other mb. 0 or -1.
int set_cmdline_memory(int mb);
// state != 0 turns a "None" boot state into "Done", state 0 the reverse.
int set_boot_state(int state);

// The setters save one variable each. The boot loader expands these inside
// the commands it runs, so a value with a control byte is refused, and the
// address setters (dotted quad) and the MAC setters (six hexadecimal pairs
// joined by colons) take nothing else, or the empty text. 0 or -1.
int set_ptb_cmdline(const char *text);
int set_ptb_sn(const char *text);
int set_ptb_bootdelay(int n);
int set_ptb_pri_file(const char *text);
int set_ptb_tftpd_ip(const char *text);
int set_ptb_eth_mac(const char *text);
int set_ptb_eth_ip(const char *text);
int set_ptb_eth_netmask(const char *text);
int set_ptb_eth_gateway(const char *text);
int set_ptb_wifi_mac(const char *text);
int set_ptb_wifi_ip(const char *text);
int set_ptb_wifi_netmask(const char *text);
int set_ptb_wifi_gateway(const char *text);
int set_ptb_uboot_version(const char *text);
// The boot loader takes no such settings: these do nothing.
int set_ptb_autoboot(int n);
int set_ptb_autodownload(int n);
int set_ptb_pri_addr(unsigned long addr);
