// The request for one setting of a camera's own web interface, as every
// module that reads or changes such a setting fills it.
#pragma once

#include "camera_records.h"

// Clears `req` and fills it: the channel `id`, the texts cut to their fields
// (null reads as empty); `value` is empty in a get. A get (`get` true) whose
// pagename is empty carries flag 1; every other request carries 0.
void cgi_fill_ipc_param(camera_http_param_req &req, int id, const char *pagename,
                        const char *httpname, const char *key, const char *value, bool get);
