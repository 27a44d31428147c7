#!/usr/bin/env bash
# Benchmark: writing and verifying a 64 MiB image into emulated NAND with the
# update tool's NAND writer, against a plain copy of the same bytes to a
# file: the medians of several rounds, their rates and the median ratio.
# Usage: bench/update_write.sh [build folder, default $NVR_BUILD_DIR or build/bench]
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-${NVR_BUILD_DIR:-$src/build/bench}}"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j"$(nproc)" --target update_write_bench flash_eraseall_fake > /dev/null
"$build/update/update_write_bench" "$src/tests/fixtures/bin" "$build/platform/mtd/flash_eraseall"
