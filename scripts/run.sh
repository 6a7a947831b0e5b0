#!/usr/bin/env bash
# Installs what is missing, builds the updater (preset release, build/release)
# and starts the desktop updater, vq4-updater. Arguments are passed to it, e.g.
# --simulate=0.2.6 for a virtual controller. The command-line updater is built
# beside it: build/release/app/cli/vq4-update.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
# The presets (CMakePresets.json) are read from the source folder.
cd "$top"
cmake --preset release >/dev/null
cmake --build --preset release
exec "$top/build/release/app/wizard/vq4-updater" "$@"
