#!/usr/bin/env bash
# A suite waits for the event it needs (QTRY_*, QSignalSpy::wait, QTest::qWaitFor...), not for a
# number of milliseconds: a fixed wait is too short on a loaded machine and too long everywhere
# else. A bare QTest::qWait(N) is refused unless a comment on its line says why nothing better
# can be waited for there ("// spins the loop once so queued calls run" and the like).
# Run as: scripts/check-qwait.sh [root]; checks every .cpp and .h under <root>/tests and fails
# naming each line that waits without a reason. ctest runs it, and so does scripts/check-style.sh.
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"
[ -d tests ] || { echo "check-qwait: no tests/ folder under $root" >&2; exit 2; }

mapfile -d '' files < <(find tests -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || exit 0

# The code of a line is what comes before its first "//"; a reason is a comment of two words or
# more after it. A line that is itself a comment ("//", "/*" or " * ") is prose, not a wait.
awk '
  {
    line = $0
    if (line ~ /^[ \t]*(\/\/|\/\*|\*)/) next
    code = line; comment = ""
    at = index(line, "//")
    if (at > 0) { code = substr(line, 1, at - 1); comment = substr(line, at + 2) }
    if (code !~ /(^|[^A-Za-z0-9_])qWait[ \t]*\(/) next
    if (comment ~ /[A-Za-z]+[^A-Za-z]+[A-Za-z]+/) next
    printf "%s:%d: a bare qWait; wait for the event (QTRY_*, QSignalSpy::wait, qWaitFor) or say why on the line\n", FILENAME, FNR
    bad = 1
  }
  END { exit bad }
' "${files[@]}" || {
  echo "check-qwait: fixed waits without a reason (lines above)" >&2
  exit 1
}
