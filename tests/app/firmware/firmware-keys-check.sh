#!/bin/sh
# Runs the build's check of VQ4_FIRMWARE_PUBLIC_KEYS on the keys given, one
# a line as the build writes them, and shows the source it makes. MAKER
# stands for the public key line of a key pair made with minisign here.
#   firmware-keys-check.sh CHECKER KEY...
set -e
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
checker=$1
shift
minisign -G -W -p "$dir/maker.pub" -s "$dir/maker.key" >/dev/null
maker=$(sed -n 2p "$dir/maker.pub")
for key in "$@"; do
    if [ "$key" = MAKER ]; then key=$maker; fi
    printf '%s\n' "$key"
done >"$dir/keys.txt"
"$checker" "$dir/keys.txt" "$dir/keys.cpp" 2>&1
sed "s|$maker|MAKER|" "$dir/keys.cpp"
