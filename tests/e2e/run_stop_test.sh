#!/usr/bin/env bash
# run_stop_test.sh SOURCE_DIR BUILD_DIR: the README's run command on a demo
# folder of its own, stopped the way Ctrl-C at a terminal stops it (SIGINT to
# every process of its group): it says "Stopping.", exits 0, and lighttpd and
# coredaemon are gone.
set -euo pipefail
src="$1"
build="$2"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

demo="$(mktemp -d "${TMPDIR:-/tmp}/nvr-run.XXXXXX")"
out="$demo.out"
pid=""
daemon_pid=""
cleanup() {
  [ -n "$daemon_pid" ] && kill -KILL "$daemon_pid" 2>/dev/null || true
  [ -n "$pid" ] && kill -KILL -- "-$pid" 2>/dev/null || true
  pkill -KILL -f "$demo/state/lighttpd.conf" 2>/dev/null || true
  rm -rf "$demo" "$out"
}
trap cleanup EXIT

# Job control: each background job gets a process group of its own, as a
# shell gives a foreground job, and keeps SIGINT (a script's background jobs
# would start with it ignored).
set -m
started=""
for attempt in $(seq 10); do
  port=$(( 20000 + (RANDOM * 7 + attempt) % 40000 ))
  PORT="$port" NVR_ADMIN_PASSWORD="secret-$RANDOM" NVR_DEMO_BUILD="$build" \
    NVR_DEMO_DIR="$demo" bash "$src/scripts/run.sh" </dev/null >"$out" 2>&1 &
  pid=$!
  # The seeding runs hundreds of small programs: on a loaded machine the
  # start has taken over two minutes. A script that is still starting at the
  # deadline fails the test; one that ended (a taken port) is tried again.
  deadline=$(( SECONDS + 400 ))
  while [ "$SECONDS" -lt "$deadline" ]; do
    grep -q 'The back end runs on' "$out" && { started=1; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  [ -n "$started" ] && break
  kill -0 "$pid" 2>/dev/null && { cat "$out" >&2; fail "the demo was still starting after 400 s"; }
  wait "$pid" 2>/dev/null || true
  pid=""
done
[ -n "$started" ] || { cat "$out" >&2; fail "the demo did not start"; }

curl -s -o /dev/null "http://127.0.0.1:$port/cgi-bin/webcgi/1000" || fail "no answer on port $port"
# The demo's coredaemon, told from those of tests running beside this one by
# its root. An ARM build's daemon runs under its emulator, named first.
for p in $(pgrep -f "(^| )$build/daemon/coredaemon\$" || true); do
  if tr '\0' '\n' < "/proc/$p/environ" 2>/dev/null | grep -qx "NVR_ROOT=$demo/root"; then
    daemon_pid="$p"
  fi
done
[ -n "$daemon_pid" ] || fail "no coredaemon of the demo found"

# A terminal's Ctrl-C reaches every process of the group; the script's
# children get it first here, the order in which the fault showed.
for member in $(pgrep -g "$pid"); do
  [ "$member" = "$pid" ] || kill -INT "$member" 2>/dev/null || true
done
sleep 0.5
kill -INT "$pid"
status=0
wait "$pid" || status=$?
pid=""
cat "$out"
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q '^Stopping\.$' "$out" || fail "no \"Stopping.\""
if grep -q 'lighttpd has ended' "$out"; then fail "reported lighttpd's end as a failure"; fi
for i in $(seq 50); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" || break
  sleep 0.1
done
if curl -s -o /dev/null "http://127.0.0.1:$port/"; then fail "lighttpd still answers"; fi
if [ -n "$daemon_pid" ] && kill -0 "$daemon_pid" 2>/dev/null; then fail "coredaemon still runs"; fi
echo "PASS"
