// The request for one setting of a camera's own web interface.
#include "page/ipc_param.h"

#include "base/text_field.h"

#include <cstring>

void cgi_fill_ipc_param(camera_http_param_req &req, int id, const char *pagename,
                        const char *httpname, const char *key, const char *value, bool get)
{
    memset(&req, 0, sizeof req);
    req.id = id;
    copy_field(req.pagename, pagename);
    copy_field(req.httpname, httpname);
    copy_field(req.key, key);
    copy_field(req.value, get ? "" : value);
    req.flag = get && req.pagename[0] == '\0' ? 1 : 0;
}
