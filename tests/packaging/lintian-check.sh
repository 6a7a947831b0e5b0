#!/usr/bin/env bash
# lintian-check.sh DEB
# lintian accepts the Debian package: no error and no warning. Its notes
# (informational and pedantic tags) are shown but do not fail the check.
set -euo pipefail
# lintian says at length that running it as root is not recommended; it
# reads the package only.
lintian --fail-on error,warning --display-info --pedantic "$1" 2> >(grep -v 'root privileges' >&2)
