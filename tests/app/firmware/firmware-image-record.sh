#!/bin/sh
# Makes a test image of 0.2.7 with the build's generator, flips one byte at
# DAMAGE_AT when given, then records it declaring RELEASE and shows the
# record.
#   firmware-image-record.sh GENERATOR RELEASE [DAMAGE_AT]
set -e
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$1" "$dir/image.bin" 8192 0x0027
if [ -n "$3" ]; then
    printf '\377' | dd of="$dir/image.bin" bs=1 seek="$3" conv=notrunc status=none
fi
"$1" --record "$dir/image.bin" "$2" "$dir/record.h" 2>&1
cat "$dir/record.h"
