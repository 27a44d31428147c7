#!/usr/bin/env bash
# The test command: installs what is missing, builds and runs the whole
# suite twice: a plain build and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer. Warnings are errors in both. Then the fuzz
# targets for a bounded time each, the cross build for 32-bit ARM and the
# device build.
#   scripts/test.sh            everything (CI): plain, asan, fuzz for 60 s
#                              a target, arm, device
#   scripts/test.sh plain      the plain build only
#   scripts/test.sh asan       the sanitizer build only
#   scripts/test.sh fuzz [S]   the fuzz targets (clang, libFuzzer): their
#                              corpora, then S seconds each (default 600)
#   scripts/test.sh arm        the ARM build (static programs), warnings as
#                              errors, and under qemu-user its tests that
#                              start no child process and the checks over
#                              every module (labels nochild and armci)
#   scripts/test.sh arm-all    the ARM build and every test under qemu-user
#                              but the sweep (about 40 CPU-minutes)
#   scripts/test.sh device     the device build (scripts/device-build.sh):
#                              webcgi and update for the board, checked and
#                              run once each under qemu-arm
# Extra arguments after plain, asan, arm or arm-all go to ctest (for example -R Registry).
#   scripts/test.sh plain -LE slow   the quick loop: leaves out the tests
#                                    labelled slow (end to end, power cuts,
#                                    the sweep of every row, a log export
#                                    held back for 3 s)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

"$top/scripts/deps.sh"

