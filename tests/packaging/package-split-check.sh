#!/usr/bin/env bash
# package-split-check.sh CLI_DEB DESKTOP_DEB CLI_ROOT VERSION
# The command-line updater's package needs no display: neither its
# dependencies nor the shared libraries its unpacked program (under CLI_ROOT)
# loads name SDL or X11. The desktop updater's package depends on exactly
# this version of it, which brings the udev rule.
set -euo pipefail
cli=$1 desktop=$2 root=$3 version=$4
export LC_ALL=C.UTF-8
failed=0
fail() { echo "$*"; failed=1; }
display='sdl|x11|xext|xcb|wayland'

depends=$(dpkg-deb -f "$cli" Depends)
if grep -Eiq "$display" <<<"$depends"; then
  fail "vq4-update depends on a display library: $depends"
fi
if loaded=$(ldd "$root/usr/bin/vq4-update" | grep -Ei "$display"); then
  fail "the unpacked vq4-update loads display libraries:"$'\n'"$loaded"
fi
depends=$(dpkg-deb -f "$desktop" Depends)
[[ ", $depends," == *", vq4-update (= $version),"* ]] ||
  fail "vq4-updater does not depend on vq4-update (= $version): $depends"
exit $failed
