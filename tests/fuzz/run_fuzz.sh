#!/bin/bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build folder of their own and runs one.
#   tests/fuzz/run_fuzz.sh [TARGET] [SECONDS] [BUILD_FOLDER]
#       TARGET: theme (the theme file reader, the default), form (the form file
#       reader and the designer's view of a form) or png (the PNG reader, checked
#       against Qt's decoder); SECONDS defaults to 60,
#       BUILD_FOLDER to build-fuzz.
# A run past 1024 MB of memory (-rss_limit_mb, which also bounds any single
# allocation) is a finding like a crash: a small input must not cost that much.
# Findings (crash-*, leak-*, oom-*, timeout-* files) are written to the build
# folder; the corpus grows in BUILD_FOLDER/corpus-TARGET, seeded from our own
# theme files and tests/fuzz/seeds, from our own form files, or from our own
# gauge pictures.
set -euo pipefail

target=${1:-theme}
seconds=${2:-60}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${3:-$source_dir/build-fuzz}

case "$target" in
theme) program=fuzz_theme_file; seeds=("$source_dir"/themes/*.qdl "$source_dir"/tests/fuzz/seeds/theme/*) ;;
form) program=fuzz_form_file; seeds=("$source_dir"/forms/*.kfm "$source_dir"/tests/fuzz/seeds/form/*) ;;
png) program=fuzz_png_file; seeds=("$source_dir"/assets/gauge/*.png "$source_dir"/tests/fuzz/seeds/png/*) ;;
*) echo "run_fuzz.sh: unknown target '$target' (theme, form or png)" >&2; exit 2 ;;
esac

cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
    -DKESTRO_BUILD_FUZZ=ON -DBUILD_TESTING=OFF -DKESTRO_BUILD_BENCH=OFF >/dev/null
ninja -C "$build_dir" "$program"

corpus=$build_dir/corpus-$target
mkdir -p "$corpus"
cp -n "${seeds[@]}" "$corpus"/ 2>/dev/null || true

cd "$build_dir"
export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$source_dir/tests/fuzz/lsan.supp
exec ./tests/fuzz/$program -max_total_time="$seconds" -max_len=200000 -rss_limit_mb=1024 \
    -timeout=20 -print_final_stats=1 "$corpus"
