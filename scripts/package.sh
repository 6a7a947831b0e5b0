#!/usr/bin/env bash
# Installs what is missing, builds the updater for release (preset release,
# build/release, the tree scripts/run.sh uses) with Debian's hardening flags,
# and makes the Debian packages vq4-update and vq4-updater in
# build/release/packages.
# Arguments go to CMake, e.g.
#   scripts/package.sh -DVQ4_FIRMWARE_IMAGE=/path/to/vq4-firmware.bin
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cd "$top"

# Debian's compiler and linker flags with every hardening feature (stack
# protector, fortified libc calls, read-only relocations, immediate binding),
# less the debug information and optimisation level: the release build sets
# its own, and the package's binaries are stripped.
flags() {
  DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1" |
    sed -E 's/(^| )-(g|O2)( |$)/ /g; s/ +/ /g; s/^ | $//g'
}
cppflags=$(flags CPPFLAGS)
cmake --preset release \
  -DCMAKE_C_FLAGS="$(flags CFLAGS) $cppflags" -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $cppflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" "$@" >/dev/null
cmake --build --preset release -j "$(nproc)"
(cd "$top/build/release" && cpack -G DEB >/dev/null)

for key in VQ4_CLI_PACKAGE_FILE VQ4_PACKAGE_FILE; do
  echo "Package: $(sed -n "s/^$key:INTERNAL=//p" "$top/build/release/CMakeCache.txt")"
done
"$top/build/release/app/cli/vq4-update" --help | sed -n 's/^Firmware image: /It carries /p'
