#!/usr/bin/env bash
# The cost of one webcgi request as a whole process: a GET of the account
# list (/6070) with a live session, database open included, on a freshly
# seeded root, against two C programs built here, in the same run: a minimal
# CGI program, and the yardstick, one that opens the database read-only and
# reads one row. Further rows split the difference (loading webcgi's shared
# libraries, its own start-up, the session check, the page itself), time the
# same request on a build linked wholly statically, and pages that wait for
# the daemon's reply: /1009, which also runs uptime, and /7094, which only
# waits. The programs take turns round by round; a run gives each one's
# medians, and the figures are the medians over the runs.
# Then the instructions of one run of each (callgrind, when valgrind is
# there), and what one process spends on each step of the database open,
# read-only as the pages that read, and read-write with and without the WAL
# files kept.
#
# Run by bench/run (NVR_BUILD_DIR: the release build). BENCH_RUNS sets the
# runs (default 5), BENCH_ROUNDS the rounds of a run (default 100);
# BENCH_CPU=N runs everything on CPU N (taskset), BENCH_CALLGRIND=0 skips
# the instruction counts.
set -euo pipefail
if [ -n "${BENCH_CPU:-}" ] && [ -z "${NVR_BENCH_PINNED:-}" ]; then
  NVR_BENCH_PINNED=1 exec taskset -c "$BENCH_CPU" "$0" "$@"
fi
top="${NVR_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}"
build="${NVR_BUILD_DIR:?run it through bench/run}"
runs="${BENCH_RUNS:-5}"
rounds="${BENCH_ROUNDS:-100}"
here="$top/bench/webcgi_request"
. "$top/scripts/demo-lib.sh"

webcgi="$build/cgi/webcgi"
work="$(mktemp -d "${TMPDIR:-/tmp}/nvr-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

cc -O2 -o "$work/spawn_bench" "$here/spawn_bench.c"
cc -O2 -o "$work/minimal_cgi" "$here/minimal_cgi.c"
cc -O2 -o "$work/one_row" "$here/one_row.c" -lsqlite3
cc -O2 -o "$work/open_steps" "$here/open_steps.c" -lsqlite3
cmake --build "$build" --target webcgi_static >/dev/null
allstatic="$build/bench/webcgi_static"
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
ddns="$(env -i "${cgi_env[@]}" PATH_INFO=/7094 "$cookie" "$webcgi")"
case "$ddns" in *'"status"'*) ;; *) echo "unexpected DDNS status: $ddns" >&2; exit 1 ;; esac

variants=(
  -- minimal "$work/minimal_cgi"
  -- onerow "$work/one_row"
  -- libraries "$work/empty_linked"
  -- startup "$webcgi" PATH_INFO=/6070
  -- session "$webcgi" PATH_INFO=/dw.cgi "$cookie"
  -- full "$webcgi" PATH_INFO=/6070 "$cookie"
  -- allstatic "$allstatic" PATH_INFO=/6070 "$cookie"
  -- daemon "$webcgi" PATH_INFO=/1009 "$cookie"
  -- exchange "$webcgi" PATH_INFO=/7094 "$cookie")
results=""
for ((run = 1; run <= runs; run++)); do
  results+="$(env -i "${cgi_env[@]}" "$work/spawn_bench" "$rounds" "${variants[@]}" | sed "s/^/$run /")"$'\n'
done

