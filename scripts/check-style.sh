#!/usr/bin/env bash
# The house rules that need no build: every C++ file formatted as .clang-format says, and
# the layers' includes (scripts/check-layers.cmake): platform/ sees only itself, its core
# (sysutils/, graphics/, registry/, jobs/) neither its widget layer nor Qt's widget and printing
# headers, and panes/, fileops/, tools/ and print/ see neither app/ nor a climb with ".."; and no suite waits a
# fixed time without saying why (scripts/check-qwait.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

failed=0
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror "${sources[@]}"; then
  echo "check-style: files above are not formatted; run clang-format -i on them" >&2
  failed=1
fi

# platform/ sees only itself, however an include is spelt, and its core no widget; the subsystems
# never reach app/.
if ! cmake -DROOT="$PWD" -P scripts/check-layers.cmake; then
  echo "check-style: an include crosses the layers (lines above)" >&2
  failed=1
fi

# The suites wait for events, not for a number of milliseconds (scripts/check-qwait.sh).
if ! scripts/check-qwait.sh; then
  failed=1
fi
exit $failed
