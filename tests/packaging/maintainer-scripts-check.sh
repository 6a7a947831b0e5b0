#!/usr/bin/env bash
# maintainer-scripts-check.sh DEB VENDOR
# The package's postinst and postrm reload udev's rules and replay the events
# of the controller's vendor (hex VENDOR) where udev runs, do nothing where it
# does not (a container, a chroot), and never fail an installation or removal
# because udevadm does. They run against a stand-in udevadm that records its
# arguments, in a private mount namespace whose /run holds udev's control
# socket or not (sandbox.sh).
set -euo pipefail
deb=$1 vendor=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/sandbox.sh"
enter_sandbox "$here/maintainer-scripts-check.sh" "$@"

work=/run/check
mkdir -p $work/bin
dpkg-deb -e "$deb" $work/control
cat >$work/bin/udevadm <<'UDEVADM'
#!/bin/sh
echo "$*" >>/run/check/calls
exit "${UDEVADM_STATUS:-0}"
UDEVADM
chmod +x $work/bin/udevadm
export PATH=$work/bin:$PATH

reload="control --reload-rules|trigger --action=change --subsystem-match=usb --attr-match=idVendor=$vendor"
failed=0
# script argument udev-running udevadm-status expected-calls
while read -r script argument running status expected; do
  rm -f $work/calls
  rm -rf /run/udev
  if [[ "$running" == yes ]]; then
    mkdir -p /run/udev
    perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0], Listen => 1) or die "$!\n"' /run/udev/control
  fi
  [[ "$expected" == none ]] && expected=""
  expected=${expected//|/$'\n'}
  expected=${expected//_/ }
  if ! output=$(UDEVADM_STATUS=$status $work/control/$script "$argument" 2>&1); then
    echo "$script $argument (udev running: $running, udevadm exits $status) failed:"
    echo "$output"
    failed=1
  fi
  calls=$(cat $work/calls 2>/dev/null || true)
  if [[ "$calls" != "$expected" ]]; then
    echo "$script $argument (udev running: $running): udevadm was called with"
    echo "${calls:-(nothing)}"
    echo "instead of"
    echo "${expected:-(nothing)}"
    failed=1
  fi
done <<CASES
postinst configure yes 0 ${reload// /_}
postinst configure yes 1 ${reload// /_}
postinst configure no 0 none
postrm remove yes 0 ${reload// /_}
postrm purge yes 1 ${reload// /_}
postrm remove no 0 none
postrm upgrade yes 0 none
CASES
exit $failed
