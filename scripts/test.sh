#!/usr/bin/env bash
# The test command: installs what is missing, builds and runs the whole
# suite twice: a plain build and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer. Warnings are errors in both.
#   scripts/test.sh            both builds
#   scripts/test.sh plain      the plain build only
#   scripts/test.sh asan       the sanitizer build only
# Extra arguments after the build name go to ctest (for example -R Registry).
#   scripts/test.sh plain -LE slow   the quick loop: leaves out the tests
#                                    labelled slow (end to end, power cuts,
#                                    a log export held back for 3 s)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"

"$top/scripts/deps.sh"

which="${1:-all}"
[ $# -gt 0 ] && shift
jobs="$(nproc 2>/dev/null || echo 2)"

run_build() {
  local name="$1" sanitize="$2"
  shift 2
  local dir="$top/build/$name"
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DNVR_WERROR=ON -DNVR_SANITIZE="$sanitize" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

case "$which" in
  plain) run_build plain OFF "$@" ;;
  asan)  run_build asan ON "$@" ;;
  all)   run_build plain OFF "$@"; run_build asan ON "$@" ;;
  *) echo "usage: $0 [all|plain|asan] [ctest arguments]" >&2; exit 2 ;;
esac
