#!/usr/bin/env bash
# The house rules that need no build: every C++ file formatted as .clang-format says, and
# the host layer (platform/) free of includes of the program's own folders.
set -euo pipefail
cd "$(dirname "$0")/.."

failed=0
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "check-style: files above are not formatted; run clang-format -i on them" >&2
  failed=1
fi

program_folders='app|panes|fileops|tools|print|resources|tests|bench|fuzz'
if git grep -nE "^#[[:space:]]*include[[:space:]]*\"($program_folders)/" -- 'platform/*' >&2; then
  echo "check-style: platform/ must not include the program's folders (lines above)" >&2
  failed=1
fi
exit $failed
