#!/usr/bin/env bash
# The cost of one webcgi request as a whole process: a GET of the account
# list (/6070) with a live session, database open included, against two C
# programs built here, in the same run: a minimal CGI program, and the
# yardstick, one that opens the database read-only and reads one row.
# Further rows split the difference (loading webcgi's shared libraries, its
# own start-up, the session check, the page itself), time the same request
# on a build whose registry holds the full program's 421 rows, and a page
# that waits for the daemon's reply (/1009).
#
# Run by bench/run (NVR_BUILD_DIR: the release build). BENCH_ROUNDS sets the
# runs per program (default 300).
set -euo pipefail
top="${NVR_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}"
build="${NVR_BUILD_DIR:?run it through bench/run}"
rounds="${BENCH_ROUNDS:-300}"
here="$top/bench/webcgi_request"
. "$top/scripts/demo-lib.sh"

webcgi="$build/cgi/webcgi"
work="$(mktemp -d "${TMPDIR:-/tmp}/nvr-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/spawn_bench" "$here/spawn_bench.c"
cc -O2 -o "$work/minimal_cgi" "$here/minimal_cgi.c"
cc -O2 -o "$work/one_row" "$here/one_row.c" -lsqlite3
cmake --build "$build" --target webcgi_rows421 >/dev/null
rows421="$build/bench/webcgi_rows421"
# The same shared libraries as webcgi, and nothing run from them.
libs=()
while read -r lib; do
  case "$lib" in libc.so*|ld-linux*) ;; *) libs+=("-l:$lib") ;; esac
done < <(readelf -d "$webcgi" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
cc -O2 -o "$work/empty_linked" "$here/empty_main.c" -Wl,--no-as-needed "${libs[@]}"

# A demo root with its administrator, and a session of the login page.
password="$(head -c 12 /dev/urandom | base64 | tr -d '/+=')"
md5="$(printf '%s' "$password" | md5sum | cut -c1-32)"
demo_layout "$work" "$top" "$build"
NVR_ADMIN_PASSWORD="$password" demo_seed_admin "$work" "$build" admin >/dev/null
demo_seed_settings "$work" "$build" >/dev/null
root="$work/root"
body="{\"userName\":\"admin\",\"md5\":\"$md5\"}"
# No daemon here: the login's log entry is given up quickly.
reply="$(printf '%s' "$body" | env -i NVR_ROOT="$root" NVR_TIME_SCALE=0.001 REQUEST_METHOD=POST \
          CONTENT_TYPE=application/json CONTENT_LENGTH="${#body}" PATH_INFO=/1000 "$webcgi")"
sid="$(printf '%s' "$reply" | sed -n 's/.*"sessionId": "\([0-9]*\)".*/\1/p')"
[ -n "$sid" ] || { echo "no session: $reply" >&2; exit 1; }

cgi_env=(NVR_ROOT="$root" GATEWAY_INTERFACE=CGI/1.1 SERVER_PROTOCOL=HTTP/1.1
         REQUEST_METHOD=GET QUERY_STRING= REMOTE_ADDR=127.0.0.1 HTTP_HOST=127.0.0.1)
cookie="HTTP_COOKIE=userName=admin; sessionId=$sid"
list="$(env -i "${cgi_env[@]}" PATH_INFO=/6070 "$cookie" "$webcgi")"
case "$list" in *'"name": "admin"'*) ;; *) echo "unexpected list: $list" >&2; exit 1 ;; esac

NVR_ROOT="$root" "$work/one_row" >/dev/null || { echo "the one-row program reads no row" >&2; exit 1; }
# The daemon for the page that waits for a reply.
trap 'demo_stop; rm -rf "$work"' EXIT
demo_start_daemon "$work" "$build"
info="$(env -i "${cgi_env[@]}" PATH_INFO=/1009 "$cookie" "$webcgi")"
case "$info" in *'"deviceName"'*) ;; *) echo "unexpected device information: $info" >&2; exit 1 ;; esac

results="$(env -i "${cgi_env[@]}" "$work/spawn_bench" "$rounds" \
  -- minimal "$work/minimal_cgi" \
  -- onerow "$work/one_row" \
  -- libraries "$work/empty_linked" \
  -- startup "$webcgi" PATH_INFO=/6070 \
  -- session "$webcgi" PATH_INFO=/dw.cgi "$cookie" \
  -- full "$webcgi" PATH_INFO=/6070 "$cookie" \
  -- rows421 "$rows421" PATH_INFO=/6070 "$cookie" \
  -- daemon "$webcgi" PATH_INFO=/1009 "$cookie")"

median() { printf '%s\n' "$results" | awk -v l="$1" '$1 == l { print $2 }'; }
m_min="$(median minimal)"; m_lib="$(median libraries)"; m_start="$(median startup)"
m_sess="$(median session)"; m_full="$(median full)"; m_row="$(median onerow)"
m_421="$(median rows421)"; m_daemon="$(median daemon)"

echo "webcgi request benchmark: $rounds runs each, median wall time per process"
printf '  %-58s %9s us\n' \
  "minimal C CGI program" "$m_min" \
  "C program: open the database read-only, read one row" "$m_row" \
  "program linked to webcgi's shared libraries, empty main" "$m_lib" \
  "webcgi, start-up only (no session cookie: not served)" "$m_start" \
  "webcgi, /dw.cgi with a live session (no database)" "$m_sess" \
  "webcgi, /6070 account list with a live session" "$m_full" \
  "webcgi with 421 registry rows, /6070" "$m_421" \
  "webcgi, /1009 device information (a daemon round trip)" "$m_daemon"
echo "where the difference goes:"
awk -v a="$m_min" -v b="$m_lib" -v c="$m_start" -v d="$m_sess" -v e="$m_full" \
    -v r="$m_row" -v f="$m_421" -v g="$m_daemon" 'BEGIN {
  printf "  %-58s %9.1f us\n", "loading webcgi'"'"'s shared libraries", b - a
  printf "  %-58s %9.1f us\n", "webcgi start-up (registration, environment)", c - b
  printf "  %-58s %9.1f us\n", "session check and dispatch", d - c
  printf "  %-58s %9.1f us\n", "the page: database open and read, json-c reply", e - d
  printf "ratio webcgi /6070 : minimal CGI = %.2f\n", e / a
  printf "ratio webcgi /6070 : one-row C program = %.2f\n", e / r
  printf "ratio 421 rows : 63 rows (/6070) = %.3f\n", f / e
  printf "ratio webcgi /1009 : one-row C program = %.2f\n", g / r
}'
strip -o "$work/webcgi.stripped" "$webcgi"
echo "binary size: webcgi $(stat -c %s "$webcgi") bytes, stripped $(stat -c %s "$work/webcgi.stripped") bytes;" \
     "shared libraries: $(readelf -d "$webcgi" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
