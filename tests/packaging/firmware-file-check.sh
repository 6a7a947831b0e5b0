#!/usr/bin/env bash
# firmware-file-check.sh IMAGE_TOOL VENDOR PRODUCT CLI_ROOT [DESKTOP_ROOT]
# The programs as the packages unpacked them take a .dfu file made by
# dfu-suffix: the firmware image comes from the build's image generator
# (IMAGE_TOOL, release 0.3.0), the suffix names the controller (VENDOR,
# PRODUCT, in hex) and the same release. The installed vq4-update checks it
# and updates the virtual controller with it; the installed vq4-updater (on
# its own X server, under an instance key of its own) offers its release,
# as its state report (--state-file) shows, and a click on UPDATE (through
# xdotool, on the rectangle the report gives) takes the controller to the
# file's release. Waits of the virtual controller run in milliseconds
# (LUMO_TIME_SCALE).
set -euo pipefail
tool=$1 vendor=$2 product=$3 cli_root=$4 desktop_root=${5:-}
export LC_ALL=C.UTF-8
if [[ -n "$desktop_root" && -z "${VQ4_ON_XVFB:-}" ]]; then
  VQ4_ON_XVFB=1 exec xvfb-run -a "$0" "$@"
fi
export LUMO_TIME_SCALE=0.001
dir=$(mktemp -d)
program=
cleanup() {
  if [[ -n "$program" ]]; then
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
failed=0
fail() { echo "$*"; failed=1; }

file=$dir/firmware.dfu
"$tool" "$file" 8192 0x0030
dfu-suffix -v "0x$vendor" -p "0x$product" -d 0x0030 -a "$file" >/dev/null
[[ $(stat -c %s "$file") == $((8192 + 16)) ]] || { echo "dfu-suffix added no suffix"; exit 1; }

vq4_update=$cli_root/usr/bin/vq4-update
if out=$("$vq4_update" check "$file" 2>&1); then
  grep -q '^Format: *\.dfu file (DFU 1.1 suffix' <<<"$out" || fail "check: not read as a .dfu file:"$'\n'"$out"
  grep -q '^Release: *0\.3\.0 ' <<<"$out" || fail "check: not release 0.3.0:"$'\n'"$out"
else
  fail "check exits with $?:"$'\n'"$out"
fi
if out=$("$vq4_update" --simulate=0.2.6 --firmware "$file" update --yes 2>&1); then
  grep -q 'Updated to revision 0\.3\.0\.' <<<"$out" || fail "update: not updated to 0.3.0:"$'\n'"$out"
else
  fail "update exits with $?:"$'\n'"$out"
fi

# The value of KEY in the wizard's state report.
value() { sed -n "s/^$1=//p" "$state" 2>/dev/null; }

# Waits up to 30 s for the wizard to show SCREEN with no device operation
# running; fails when it does not or the program ends.
wait_for_screen() {
  for _ in $(seq 300); do
    [[ "$(value screen)" == "$1" && "$(value busy)" == 0 ]] && return 0
    kill -0 "$program" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Clicks UPDATE in the middle of the rectangle the report gives for it, and
# waits for the controller to come back running the file's release.
update_with_file() {
  local x y w h window
  wait_for_screen UpdateAvailable || return 1
  [[ "$(value actionText)" == UPDATE ]] || return 1
  IFS=, read -r x y w h <<<"$(value actionRect)"
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program" | head -n 1)
  [[ -n "$window" ]] || return 1
  xdotool mousemove --sync --window "$window" $((x + w / 2)) $((y + h / 2)) click 1
  wait_for_screen Updated && [[ "$(value installed)" == 0.3.0 && "$(value installedState)" == success ]]
}

if [[ -n "$desktop_root" ]]; then
  state=$dir/state
  VQ4_INSTANCE_KEY=packaging-firmware-file-$$ "$desktop_root/usr/bin/vq4-updater" --simulate \
    --state-file "$state" "$file" 2>"$dir/stderr" &
  program=$!
  offered=
  for _ in $(seq 600); do
    if [[ -f "$state" ]] && grep -qx 'screen=UpdateAvailable' "$state" &&
      grep -qx 'firmwareFile=firmware.dfu' "$state"; then
      offered=1
      break
    fi
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -z "$offered" ]]; then
    fail "vq4-updater offers no update from the file:"$'\n'"$(cat "$state" 2>/dev/null)"$'\n'"$(cat "$dir/stderr")"
  elif ! grep -qx 'newest=0\.3\.0' "$state"; then
    fail "vq4-updater offers another release than the file's:"$'\n'"$(grep '^newest=' "$state")"
  elif ! update_with_file; then
    fail "vq4-updater does not reach Updated with the file's release:"$'\n'"$(cat "$state")"$'\n'"$(cat "$dir/stderr")"
  fi
fi
exit $failed
