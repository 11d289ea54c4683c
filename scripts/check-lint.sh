#!/usr/bin/env bash
# Lints the program's own sources with clang-tidy (.clang-tidy: bug patterns and needless
# copies), through the compile commands of a configured build folder (default build/test).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/test}
if [[ ! -f $build/compile_commands.json ]]; then
  echo "check-lint: configure $build first (cmake --preset dev)" >&2
  exit 2
fi
# Generated files (moc) are not ours to lint; the program's folders are.
mapfile -t sources < <(git ls-files 'app/*.cpp' 'panes/*.cpp' 'fileops/*.cpp' 'tools/*.cpp' 'print/*.cpp' \
  'platform/*.cpp' 'resources/*.cpp')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 8 clang-tidy -p "$build" --quiet >"$log" 2>&1 || status=$?
grep -v -E '^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$log" || true
if [[ $status -ne 0 ]]; then
  echo "check-lint: clang-tidy found the problems above" >&2
fi
exit $status
