#!/usr/bin/env bash
# Installs what is missing, checks that the sources follow .clang-format,
# builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (preset asan, build/asan) and runs every test with CTest; then
# builds the tests labelled "threads" with ThreadSanitizer (preset tsan,
# build/tsan) and runs them again there. Then it builds the libraries, the
# programs and the fuzz targets with clang (preset fuzz, build/fuzz) and runs
# each fuzz target for a few seconds over a copy of its seeds. Last, it makes
# the Debian package from a release build (scripts/package.sh, build/release),
# with the benchmarks compiled beside the programs, and checks the package,
# its man pages and its udev rule with the tests labelled "packaging". Every
# build treats compiler warnings as errors.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/format-check.sh"
jobs=$(nproc)
# The presets (CMakePresets.json) are read from the source folder.
cd "$top"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1} ctest --preset tsan -j "$jobs"

# Whatever clang rejects or warns about fails here, and a fuzz target that
# crashes, leaks or hangs from its seeds fails its test.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"

# The benchmarks are compiled in the release build, optimised as they are
# measured, so that they keep compiling; they are not run.
"$top/scripts/package.sh" -DLUMO_PACKAGING_TESTS=ON -DLUMO_WERROR=ON -DLUMO_BENCHMARKS=ON
ctest --test-dir "$top/build/release" --output-on-failure -L packaging
