#!/usr/bin/env bash
# Builds, then runs every benchmark (each against its peer in the same run) and the
# desktop measurements (CPU shown and hidden, wake-ups, memory, start-up), and ends
# with one table of all figures: figure, ours, peer, ratio (ours / peer), goal.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRO_BUILD_DIR:-$root/build}
# --no-build measures what the build folder already holds.
[ "${1:-}" = "--no-build" ] || bash "$root/tools/build.sh" -DKESTRO_BUILD_BENCH=ON

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
# Runs one measurement, showing its output and keeping its table rows.
measure() {
  local out
  out=$(mktemp)
  echo "== $*"
  "$@" 2>&1 | tee "$out" || echo "== failed: $*"
  grep '^TABLE|' "$out" >>"$rows" || true
  rm -f "$out"
}

for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue # skip the build's own folders (automoc)
  measure "$b" --benchmark_min_time=0.2
done
export KESTRO_BIN_DIR=$build/src
measure bash "$root/bench/cpu_use.sh" "$build"
measure bash "$root/bench/desktop_use.sh" "$build"
measure bash "$root/bench/monitor_use.sh" "$build"

echo
echo "| figure | ours | peer | ratio | goal |"
echo "|---|---|---|---|---|"
awk -F'|' '{printf "| %s | %s | %s | %s | %s |\n", $2, $3, $4, $5, $6}' "$rows"
