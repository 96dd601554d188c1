#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: unit and widget tests on
# Qt's offscreen platform, desktop tests under Xvfb with openbox, trayer and xdotool.
# Builds the unit and widget tests again with AddressSanitizer and
# UndefinedBehaviorSanitizer, in a folder of their own (beside the first build's
# tests, at the lowest priority), and runs them there; that build leaves out the
# SSE2 loops, so the plain pixel loops are tested too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRO_BUILD_DIR:-$root/build}
bash "$root/tools/setup.sh" --tests
bash "$root/tools/build.sh" -DKESTRO_WERROR=ON

# The sanitizers' build optimises less and keeps line tables alone (what their reports
# name), which compiles and links faster and finds as much. It builds at the lowest
# priority while the first build's tests run (the desktop tests mostly wait for
# windows), so it takes only the processor time they leave.
sanitized=$build-asan
cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRO_BUILD_BENCH=OFF -DKESTRO_SIMD=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" >/dev/null
setsid nice -n 19 cmake --build "$sanitized" -j "$(nproc)" --target unit_tests >"$sanitized/build.log" 2>&1 &
sanitized_build=$!
trap 'kill -- -$sanitized_build 2>/dev/null || true' EXIT

(cd "$build" && ctest --output-on-failure -j "$(nproc)")

wait "$sanitized_build" || { cat "$sanitized/build.log"; echo "test: the sanitizers' build failed" >&2; exit 1; }
trap - EXIT
# A leak, an invalid access or undefined behaviour fails the test that shows it.
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd "$sanitized" && ctest --output-on-failure -j "$(nproc)" -L unit)
