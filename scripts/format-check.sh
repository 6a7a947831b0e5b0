#!/usr/bin/env bash
# Checks that every C++ source and header the repository tracks follows
# .clang-format; lists the files that do not and fails. With --fix it
# formats them in place instead.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [[ "${1:-}" == "--fix" ]]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "These files do not follow .clang-format (scripts/format-check.sh --fix formats them):"
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u
  exit 1
fi
