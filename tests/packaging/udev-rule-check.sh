#!/usr/bin/env bash
# udev-rule-check.sh RULE VENDOR PRODUCT DFU-PRODUCT
# Runs the controller's udev rule through udev itself (udevadm test) against
# USB devices shown by umockdev: udev reads the rule without complaint, tags
# the controller with "uaccess" in both modes (VENDOR:PRODUCT and
# VENDOR:DFU-PRODUCT, hex) so that the system's seat rule grants the logged-in
# user access, and leaves other devices alone.
#
# udevadm test reads the system's rule folders and writes udev's database and
# /dev links, so it runs in a private mount namespace where those folders hold
# only this rule and the seat rule, and /run and /dev are empty (sandbox.sh).
set -euo pipefail
rule=$1 vendor=$2 product=$3 dfu_product=$4
here=$(cd "$(dirname "$0")" && pwd)

source "$here/sandbox.sh"
enter_sandbox "$here/udev-rule-check.sh" "$@"
mkdir -p /run/check/rules /run/check/empty /run/check/dev /run/udev/rules.d
for node in null zero random urandom; do
  touch "/run/check/dev/$node"
  mount --bind "/dev/$node" "/run/check/dev/$node"
done
mount --rbind /run/check/dev /dev
cp "$rule" /run/check/rules/
seat_rule=/usr/lib/udev/rules.d/73-seat-late.rules
[[ -f "$seat_rule" ]] && cp "$seat_rule" /run/check/rules/
for folder in /etc/udev/rules.d /usr/local/lib/udev/rules.d; do
  [[ -d "$folder" ]] && mount --bind /run/check/empty "$folder"
done
mount --bind /run/check/rules /usr/lib/udev/rules.d

rule_name=$(basename "$rule")
failed=0
# vendor product tagged
while read -r case_vendor case_product tagged; do
  # Each device is new to udev: no database entry or link of the one before.
  rm -rf /run/udev/data /run/udev/tags /dev/char
  syspath=/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1
  cat >/run/check/device <<DEVICE
P: ${syspath#/sys}
N: bus/usb/001/002
E: DEVNAME=/dev/bus/usb/001/002
E: DEVTYPE=usb_device
E: SUBSYSTEM=usb
E: BUSNUM=001
E: DEVNUM=002
E: MAJOR=189
E: MINOR=1
A: idVendor=$case_vendor
A: idProduct=$case_product
A: busnum=1
A: devnum=2
DEVICE
  output=$(umockdev-run -d /run/check/device -- udevadm test --action=add "$syspath" 2>&1) || {
    echo "udevadm test failed for $case_vendor:$case_product:"
    echo "$output"
    failed=1
    continue
  }
  complaints=$(grep -F "$rule_name" <<<"$output" | grep -v '^Reading rules file' || true)
  if [[ -n "$complaints" ]]; then
    echo "udev complains about the rule:"
    echo "$complaints"
    failed=1
  fi
  has_tag=no
  grep -q '^TAGS=.*:uaccess:' <<<"$output" && has_tag=yes
  if [[ "$has_tag" != "$tagged" ]]; then
    echo "$case_vendor:$case_product: uaccess tag $has_tag, expected $tagged"
    failed=1
  fi
  if [[ "$tagged" == yes && -f "$seat_rule" ]] && ! grep -q "^run: 'uaccess'" <<<"$output"; then
    echo "$case_vendor:$case_product: the seat rule does not grant access (is the rule numbered after it?)"
    failed=1
  fi
done <<CASES
$vendor $product yes
$vendor $dfu_product yes
$vendor $(printf '%04x' $((16#$product + 1))) no
1d6b $product no
CASES
exit $failed
