#!/bin/bash
# Builds the theme file fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of its own and runs it.
#   tests/fuzz/run_fuzz.sh [SECONDS] [BUILD_FOLDER]    (defaults: 60, build-fuzz)
# Findings (crash-*, leak-*, timeout-* files) are written to the build folder; the
# corpus grows in BUILD_FOLDER/corpus, seeded from themes/*.qdl and tests/fuzz/seeds.
set -euo pipefail

seconds=${1:-60}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${2:-$source_dir/build-fuzz}

cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DKESTRO_BUILD_FUZZ=ON -DKESTRO_BUILD_TESTS=OFF -DKESTRO_BUILD_BENCH=OFF >/dev/null
ninja -C "$build_dir" fuzz_theme_file

corpus=$build_dir/corpus
mkdir -p "$corpus"
cp -n "$source_dir"/themes/*.qdl "$source_dir"/tests/fuzz/seeds/* "$corpus"/ 2>/dev/null || true

cd "$build_dir"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec ./tests/fuzz/fuzz_theme_file -max_total_time="$seconds" -max_len=200000 -rss_limit_mb=4096 \
    -timeout=20 "$corpus"
