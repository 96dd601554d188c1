#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit and widget tests on
# Qt's offscreen platform, desktop tests under Xvfb with openbox, trayer and xdotool.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRO_BUILD_DIR:-$root/build}
bash "$root/tools/setup.sh"
bash "$root/tools/build.sh" -DKESTRO_WERROR=ON
cd "$build"
ctest --output-on-failure -j "$(nproc)"
