#!/usr/bin/env bash
# Installs what is missing, builds the updater (release build in build/release)
# and starts the desktop updater, vq4-updater. Arguments are passed to it, e.g.
# --simulate=0.2.6 for a virtual controller. The command-line updater is built
# beside it: build/release/app/cli/vq4-update.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMO_TESTS=OFF >/dev/null
cmake --build "$top/build/release"
exec "$top/build/release/app/wizard/vq4-updater" "$@"
