// The settings page of commissioning (OnAging.cpp): its handlers, the check of
// the camera slot's body, and the reply callback, which handles nothing.
#pragma once

#include <cstdint>

struct json_object;

int on_set_ssh_enable(char *arg);
int on_set_auto_login(char *arg);
int on_set_all_record_mode(char *arg);
int on_set_wizard_enable(char *arg);
int on_set_camera_quick(char *arg);
// 0 when the body of /3304 names a slot 0-63, enable 0 or 1, an address and
// a management port of 0 or more; else -1.
int check_ipc_parms(json_object *obj);
int on_aging_callback(int value, const uint32_t *header, const void *payload);