echo "webcgi request benchmark: $runs runs of $rounds rounds each${BENCH_CPU:+, on CPU $BENCH_CPU}. Each run"
echo "takes the median per process of wall time, of CPU time (user and system, which a busy machine's"
echo "other work stretches less) and of page faults; shown are the medians over the runs, and ratios as"
echo "the median of the runs' ratios"
printf '%s' "$results" | awk '
function median(a, n,   i, j, t) {
  for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
  return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
{ wall[$2, $1] = $3; cpu[$2, $1] = $5; faults[$2, $1] = $6; if ($1 > runs) runs = $1 }
# The median over the runs of f(a, b) for wall (w) and CPU time (c) and page
# faults (p): f is "-" (difference), "/" (ratio) or "" (a alone).
function over_runs(a, b, f,   r, x, y, z) {
  for (r = 1; r <= runs; r++) {
    if (f == "/") { x[r] = wall[a, r] / wall[b, r]; y[r] = cpu[a, r] / cpu[b, r] }
    else if (f == "-") {
      x[r] = wall[a, r] - wall[b, r]; y[r] = cpu[a, r] - cpu[b, r]; z[r] = faults[a, r] - faults[b, r]
    } else { x[r] = wall[a, r]; y[r] = cpu[a, r]; z[r] = faults[a, r] }
  }
  w = median(x, runs); c = median(y, runs); p = f == "/" ? 0 : median(z, runs)
}
function row(label, key) { over_runs(key, "", ""); printf "  %-58s %9.1f %9.1f %7d\n", label, w, c, p }
function diff(label, a, b) { over_runs(a, b, "-"); printf "  %-58s %9.1f %9.1f %7d\n", label, w, c, p }
function ratio(label, a, b) { over_runs(a, b, "/"); printf "ratio %-52s wall %6.3f  cpu %6.3f\n", label, w, c }
# A ratio with the value of each run beside the median.
function paired(label, a, b,   r, line) {
  line = ""
  for (r = 1; r <= runs; r++) line = line sprintf(" %.3f/%.3f", wall[a, r] / wall[b, r], cpu[a, r] / cpu[b, r])
  ratio(label, a, b)
  printf "      each run, wall/cpu:%s\n", line
}
END {
  printf "  %-58s %9s %9s %7s\n", "", "wall us", "cpu us", "faults"
  row("minimal C CGI program", "minimal")
  row("C program: open the database read-only, read one row", "onerow")
  row("program linked to webcgi'"'"'s shared libraries, empty main", "libraries")
  row("webcgi, start-up only (no session cookie: not served)", "startup")
  row("webcgi, /dw.cgi with a live session (no database)", "session")
  row("webcgi, /6070 account list with a live session", "full")
  row("webcgi linked wholly statically (libc too), /6070", "allstatic")
  row("webcgi, /1009 device information (daemon, and uptime run)", "daemon")
  row("webcgi, /7094 DDNS status (a daemon round trip only)", "exchange")
  print "where the difference goes:"
  diff("loading webcgi'"'"'s shared libraries", "libraries", "minimal")
  diff("webcgi start-up (registration, environment)", "startup", "libraries")
  diff("session check and dispatch", "session", "startup")
  diff("the page: database open and read, json-c reply", "full", "session")
  diff("the daemon round trip: /7094 less /6070", "exchange", "full")
  paired("webcgi /6070 : one-row C program", "full", "onerow")
  paired("webcgi /7094 : webcgi /6070", "exchange", "full")
  ratio("webcgi /6070 : minimal CGI", "full", "minimal")
  ratio("wholly static : webcgi (/6070)", "allstatic", "full")
  ratio("wholly static /6070 : one-row C program", "allstatic", "onerow")
  ratio("webcgi /1009 : webcgi /6070", "daemon", "full")
}'

# Instructions, which no other work on the machine changes: one run of each
# under callgrind (its own run: valgrind slows a process fiftyfold).
if command -v valgrind >/dev/null 2>&1 && [ "${BENCH_CALLGRIND:-1}" != 0 ]; then
  echo "instructions of one run (callgrind):"
  count() {  # LABEL PROGRAM [NAME=VALUE]...: the instructions of one run
    local label="$1" program="$2"
    shift 2
    env -i "${cgi_env[@]}" "$@" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" \
      </dev/null 2>&1 >/dev/null | sed -n "s/.*Collected : \([0-9]*\).*/$label \1/p"
  }
  counts="$(count minimal "$work/minimal_cgi"
            count onerow "$work/one_row"
            count startup "$webcgi" PATH_INFO=/6070
            count session "$webcgi" PATH_INFO=/dw.cgi "$cookie"
            count full "$webcgi" PATH_INFO=/6070 "$cookie"
            count exchange "$webcgi" PATH_INFO=/7094 "$cookie")"
  printf '%s\n' "$counts" | awk '
  { n[$1] = $2 }
  function row(label, key) { printf "  %-58s %12d\n", label, n[key] }
  function ratio(label, a, b) { printf "ratio %-52s instructions %6.3f\n", label, n[a] / n[b] }
  END {
    row("minimal C CGI program", "minimal")
    row("C program: open the database read-only, read one row", "onerow")
    row("webcgi, start-up only", "startup")
    row("webcgi, /dw.cgi with a live session", "session")
    row("webcgi, /6070 account list", "full")
    row("webcgi, /7094 DDNS status", "exchange")
    ratio("webcgi /6070 : one-row C program", "full", "onerow")
    ratio("webcgi /7094 : webcgi /6070", "exchange", "full")
  }'
fi
sizes() {
  strip -o "$work/stripped" "$1"
  printf '  %-58s %9s bytes, stripped %9s bytes; %s\n' "$2" "$(stat -c %s "$1")" "$(stat -c %s "$work/stripped")" \
    "needs: $(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')"
}
echo "binary sizes:"
sizes "$webcgi" "webcgi"
sizes "$allstatic" "webcgi linked wholly statically"

# The database open, step by step: each run is a new process; the kinds take
# turns. "made anew" opens a copy of the database whose WAL files the last
# close removes, as they were when they were not kept.
db="$root/mnt/nand/app/kxdb.db"
cp "$db" "$work/anew.db"
steps=""
for ((i = 0; i < rounds; i++)); do
  steps+="reader $("$work/open_steps" reader "$db")"$'\n'
  steps+="writer $("$work/open_steps" writer "$db")"$'\n'
  steps+="anew $("$work/open_steps" writer-unkept "$work/anew.db")"$'\n'
done
echo "database open, median CPU time per step in a new process, us ($rounds runs each):"
printf '  %-34s %7s %7s %7s %7s %7s %7s %7s %7s\n' "" open busy journal persist first read close total
for kind in reader writer anew; do
  case "$kind" in
    reader) label="read-only (pages that read)" ;;
    writer) label="read-write, WAL files kept" ;;
    anew) label="read-write, WAL files made anew" ;;
  esac
  row=()
  for col in 2 3 4 5 6 7 8 total; do
    if [ "$col" = total ]; then
      vals="$(printf '%s' "$steps" | awk -v k="$kind" '$1 == k { print $2+$3+$4+$5+$6+$7+$8 }')"
    else
      vals="$(printf '%s' "$steps" | awk -v k="$kind" -v c="$col" '$1 == k { print $c }')"
    fi
    row+=("$(printf '%s\n' "$vals" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')")
  done
  printf '  %-34s %7s %7s %7s %7s %7s %7s %7s %7s\n' "$label" "${row[@]}"
done
