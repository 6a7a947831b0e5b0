#!/usr/bin/env bash
# package-contents-check.sh DEB FILES ROOT VERSION
# Unpacks a Debian package into ROOT (emptied first) with dpkg -x and checks
# that it holds exactly the files listed in FILES with their permissions, all
# owned by root, that its control data and changelog carry VERSION and the
# dependencies found from the shared libraries, and, where it holds
# vq4-update, that the unpacked program runs: it reports VERSION and updates
# a simulated controller.
set -euo pipefail
deb=$1 files=$2 root=$3 version=$4
export LC_ALL=C.UTF-8
failed=0
fail() { echo "$*"; failed=1; }

rm -rf "$root"
mkdir -p "$root"
dpkg -x "$deb" "$root"

if ! diff -u <(grep -v '^#' "$files" | sort) <(cd "$root" && find . ! -type d -printf '%M %P\n' | sort); then
  fail "the package does not hold the files of $files (- expected, + found)"
fi
if others=$(dpkg-deb -c "$deb" | awk '$2 != "root/root"') && [[ -n "$others" ]]; then
  fail "not owned by root:"$'\n'"$others"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[[ "$(field Version)" == "$version" ]] || fail "package version $(field Version), project version $version"
[[ "$(field Depends)" == *libusb-1.0-0* ]] || fail "the dependencies do not come from the shared libraries: $(field Depends)"
package=$(field Package)
changelog=$(zcat "$root/usr/share/doc/$package/changelog.gz" | head -n 1)
[[ "$changelog" == "$package ($version) "* ]] || fail "changelog starts with: $changelog"

program=$root/usr/bin/vq4-update
[[ -e "$program" ]] || exit $failed
said=$("$program" --version) || fail "vq4-update --version failed"
[[ "${said%%$'\n'*}" == "vq4-update $version" ]] || fail "vq4-update --version starts with \"${said%%$'\n'*}\""
if ! update=$(LUMO_TIME_SCALE=0.01 "$program" --simulate=0.2.6 --yes update 2>&1) ||
   [[ "$update" != *"Updated to revision 0.2.7."* ]]; then
  fail "the unpacked vq4-update did not update a simulated controller:"$'\n'"$update"
fi
exit $failed
