#!/usr/bin/env bash
# Configures and builds everything into build/ (or $KESTRO_BUILD_DIR). Arguments go
# to cmake's configure step: -DKESTRO_BUILD_BENCH=ON adds the benchmarks,
# -DBUILD_TESTING=OFF leaves the tests out. A plain build reports warnings without
# failing on them; tools/test.sh asks for -Werror. Where ccache is installed the
# compiler runs through it (cmake/KestroBuildSpeed.cmake).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRO_BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRO_WERROR=OFF "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
