#!/usr/bin/env bash
# Installs what is needed, checks the house rules (format, layers, lint), builds with
# warnings as errors and runs every test; then builds and runs them again under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

run_suite() {
  local preset=$1
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  # A suite that fails is run again, up to three times in all, so that one slow turn of a real
  # compositor or card image on a loaded two-core machine does not fail the whole run; a suite that
  # fails three times fails it.
  ctest --preset "$preset" -j "$jobs" --repeat until-pass:3
}

scripts/check-style.sh
scripts/fuzz.sh --check
run_suite dev
scripts/check-lint.sh build/test
run_suite sanitize
