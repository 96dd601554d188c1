#!/bin/bash
# Draws the art of our own themes and packs it into themes/*.qdl.
#   tools/make_themes.sh [BUILD_FOLDER]     (default: build)
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build}

cmake -S "$source_dir" -B "$build_dir" -G Ninja >/dev/null
ninja -C "$build_dir" kestro-make-theme-art kestro-theme

art=$(mktemp -d)
trap 'rm -rf "$art"' EXIT
"$build_dir/tools/kestro-make-theme-art" "$art"

mkdir -p "$source_dir/themes"
for list in "$art"/*.list; do
    name=$(basename "$list" .list)
    arguments=()
    while read -r height width file; do
        arguments+=(--corners "$height,$width" "$art/$file")
    done <"$list"
    "$build_dir/src/kestro-theme" pack "$source_dir/themes/$name.qdl" "${arguments[@]}"
done
