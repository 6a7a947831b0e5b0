#!/bin/sh
# Makes a small raw image whose first two words are the given initial stack
# pointer and reset handler (little-endian octal escapes), SIZE bytes long,
# with INFO_BYTES (octal escapes) at the information block's offset 0x200
# when given, and runs the build's firmware image check on it, declaring
# RELEASE when given.
#   firmware-image-check.sh CHECK_SCRIPT SP_BYTES RESET_BYTES SIZE [INFO_BYTES [RELEASE]]
set -e
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf "$2$3" > "$dir/image.bin"
if [ -n "$5" ]; then
    head -c $((0x200 - 8)) /dev/zero >> "$dir/image.bin"
    printf "$5" >> "$dir/image.bin"
fi
head -c $(($4 - $(stat -c %s "$dir/image.bin"))) /dev/zero >> "$dir/image.bin"
if [ -n "$6" ]; then
    exec cmake -DVQ4_FIRMWARE_IMAGE="$dir/image.bin" -DVQ4_FIRMWARE_RELEASE="$6" -P "$1"
fi
exec cmake -DVQ4_FIRMWARE_IMAGE="$dir/image.bin" -P "$1"
