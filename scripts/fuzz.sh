#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 60), starting from its seeds (fuzz/targets.cmake names them: the seeds kept in
# fuzz/, the regression inputs and the public picture corpus).
# Usage: scripts/fuzz.sh [seconds] [target...]
#        scripts/fuzz.sh --check   (configures only, and checks that every target of
#                                   fuzz/targets.cmake is built where this script runs it
#                                   from and has its seeds; part of scripts/test.sh, where
#                                   the tests then run every target over its seeds)
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
seconds=${1:-60}
shift || true

# One line per target: its name, then its seeds, separated by tabs.
declare -A seeds_of=()
all=()
while IFS=$'\t' read -r -a fields; do
  all+=("${fields[0]}")
  seeds_of[${fields[0]}]="$(printf '%s\n' "${fields[@]:1}")"
done < <(cmake -P fuzz/list-targets.cmake)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for t in "${targets[@]}"; do
  if [ -z "${seeds_of[$t]+set}" ]; then
    echo "fuzz.sh: no target $t in fuzz/targets.cmake" >&2
    exit 1
  fi
done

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
    while IFS= read -r s; do
      if [ ! -e "$s" ]; then
        echo "fuzz.sh: the seed $s of $t does not exist" >&2
        exit 1
      fi
    done <<<"${seeds_of[$t]}"
  done
  echo "fuzz.sh: every target is built where it is run, with its seeds"
  exit 0
fi
cmake --build "$build" -j 2 --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
for t in "${targets[@]}"; do
  work="$build/fuzz-corpus/$t"
  mkdir -p "$work"
  while IFS= read -r s; do
    if [ -d "$s" ]; then find "$s" -type f -exec cp -n {} "$work/" \; ; elif [ -f "$s" ]; then cp -n "$s" "$work/"; fi
  done <<<"${seeds_of[$t]}"
  for s in fuzz/regressions/"$t"-*; do
    [ -f "$s" ] && cp -n "$s" "$work/"
  done
  echo "== fuzz_$t for ${seconds}s"
  "$build/$(binary "$t")" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=20 \
    -artifact_prefix="$build/crash-$t-" "$work" 2>&1 | tail -n 3
done
