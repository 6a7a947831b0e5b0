#!/usr/bin/env bash
# man-page-check.sh PAGE PROGRAM
# The man page formats without a single warning, and it states what
# `PROGRAM --help` prints: every option (also those for tests and
# documentation), every fault name and every exit code with its meaning, so
# the two cannot drift apart.
set -euo pipefail
page=$1 program=$2
export LC_ALL=C.UTF-8
failed=0

warnings=$(
  groff -ww -z -t -man "$page" 2>&1
  MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null
)
if [[ -n "$warnings" ]]; then
  echo "$page: formatting warnings:"
  echo "$warnings"
  failed=1
fi

# The page as a reader sees it, on one line, words separated by one space.
text=$(MANWIDTH=1000 man --nj --nh -l "$page" 2>/dev/null | col -b | tr -s '[:space:]' ' ')
states() { [[ " $text " == *" $1"[\ ,.\;:\)=\[]* ]]; }

help=$("$program" --help)
section() { awk -v head="$1" '$0 == head { on = 1; next } on && /^[^ ]/ { exit } on && NF { print }' <<<"$help"; }

# The program's options and those it keeps for tests and documentation.
mapfile -t options < <({ section "Options:"; section "For tests and documentation:"; } | grep -oE '(^|[[:space:][])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z-]+' | sort -u)
if ((${#options[@]} == 0)); then
  echo "$program --help lists no options; the check cannot read it"
  failed=1
fi
for option in "${options[@]}"; do
  states "$option" || { echo "$page does not state the option $option"; failed=1; }
done

mapfile -t faults < <(sed -n 's/^Faults: //p' <<<"$help" | tr ',' '\n' | tr -d ' ')
for fault in "${faults[@]}"; do
  [[ -z "$fault" ]] && continue
  states "$fault" || { echo "$page does not state the fault $fault"; failed=1; }
done

while read -r code meaning; do
  states "$code $meaning" || { echo "$page does not state exit code $code as \"$meaning\""; failed=1; }
done < <(section "Exit codes:")

exit $failed
