#!/usr/bin/env bash
# Makes the README's pictures of the desktop updater in docs/screenshots/:
# the real program on the virtual controller, on a private X server, driven
# by xdotool through the widget state it reports (--state-file), each
# picture written from the window's back buffer (--screenshot). The firmware
# file one picture offers is made here: a test image from the build's
# lumo-firmware-image with a DFU suffix from dfu-suffix (dfu-util), and
# the damaged copy another picture refuses. Each
# picture is made at scale 1 (NAME.png) and at scale 2 (NAME@2x.png), the
# scale of a HiDPI screen.
#
#   scripts/screenshots.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

if [[ "${1:-}" != --inner ]]; then
  "$top/scripts/setup.sh"
  build=${1:-$top/build/release}
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target vq4-updater lumo-firmware-image
  exec xvfb-run -a -s "-screen 0 2560x1600x24 -dpi 96" "$0" --inner "$build/app/wizard/vq4-updater" \
    "$build/tools/lumo-firmware-image"
fi

app=$2
make_image=$3
out=$top/docs/screenshots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
# Seconds of the simulated controller pass in hundredths; the pictures do not
# depend on it.
export LUMO_TIME_SCALE=0.01
# The built-in look, whatever skin the user keeps in the data folder.
export XDG_DATA_HOME=$work/data

# The value of KEY in the state file, empty while there is none.
state() { sed -n "s/^$1=//p" "$work/state" 2>/dev/null; }

# Waits up to 20 s for the wizard to show SCREEN with no device operation running.
wait_for_screen() {
  for _ in $(seq 200); do
    [[ "$(state screen)" == "$1" && "$(state busy)" == 0 ]] && return 0
    sleep 0.1
  done
  echo "screenshots: the wizard never showed $1" >&2
  return 1
}

# Clicks the middle of the rectangle KEY reports ("x,y,width,height").
click() {
  local x y w h window
  IFS=, read -r x y w h <<<"$(state "$1")"
  window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
  xdotool mousemove --sync --window "$window" $((x + w / 2)) $((y + h / 2)) click 1
}

# Gives the window the keyboard focus and presses KEY (xdotool's name).
press() {
  local window
  window=$(xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
  xdotool windowfocus --sync "$window" key "$1"
}

# shot_at SCALE FILE SCREEN [--via SCREEN:RECT | --via SCREEN:key=KEY ...] --
# ARGS...: starts the updater at SCALE with ARGS; for each --via in turn, once
# the wizard shows SCREEN, clicks RECT (reported in the window's pixels at the
# scale) or presses KEY; then waits for the picture of the screen FILE is
# named for.
shot_at() {
  local scale=$1 file=$2 screen=$3 via step
  shift 3
  via=()
  while [[ $1 == --via ]]; do via+=("$2"); shift 2; done
  shift # --
  rm -f "$work/state"
  "$app" "$@" --scale "$scale" --state-file "$work/state" --screenshot "$out/$file" \
    --screenshot-screen "$screen" --exit-after-screenshot &
  pid=$!
  for step in "${via[@]}"; do
    wait_for_screen "${step%%:*}"
    if [[ ${step#*:} == key=* ]]; then press "${step#*:key=}"; else click "${step#*:}"; fi
  done
  if ! timeout 60 tail --pid="$pid" -f /dev/null; then
    kill "$pid"
    echo "screenshots: no picture of $screen" >&2
    return 1
  fi
  wait "$pid"
  echo "$out/$file"
}

# shot FILE SCREEN ...: the picture at scale 1 in FILE, at scale 2 beside it
# (NAME@2x.png).
shot() {
  local file=$1
  shift
  shot_at 1 "$file" "$@"
  shot_at 2 "${file%.png}@2x.png" "$@"
}

shot waiting-for-device.png WaitingForDevice -- --simulate --fault=unplugged
shot up-to-date.png UpToDate -- --simulate=0.2.7
shot update-available.png UpdateAvailable -- --simulate=0.2.6
# A slow controller keeps the download going long enough for the wheel to show.
shot updating.png Updating --via UpdateAvailable:actionRect -- --simulate=0.2.6 --fault=poll-timeout=4000
shot updated.png Updated --via UpdateAvailable:actionRect -- --simulate=0.2.6
shot boot-failed.png BootFailed --via UpdateAvailable:actionRect -- --simulate=0.2.6 --fault=refuse-detach
shot failed.png Failed --via UpdateAvailable:actionRect -- --simulate=0.2.6 --fault=error-at-block=20
shot about.png About --via UpToDate:aboutButtonRect -- --simulate=0.2.7
# Escape during the download asks whether to quit (as closing the window does).
shot quit-question.png Question --via UpdateAvailable:actionRect --via Updating:key=Escape -- \
  --simulate=0.2.6 --fault=poll-timeout=4000

# A .dfu file of release 0.3.0 for the controller, given on the command line.
firmware=$work/vq4-0.3.0.dfu
"$make_image" "$firmware" 223476 0x0030 >/dev/null
dfu-suffix -v 0x3a7c -p 0x0140 -d 0x0030 -a "$firmware" >/dev/null
shot firmware-file.png UpdateAvailable -- --simulate=0.2.6 "$firmware"

# A copy with one byte of its image changed: refused, its notice naming the
# file as given (relative to the working folder).
mkdir "$work/damaged"
cp "$firmware" "$work/damaged/vq4-0.3.0.dfu"
printf '\x55' | dd of="$work/damaged/vq4-0.3.0.dfu" bs=1 seek=4096 conv=notrunc status=none
cd "$work/damaged"
shot refused-file.png Question -- --simulate=0.2.6 vq4-0.3.0.dfu
