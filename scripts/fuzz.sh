#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 60), starting from the seeds kept in fuzz/ and the public picture corpus.
# Usage: scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bmp ico gif jpeg wmf emf)
build=build-fuzz

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DBRINDLEWICK_FUZZ=ON -DBRINDLEWICK_SANITIZE=ON >/dev/null
cmake --build "$build" -j 2 --target "${targets[@]/#/fuzz_}"

corpus=../shared/corpus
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
  # The targets are built in the fuzz/ folder of the build, as its CMakeLists.txt lies there.
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 \
    -artifact_prefix="$build/crash-$t-" "$work" 2>&1 | tail -n 3
done
