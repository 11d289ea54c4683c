#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 60), starting from the seeds kept in fuzz/ and the public picture corpus.
# Usage: scripts/fuzz.sh [seconds] [target...]
#        scripts/fuzz.sh --check   (configures only, and checks that every target is built
#                                   where this script runs it from; part of scripts/test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bmp ico gif jpeg wmf emf)
build=build-fuzz
# The targets are built in the fuzz/ folder of the build, as their CMakeLists.txt lies there.
binary() { echo "fuzz/fuzz_$1"; }

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DBRINDLEWICK_FUZZ=ON -DBRINDLEWICK_SANITIZE=ON >/dev/null
if $check; then
  built=$(ninja -C "$build" -t targets all)
  for t in "${targets[@]}"; do
    if ! grep -q "^$(binary "$t"): " <<<"$built"; then
      echo "fuzz.sh: the build does not make $(binary "$t") where this script runs it" >&2
      exit 1
    fi
  done
  echo "fuzz.sh: every target is built where it is run"
  exit 0
fi
cmake --build "$build" -j 2 --target "${targets[@]/#/fuzz_}"

corpus=tests/data/corpus
export QT_QPA_PLATFORM=offscreen
for t in "${targets[@]}"; do
  work="$build/fuzz-corpus/$t"
  mkdir -p "$work"
  seeds=(fuzz/regressions/"$t"-*)
  case $t in
    bmp|ico|gif|jpeg) seeds+=("fuzz/seeds/$t" "$corpus/$t") ;;
    wmf) seeds+=(resources/testpictures/halfred.wmf) ;;
    emf) seeds+=(resources/testpictures/halfblue.emf) ;;
  esac
  for s in "${seeds[@]}"; do
    if [ -d "$s" ]; then find "$s" -type f -exec cp -n {} "$work/" \; ; elif [ -f "$s" ]; then cp -n "$s" "$work/"; fi
  done
  echo "== fuzz_$t for ${seconds}s"
  "$build/$(binary "$t")" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 \
    -artifact_prefix="$build/crash-$t-" "$work" 2>&1 | tail -n 3
done
