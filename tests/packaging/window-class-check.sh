#!/usr/bin/env bash
# window-class-check.sh ROOT
# The menu entry's StartupWMClass is the class of the window the installed
# vq4-updater really opens, so that a desktop ties the window to the entry
# (its icon and name in the task bar, one launcher for it). The program runs
# on its own X server on the virtual controller, under an instance key of
# its own, and its window's WM_CLASS is read back with xprop.
set -euo pipefail
root=$1
export LC_ALL=C.UTF-8
if [[ -z "${VQ4_ON_XVFB:-}" ]]; then
  VQ4_ON_XVFB=1 exec xvfb-run -a "$0" "$@"
fi
entry=$root/usr/share/applications/vq4-updater.desktop
wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
[[ -n "$wanted" ]] || { echo "$entry has no StartupWMClass"; exit 1; }

VQ4_INSTANCE_KEY=packaging-window-class-$$ "$root/usr/bin/vq4-updater" --simulate=0.2.7 &
program=$!
trap 'kill $program 2>/dev/null || true; wait $program 2>/dev/null || true' EXIT
window=$(timeout 60 xdotool search --sync --onlyvisible --pid $program | head -n 1) || true
if [[ -z "$window" ]]; then
  echo "vq4-updater showed no window"
  exit 1
fi
# WM_CLASS(STRING) = "instance", "class"
class=$(xprop -id "$window" WM_CLASS)
echo "$class"
class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$class")
if [[ "$class" != "$wanted" ]]; then
  echo "the window's class is \"$class\", the entry's StartupWMClass \"$wanted\""
  exit 1
fi
