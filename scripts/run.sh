#!/usr/bin/env bash
# The run command: the back end on a demo configuration behind lighttpd on
# 127.0.0.1. Installs what the demo needs, builds (build/demo), lays out a fresh
# demo folder (demo/), seeds one administrator account, starts coredaemon and
# lighttpd and stays in the foreground until Ctrl-C, which stops both.
#
#   scripts/run.sh
#   PORT=8090 scripts/run.sh                    another port than 8080
#   NVR_ADMIN_PASSWORD=... scripts/run.sh       the administrator's password
#   NVR_DEMO_BUILD=DIR NVR_DEMO_DIR=DIR         an existing build (only its three
#                                               programs are brought up to date)
#                                               and another demo folder (tests)
#
# Without NVR_ADMIN_PASSWORD it asks for one on a terminal; an empty answer,
# or no terminal, gets a generated password that is printed once. Only its
# MD5 is stored, in the demo database.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
. "$top/scripts/demo-lib.sh"

port="${PORT:-8080}"
admin="admin"
build="${NVR_DEMO_BUILD:-$top/build/demo}"
demo="${NVR_DEMO_DIR:-$top/demo}"

"$top/scripts/deps.sh" demo

[ -n "${NVR_DEMO_BUILD:-}" ] ||
  cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target webcgi coredaemon kxdbtool h264frames

password="${NVR_ADMIN_PASSWORD:-}"
generated=0
if [ -z "$password" ] && [ -t 0 ]; then
  read -r -s -p "Password for the demo account '$admin' (empty: generate one): " password
  echo
fi
if [ -z "$password" ] && [ ! -t 0 ]; then
  echo "No terminal to ask on and no NVR_ADMIN_PASSWORD: the password is generated."
fi
if [ -z "$password" ]; then
  password="$(head -c 12 /dev/urandom | base64 | tr -d '/+=')"
  generated=1
fi

mkdir -p "$demo"
echo "Laying out the demo in $demo: seeding its database and the account '$admin',"
echo "encoding a 10 s recording of channel 0 (seconds; longer on a busy machine)."
NVR_ADMIN_PASSWORD="$password" demo_prepare "$demo" "$top" "$build" "$admin"

trap 'demo_stop' EXIT
trap 'echo; echo "Stopping."; exit 0' INT TERM

demo_start_daemon "$demo" "$build"
if ! demo_start_lighttpd "$demo" "$port"; then
  echo "lighttpd did not start on 127.0.0.1:$port:" >&2
  demo_lighttpd_errors "$demo" >&2
  echo "Another port: PORT=8090 $0" >&2
  exit 1
fi

url="http://127.0.0.1:$port/cgi-bin/webcgi"
echo
echo "The back end runs on $url/<request>."
if [ "$generated" = 1 ]; then
  echo "Account '$admin', generated password (shown only now): $password"
else
  echo "Account '$admin' with the password you chose."
fi
cat <<EOF

Try it from another terminal:

  # log in: the browser sends the MD5 of the password
  md5=\$(printf '%s' 'THE-PASSWORD' | md5sum | cut -c1-32)
  curl -s -H 'Content-Type: application/json' \\
       -d "{\"userName\":\"$admin\",\"md5\":\"\$md5\"}" $url/1000
  # the reply's "sessionId" is the session cookie
  sid=\$(curl -s -H 'Content-Type: application/json' \\
       -d "{\"userName\":\"$admin\",\"md5\":\"\$md5\"}" $url/1000 |
       sed -n 's/.*"sessionId": "\([0-9]*\)".*/\1/p')
  # the account list, with the session
  curl -s -b "sessionId=\$sid; userName=$admin" $url/6070
  # log out; the same request afterwards gets no answer (lighttpd: 500)
  curl -s -b "sessionId=\$sid; userName=$admin" $url/1014
  curl -s -o /dev/null -w '%{http_code}\n' -b "sessionId=\$sid" $url/6070

Logs: $demo/state/ (lighttpd, coredaemon), $demo/root/mnt/nand/cgi_log.txt (webcgi).
Ctrl-C stops lighttpd and coredaemon.
EOF

# lighttpd ends only when stopped; should it end on its own, so does the demo.
wait "$DEMO_LIGHTTPD_PID" || true
DEMO_LIGHTTPD_PID=""
echo "lighttpd has ended:" >&2
demo_lighttpd_errors "$demo" >&2
exit 1
