#!/usr/bin/env bash
# Installs what is needed, builds the program (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake --preset release
cmake --build --preset release -j "$(nproc)" --target brindlewick
exec build/release/brindlewick "$@"
