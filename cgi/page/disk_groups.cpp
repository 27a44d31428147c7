// The disk groups of the quota and status pages, read from the database.
#include "page/disk_groups.h"

#include "base/text_field.h"
#include "kxdb.h"
#include "page/json_read.h"

#include <cstdint>
#include <cstring>

// Gathers the group rows, disk rows and two parameters, then prints them as parallel arrays. All
// reads come before the first add, so a failed one leaves the object as it was.
bool page_add_disk_groups(json_object *obj)
{
    if (!obj)
        return false;
    group groups[GROUP_ROWS];
    memset(groups, 0, sizeof groups);
    disk disks[DISK_PORTS];
    memset(disks, 0, sizeof disks);
    int count = GROUP_ROWS, max_chan = 0, group_enable = 0;
    if (read_groups(KXDB_PATH, groups, &count) != 0 || read_disks(KXDB_PATH, disks, &count) != 0 ||
        kxdb_param_int("max_cameras", 32, &max_chan) != 0 ||
        kxdb_param_int("group_mode", 0, &group_enable) != 0)
        return false;
    json_object *channels = json_object_new_array();
    for (const group &g : groups)
        json_object_array_add(channels, json_field(g.channels));
    json_object_object_add(obj, "channel", channels);

    json_object *ports = json_object_new_array();
    // The group is sent plus one so that 0 can stand for a port without an enabled row: group 0
    // prints as 1. Widening to 64 bits first keeps the addition from overflowing.
    for (const disk &d : disks)
        json_object_array_add(ports, json_object_new_int64(d.enable == 1 ? static_cast<int64_t>(d.group) + 1 : 0));
    json_object_object_add(obj, "disk", ports);

    cgi_json_add_int(obj, "max_chan", max_chan);
    cgi_json_add_int(obj, "group_enable", group_enable);
    return true;
}
