#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests and the end-to-end
# tests in tmux and on a real Linux console in QEMU, then the unit tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then, when clang can
# build them, a short run of each fuzz target from its seed corpus.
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

# True when clang++ builds a libFuzzer program with both sanitizers.
can_fuzz() {
  command -v clang++ >/dev/null || return 1
  local dir status
  dir=$(mktemp -d)
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$dir/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$dir/probe.cpp" -o "$dir/probe" >/dev/null 2>&1
  status=$?
  rm -rf "$dir"
  return $status
}

if can_fuzz; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build-fuzz -j "$jobs" --target fuzz
  (cd build-fuzz && ctest --output-on-failure -j "$jobs" -L fuzz)
else
  echo "fuzz targets skipped: clang++ cannot build libFuzzer programs here"
fi
