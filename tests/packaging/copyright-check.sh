#!/usr/bin/env bash
# copyright-check.sh COPYRIGHT PROGRAM
# The package's copyright file names exactly the components, with their
# licences, that `PROGRAM --version` says the program is built on, in the
# same order (the list of the header's Comment, two spaces in).
set -euo pipefail
copyright=$1 program=$2
export LC_ALL=C.UTF-8

listed=$(awk '/^Comment:/ && !seen { on = 1; seen = 1; next } on && /^  [^ ]/ { sub(/^  /, ""); print; next } on && !/^ / { exit }' "$copyright")
built_on=$("$program" --version | awk '/^Built on:$/ { on = 1; next } on && /^  / { sub(/^  /, ""); print }')
if [[ -z "$built_on" ]]; then
  echo "$program --version names no components"
  exit 1
fi
if [[ "$listed" != "$built_on" ]]; then
  echo "$copyright does not list what $program --version names:"
  diff <(echo "$built_on") <(echo "$listed") || true
  exit 1
fi
