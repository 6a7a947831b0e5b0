#!/usr/bin/env bash
# Installs what is missing, checks that the sources follow .clang-format,
# builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (build/asan) and runs every test with CTest; then
# builds the tests labelled "threads" with ThreadSanitizer (build/tsan) and
# runs them again there. Last, it makes the Debian package from a release
# build (scripts/package.sh, build/release) and checks it, its man pages and
# its udev rule with the tests labelled "packaging". Every build treats
# compiler warnings as errors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/format-check.sh"
jobs=$(nproc)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake -S "$top" -B "$top/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLUMO_SANITIZE="address;undefined" -DLUMO_WERROR=ON >/dev/null
cmake --build "$top/build/asan" -j "$jobs"
ctest --test-dir "$top/build/asan" --output-on-failure -j "$jobs"

cmake -S "$top" -B "$top/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DLUMO_SANITIZE=thread -DLUMO_WERROR=ON >/dev/null
cmake --build "$top/build/tsan" -j "$jobs"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} \
  ctest --test-dir "$top/build/tsan" --output-on-failure -j "$jobs" -L threads

"$top/scripts/package.sh" -DLUMO_PACKAGING_TESTS=ON -DLUMO_WERROR=ON
ctest --test-dir "$top/build/release" --output-on-failure -L packaging
