#!/bin/sh
# Makes a small raw image whose first two words are the given initial stack
# pointer and reset handler (little-endian octal escapes), SIZE bytes long,
# and runs the build's firmware image check on it.
#   firmware-image-check.sh CHECK_SCRIPT SP_BYTES RESET_BYTES SIZE
set -e
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf "$2$3" > "$dir/image.bin"
head -c $(($4 - 8)) /dev/zero >> "$dir/image.bin"
exec cmake -DVQ4_FIRMWARE_IMAGE="$dir/image.bin" -P "$1"