which="${1:-all}"
[ $# -gt 0 ] && shift
jobs="$(nproc 2>/dev/null || echo 2)"
# Tests run half as many at a time as there are cores (two at least): nearly
# every test starts processes, and process starts side by side contend in
# the kernel. On 8 cores the plain suite took 1,597 CPU-seconds and 291 s
# at 8 at a time, 1,237 CPU-seconds and 271 s at 4.
test_jobs=$(( jobs / 2 ))
[ "$test_jobs" -ge 2 ] || test_jobs=2

# Runs a step and prints its wall and CPU time (its children's included), so
# that a run's log shows what each phase costs.
timed() {
  local label="$1" TIMEFORMAT
  shift
  TIMEFORMAT="[time] $label: %R s wall, %U s user, %S s system"
  time "$@"
}

run_build() {
  local name="$1" sanitize="$2"
  shift 2
  local dir="$top/build/$name"
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DNVR_WERROR=ON -DNVR_SANITIZE="$sanitize" >/dev/null
  timed "$name build" cmake --build "$dir" -j "$jobs"
  (cd "$dir" && timed "$name suite" ctest --output-on-failure -j "$test_jobs" "$@")
}

# Each target over its corpus in the repository (seeds and the crash inputs
# kept as regression cases), then for `seconds` from there, `jobs` at a time.
# New inputs go to build/fuzz/corpus, a crash to build/fuzz/crashes: add it to
# tests/fuzz/corpus/<target>/ with the fix.
run_fuzz() {
  local seconds="$1" dir="$top/build/fuzz" t name failed=0
  CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DNVR_FUZZ=ON -DNVR_STATIC_LIBS=OFF >/dev/null
  timed "fuzz build" cmake --build "$dir" -j "$jobs" --target fuzz_targets
  (cd "$dir" && timed "fuzz corpora" ctest --output-on-failure -j "$test_jobs")
  mkdir -p "$dir/crashes"
  local pids=() names=()
  for t in "$dir"/tests/fuzz/fuzz_*; do
    [ -x "$t" ] || continue
    name="$(basename "$t")"
    mkdir -p "$dir/corpus/$name"
    "$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -close_fd_mask=3 \
         -artifact_prefix="$dir/crashes/$name-" \
         "$dir/corpus/$name" "$top/tests/fuzz/corpus/$name" >"$dir/$name.log" 2>&1 &
    pids+=($!)
    names+=("$name")
    if [ ${#pids[@]} -ge "$jobs" ]; then
      wait "${pids[0]}" || { failed=1; tail -40 "$dir/${names[0]}.log"; }
      echo "fuzz ${names[0]}: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$dir/${names[0]}.log")"
      pids=("${pids[@]:1}")
      names=("${names[@]:1}")
    fi
  done
  local i
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || { failed=1; tail -40 "$dir/${names[$i]}.log"; }
    echo "fuzz ${names[$i]}: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$dir/${names[$i]}.log")"
  done
  return "$failed"
}

# The ARM build links every program statically: qemu-user runs a static ARM
# program's forks, spawned children and threads. The test programs run under
# qemu-arm; the ARM programs they start (webcgi, coredaemon, update) run under
# it through the kernel's binfmt_misc entry for ARM programs, which needs root.
# Without the entry only the tests labelled nochild (no child process, no
# thread) can run there.
arm_binfmt() {
  local misc=/proc/sys/fs/binfmt_misc conf=/usr/lib/binfmt.d/qemu-arm.conf sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if [ ! -e "$misc/register" ] &&
     ! $sudo mount -t binfmt_misc binfmt_misc "$misc" 2>/dev/null; then
    echo "binfmt_misc is not mounted at $misc and cannot be mounted" >&2
    return 1
  fi
  if [ -e "$misc/qemu-arm" ]; then
    # An entry of its own (binfmt-support's, say) does as well, once enabled.
    echo 1 | $sudo tee "$misc/qemu-arm" >/dev/null 2>&1 ||
      { echo "the binfmt_misc entry $misc/qemu-arm cannot be enabled" >&2; return 1; }
  elif [ ! -r "$conf" ]; then
    echo "$conf is missing (Debian's qemu-user-static)" >&2
    return 1
  elif ! $sudo tee "$misc/register" <"$conf" >/dev/null 2>&1; then
    echo "the entry of $conf cannot be registered in $misc/register" >&2
    return 1
  fi
}

# True when the ARM program $1 starts (the shell's 126: it cannot be run).
arm_program_runs() {
  local rc=0
  "$1" </dev/null >/dev/null 2>&1 || rc=$?
  [ "$rc" -ne 126 ] || { echo "the ARM program $1 does not start through binfmt_misc" >&2; return 1; }
}

# arm: the default target and the tests labelled nochild or armci (CI);
# arm-all: every test program too, and every test.
run_arm() {
  local set="$1" dir="$top/build/arm"
  shift
  cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/armhf-toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNVR_WERROR=ON >/dev/null
  timed "arm build" cmake --build "$dir" -j "$jobs"
  local labels=(-L '^(nochild|armci)$')
  if [ "$set" = all ]; then
    cmake --build "$dir" -j "$jobs" --target arm_all_tests
    labels=()
  fi
  if ! arm_binfmt || ! arm_program_runs "$dir/tools/kxdbtool/kxdbtool"; then
    if [ "$set" = all ]; then
      echo "NOTE: qemu-arm's binfmt_misc entry could not be registered: arm-all cannot run" >&2
      return 1
    fi
    echo "NOTE: qemu-arm's binfmt_misc entry could not be registered: only the tests" \
         "labelled nochild run under qemu-arm" >&2
    labels=(-L '^nochild$')
  fi
  (cd "$dir" && timed "arm suite" ctest --output-on-failure -j "$test_jobs" "${labels[@]}" "$@")
}

case "$which" in
  plain) run_build plain OFF "$@" ;;
  asan)  run_build asan ON "$@" ;;
  fuzz)  timed "fuzz phase" run_fuzz "${1:-600}" ;;
  arm)     run_arm ci "$@" ;;
  arm-all) run_arm all "$@" ;;
  device)  timed "device build" "$top/scripts/device-build.sh" ;;
  all)     run_build plain OFF "$@"; run_build asan ON "$@"; timed "fuzz phase" run_fuzz 60; run_arm ci
           timed "device build" "$top/scripts/device-build.sh" ;;
  *) echo "usage: $0 [all|plain|asan|fuzz [seconds]|arm|arm-all|device] [ctest arguments]" >&2; exit 2 ;;
esac
