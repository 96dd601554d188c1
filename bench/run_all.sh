#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its ratio against its peer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRO_BUILD_DIR:-$root/build}
bash "$root/tools/build.sh"
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
echo "== cpu_use"
bash "$root/bench/cpu_use.sh" "$build"
