// The check every request passes before its body is read: the session, the
// account behind it as stored now, the right the request's row names, and
// for every row with a session the site the request comes from.
#pragma once

#include "access/dispatchreq.h"
#include "kxdb.h"

// The check `main` applies: true when the request of PATH_INFO may be
// served. A refused request gets no output and leaves a line in the debug
// log. A session whose account is gone, disabled, of type 3 or no longer
// has the name and password the session was issued for is ended here. On
// success the session's account (for every row but public ones) is kept for
// the handler: cgi_session_account.
bool cgiCheckSession();

// True when cgiCheckSession found the request's row open to anyone
// (WEB_PUBLIC); false before it ran.
bool cgi_request_is_public();

// How the request's row takes the database (web_res_unit), as
// cgiCheckSession found it; kxdb_unit_kind::read before it ran.
kxdb_unit_kind cgi_request_unit();

// The account of this request's session as read by cgiCheckSession;
// nullptr for a public row or before the check.
const user *cgi_session_account();

// True for an administrator's session (account type 0).
bool cgi_session_is_admin();

// True unless the request's headers name another site: Sec-Fetch-Site
// "cross-site" or "same-site", or an Origin ("null" included) or, without
// one, a Referer whose host and port are not those of HTTP_HOST. A request
// with none of these headers passes (command-line clients, the recorder's
// own tools).
bool cgi_request_same_site();


// True when the session's account may use `channel` under `right`
// (WEB_RIGHT_LIVE_VIEW: its "remoteliveview" character, WEB_RIGHT_PLAYBACK:
// "remoteplayback"): always for an administrator, else when the channel is
// 0-63 and its character is '1'. A refusal leaves a line in the debug log;
// the page then answers nothing.
bool cgi_channel_allowed(web_access right, int channel);
