// What the system pages share: notifications, operation-log entries and
// small JSON readers and writers.
#include "system.h"

#include "cgi_ipc.h"
#include "cgi_oplog.h"
#include "web_utils.h"

// Thin helpers that give the module's daemon requests one shared callback, on_system_ipc_callback,
// and wrap its one-value JSON reads and adds. A notification reports nothing back to its caller,
// while an exchange returns whether g_callback_done ended up nonzero.
void system_notify(int code, const void *payload, int size)
{
    if (cgi_start_ipc(on_system_ipc_callback, code, size, payload, 1) == 0)
        cgi_stop_ipc();
}

bool system_exchange(int code, const void *payload, int size)
{
    cgi_start_ipc(on_system_ipc_callback, code, size, payload, 0);
    cgi_stop_ipc();
    return g_callback_done.load() != 0;
}

void system_log_operation(int sub_type, int parameter, int channel)
{
    op_log_record record;
    cgi_init_log_info(&record);
    record.subType = sub_type;
    record.parameter = parameter;
    record.chanNo = channel;
    cgi_send_log_info(on_system_ipc_callback, &record);
}

int system_body_int(json_object *obj, const char *key)
{
    // Starts at 0, so a read that stores nothing returns the same as a stored 0.
    int v = 0;
    on_cgi_get_int_from_json(obj, key, &v);
    return v;
}

void system_add_int(json_object *obj, const char *key, int value)
{
    json_object_object_add(obj, key, json_object_new_int(value));
}
