// The disk groups as the quota page and the status page show them, from the
// stored `group` and `disk` rows and two named parameters.
#pragma once

#include <json-c/json.h>

// Adds four members to the object `obj`, in this order:
//   "channel":      16 texts, the channels of groups 0 to 15 (one '0' or '1'
//                   per channel, at most 64 characters; "" for a group
//                   without a stored row);
//   "disk":         36 numbers, one per disk port from port 1 (position i is
//                   port i + 1): the port's group + 1 when its row is enabled,
//                   else 0 (also for a port without a row);
//   "max_chan":     the named parameter "max_cameras" (32 when absent);
//   "group_enable": the named parameter "group_mode" (0 when absent).
// True; false, adding nothing, when the database cannot be read or `obj` is
// null.
bool page_add_disk_groups(json_object *obj);
