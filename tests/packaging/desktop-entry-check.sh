#!/usr/bin/env bash
# desktop-entry-check.sh ROOT
# The desktop updater's menu entry, as the package unpacked it under ROOT:
# desktop-file-validate has nothing to say about it (no error, no warning,
# no hint), it starts the installed program, and its icon is in the hicolor
# theme as the scalable SVG and as PNGs whose pictures are as large as the
# folders they sit in say.
set -euo pipefail
root=$1
export LC_ALL=C.UTF-8
entry=$root/usr/share/applications/vq4-updater.desktop
icons=$root/usr/share/icons/hicolor
failed=0
fail() { echo "$*"; failed=1; }

if ! said=$(desktop-file-validate "$entry" 2>&1) || [[ -n "$said" ]]; then
  fail "desktop-file-validate on $entry:"$'\n'"$said"
fi

key() { sed -n "s/^$1=//p" "$entry"; }
exec_line=$(key Exec)
[[ -x "$root/usr/bin/${exec_line%% *}" ]] || fail "Exec=$exec_line is not an installed program"

icon=$(key Icon)
[[ -f "$icons/scalable/apps/$icon.svg" ]] || fail "no scalable icon $icon.svg"
# Width and height of a PNG: the first two fields of its IHDR chunk.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4 "x" $5*16777216 + $6*65536 + $7*256 + $8 }'; }
pngs=0
for png in "$icons"/*/apps/"$icon".png; do
  [[ -f "$png" ]] || continue
  pngs=$((pngs + 1))
  folder=${png#"$icons"/}
  folder=${folder%%/*}
  signature=$(od -An -tx1 -N8 "$png" | tr -d ' ')
  [[ "$signature" == 89504e470d0a1a0a ]] || { fail "$png is not a PNG file"; continue; }
  size=$(png_size "$png")
  [[ "$size" == "$folder" ]] || fail "$png is $size pixels"
done
((pngs > 0)) || fail "no PNG icon $icon.png in $icons"
exit $failed
