#!/bin/sh
# Builds the artwork renderer in a scratch folder and rewrites the PNG and ICO
# files under assets/ from their SVG sources. Run after changing those SVGs.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${TMPDIR:-/tmp}/trevo-render-art
cmake -S "$root/scripts/render-art" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out" >/dev/null
QT_QPA_PLATFORM=offscreen "$out/render-art" "$root"
