#!/usr/bin/env bash
# Runs every benchmark of bench/ against the build's kit, one after the
# other, each printing its figures: every bench/*.cpp program (the present
# benchmark through present.sh, on both displays), then the kit's time.
# A benchmark that cannot time what it names fails (it says why); the
# others still run, and the script ends by naming the failed ones and
# exits 1. Usage: bench/run-all.sh BUILD
set -uo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
failed=()
run() {
  local name=$1
  shift
  echo "=== bench: $name"
  if ! "$@"; then failed+=("$name"); fi
}
for src in "$here"/*.cpp; do
  name=bench_$(basename "$src" .cpp)
  if [ ! -x "$build/bench/$name" ]; then
    echo "ERROR: $build/bench/$name is not built" >&2
    failed+=("$name")
  elif [ "$name" = bench_present ]; then
    run "$name" "$here/present.sh" "$build"
  else
    run "$name" bash -c 'cd "$1" && "bench/$2"' _ "$build" "$name"
  fi
done
run kit-time "$here/kit-time.sh" "$build"
if [ ${#failed[@]} -gt 0 ]; then
  echo "ERROR: ${#failed[@]} benchmark(s) failed: ${failed[*]}" >&2
  exit 1
fi
echo "bench: every benchmark ran"
