// The system module: handlers and reply printers of its pages.
#pragma once

#include <cstdint>

// The module's reply dispatcher; every daemon request of the module names it.
int on_system_ipc_callback(int value, const uint32_t *header, const void *payload);

// Pages of the module table itself.
int on_upload_ignored(char *arg);
int on_download_stub(char *arg);
