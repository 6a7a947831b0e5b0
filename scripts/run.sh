#!/usr/bin/env bash
# Installs what is missing, builds the updater (release build in build/release)
# and starts it. Arguments are passed to the updater, e.g. --simulate=0.2.6 info.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMO_TESTS=OFF >/dev/null
cmake --build "$top/build/release"
app="$top/build/release/app/vq4-updater"
if [[ -x "$app" ]]; then
  exec "$app" "$@"
fi
echo "Built everything in build/release. The desktop updater is not part of the tree yet;"
echo "starting the command-line updater, build/release/app/cli/vq4-update."
if (($# == 0)); then set -- --help; fi
exec "$top/build/release/app/cli/vq4-update" "$@"
