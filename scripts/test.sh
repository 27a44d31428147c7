#!/usr/bin/env bash
# The test command: installs what is missing, builds and runs the whole
# suite twice: a plain build and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer. Warnings are errors in both. Then the fuzz
# targets for a bounded time each, and the cross build for 32-bit ARM.
#   scripts/test.sh            everything (CI): plain, asan, fuzz for 60 s
#                              a target, arm
#   scripts/test.sh plain      the plain build only
#   scripts/test.sh asan       the sanitizer build only
#   scripts/test.sh fuzz [S]   the fuzz targets (clang, libFuzzer): their
#                              corpora, then S seconds each (default 600)
#   scripts/test.sh arm        the ARM build, warnings as errors, and its
#                              tests that start no child process, under
#                              qemu-user
# Extra arguments after plain, asan or arm go to ctest (for example -R Registry).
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
  (cd "$dir" && timed "$name suite" ctest --output-on-failure -j "$jobs" "$@")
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
  (cd "$dir" && timed "fuzz corpora" ctest --output-on-failure -j "$jobs")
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

# Debian's qemu-user loses a child's exit status and faults at exit in an
# emulated program that forks, and faults at its first thread, so only the
# tests labelled nochild (no child process, no thread) run there;
# the rest are built for ARM and run on the host builds.
run_arm() {
  local dir="$top/build/arm"
  cmake -S "$top" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/armhf-toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNVR_WERROR=ON >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" -L nochild "$@")
}

case "$which" in
  plain) run_build plain OFF "$@" ;;
  asan)  run_build asan ON "$@" ;;
  fuzz)  timed "fuzz phase" run_fuzz "${1:-600}" ;;
  arm)   run_arm "$@" ;;
  all)   run_build plain OFF "$@"; run_build asan ON "$@"; timed "fuzz phase" run_fuzz 60; run_arm ;;
  *) echo "usage: $0 [all|plain|asan|fuzz [seconds]|arm] [ctest arguments]" >&2; exit 2 ;;
esac
