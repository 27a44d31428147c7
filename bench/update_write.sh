#!/usr/bin/env bash
# Benchmark: writing and verifying a 64 MiB image into emulated NAND with the
# update tool's NAND writer, against a plain copy of the same bytes to a
# file, measured in one run and printed as a ratio.
# Usage: bench/update_write.sh [build folder, default build/bench]
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$src/build/bench}"
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" -j"$(nproc)" --target update_write_bench > /dev/null
"$build/update/update_write_bench" "$src/tests/fixtures/bin"
