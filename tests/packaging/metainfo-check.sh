#!/usr/bin/env bash
# metainfo-check.sh ROOT VERSION
# The AppStream data, as the package unpacked it under ROOT: appstreamcli
# validates the installed tree (the metainfo file, and the menu entry and
# icon its launchable leads to) without an error, a warning or a pedantic
# remark, without looking anything up on the network; its notes are shown.
# The newest release it announces is VERSION.
set -euo pipefail
root=$1 version=$2
export LC_ALL=C.UTF-8
failed=0

status=0
said=$(appstreamcli validate-tree --no-net --pedantic "$root" 2>&1) || status=$?
echo "$said"
if ((status != 0)) || grep -qE '^ *[EWP]: ' <<<"$said"; then
  echo "appstreamcli does not accept the installed AppStream data (exit status $status)"
  failed=1
fi

shopt -s nullglob
files=("$root"/usr/share/metainfo/*.metainfo.xml)
if ((${#files[@]} != 1)); then
  echo "expected one metainfo file, found ${#files[@]}"
  exit 1
fi
# Releases are listed newest first.
release=$(grep -o '<release [^>]*version="[^"]*"' "${files[0]}" | head -n 1 | sed 's/.*version="//; s/"$//')
if [[ "$release" != "$version" ]]; then
  echo "${files[0]}: newest release \"$release\", project version $version"
  failed=1
fi
exit $failed
