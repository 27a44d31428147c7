#!/usr/bin/env bash
# The device build: webcgi and update for the recorder's 32-bit ARM board as
# it runs them, cross-built with Debian's arm-linux-gnueabihf compilers
# (Release, warnings as errors). Both are linked as on the host, against the
# board's shared C library: position-independent executables, stripped.
# coredaemon, the stand-in for the maker's daemon, is not built.
#
#   scripts/device-build.sh      builds build/device/cgi/webcgi and
#                                build/device/update/update
#
# It checks that each program is position-independent (ELF type DYN, no text
# relocations) and stripped, that webcgi needs no shared library but libc,
# libm and the loader, and that stripped it stays within 2 MiB of flash; it
# prints each program's size and libraries. Then it runs one request of
# webcgi (the login page's texts) and `update --show` under
# qemu-arm -L /usr/arm-linux-gnueabihf, each in a throw-away root.
# CMAKE_BUILD_PARALLEL_LEVEL sets the compile jobs (default: every core).
#
# The emulated test build (scripts/test.sh arm) is another one: every program
# linked wholly statically, since qemu-user cannot start the children of a
# dynamically linked ARM program.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

"$top/scripts/deps.sh"

dir="$top/build/device"
sysroot=/usr/arm-linux-gnueabihf
webcgi_limit=$(( 2 * 1024 * 1024 ))
webcgi_libs="libc.so.6 libm.so.6 ld-linux-armhf.so.3"

fail() {
  echo "device build: $*" >&2
  exit 1
}

cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/armhf-toolchain.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DNVR_WERROR=ON -DNVR_STATIC_PROGRAMS=OFF >/dev/null
cmake --build "$dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}" \
      --target webcgi update

# The shared libraries a program names, on one line.
needed() {
  local d
  d="$(readelf -d "$1")"
  sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$d" | tr '\n' ' ' | sed 's/ $//'
}

# check_program NAME FILE: position-independent, no text relocations,
# stripped; prints its size and libraries.
check_program() {
  local name="$1" file="$2" header dynamic sections
  [ -f "$file" ] || fail "$file was not built"
  header="$(readelf -h "$file")"
  dynamic="$(readelf -d "$file")"
  sections="$(readelf -S "$file")"
  grep -q 'Machine:[[:space:]]*ARM$' <<<"$header" || fail "$name is no 32-bit ARM program"
  grep -Eq 'Type:[[:space:]]+DYN' <<<"$header" ||
    fail "$name is not position-independent: $(grep 'Type:' <<<"$header")"
  ! grep -q TEXTREL <<<"$dynamic" || fail "$name has text relocations"
  ! grep -q '\.symtab' <<<"$sections" || fail "$name is not stripped"
  printf 'device build: %-6s %9d bytes, needs %s\n' "$name" "$(stat -c %s "$file")" "$(needed "$file")"
}

check_program webcgi "$dir/cgi/webcgi"
check_program update "$dir/update/update"

for lib in $(needed "$dir/cgi/webcgi"); do
  case " $webcgi_libs " in
    *" $lib "*) ;;
    *) fail "webcgi needs $lib: only $webcgi_libs may be shared" ;;
  esac
done
size="$(stat -c %s "$dir/cgi/webcgi")"
[ "$size" -le "$webcgi_limit" ] || fail "webcgi is $size bytes, over its $webcgi_limit"

# Each program once under emulation, in a root of its own.
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
emulated() {
  env -i PATH="$PATH" NVR_ROOT="$root" "$@"
}

# The login page's texts: a public page that reads a file of the root.
mkdir -p "$root/opt/app/www/webfile/json"
printf '%s\n' '{//login.json' '"title": "Network Video Recorder"' '}//login.json' \
  >"$root/opt/app/www/webfile/json/en.json"
reply="$(emulated REQUEST_METHOD=GET PATH_INFO=/json QUERY_STRING='lang=en&page=login' \
         qemu-arm -L "$sysroot" "$dir/cgi/webcgi")" || fail "webcgi failed under qemu-arm"
case "$reply" in
  *'"title": "Network Video Recorder"'*) echo "device build: webcgi answered /json under qemu-arm" ;;
  *) fail "webcgi's /json under qemu-arm answered: $reply" ;;
esac

# The boot environment's partition, blank: the tool falls back to the
# default environment.
mkdir -p "$root/dev" "$root/proc"
head -c 131072 /dev/zero | tr '\0' '\377' >"$root/dev/mtd1"
printf '%s\n' type=nor size=131072 erasesize=65536 writesize=1 oobsize=0 bad= corrupt= \
  >"$root/dev/mtd1.geom"
printf '%s\n' 'dev:    size   erasesize  name' 'mtd1: 00020000 00010000 "env"' >"$root/proc/mtd"
shown="$(emulated qemu-arm -L "$sysroot" "$dir/update/update" --show 2>/dev/null)" ||
  fail "update --show failed under qemu-arm"
case "$shown" in
  *'mtd1: 00020000 00010000 "env"'*bootdelay=*) echo "device build: update --show ran under qemu-arm" ;;
  *) fail "update --show under qemu-arm printed: $shown" ;;
esac
