#!/usr/bin/env bash
# Formats the sources in place: clang-format over the C++ (.clang-format),
# Prettier over the front end (app/.prettierrc.json). With --check, changes
# nothing and exits non-zero when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=write
if [[ "${1:-}" == "--check" ]]; then mode=check; fi

mapfile -t cxx < <(git ls-files -- '*.cpp' '*.hpp' '*.h')
if [[ $mode == write ]]; then
  printf '%s\0' "${cxx[@]}" | xargs -0 -n 20 -P 2 clang-format -i
  (cd app && npx prettier --write --log-level warn .)
else
  printf '%s\0' "${cxx[@]}" | xargs -0 -n 20 -P 2 clang-format --dry-run --Werror
  (cd app && npx prettier --check --log-level warn .)
fi
