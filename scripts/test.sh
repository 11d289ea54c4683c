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
  ctest --preset "$preset" -j "$jobs"
}

scripts/check-style.sh
scripts/fuzz.sh --check
run_suite dev
scripts/check-lint.sh build/test
run_suite sanitize
