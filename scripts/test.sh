#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests and the end-to-end
# tests in tmux and on a real Linux console in QEMU, then the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")
# A skipped test says why in its output, which ctest keeps to itself.
grep -h "test skipped:" build/Testing/Temporary/LastTest.log | sort -u || true

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs" -LE e2e)
