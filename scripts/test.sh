#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, runs every
# test, then builds the Windows parts with mingw-w64 and runs their tests under
# Wine (scripts/test-windows.sh). Arguments go to the Linux ctest run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

"$root/scripts/install-deps.sh"

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTREVO_SANITIZE=ON >/dev/null
cmake --build "$build" -j 2
status=0
(cd "$build" && ctest -j 2 --output-on-failure --timeout 180 "$@") || status=$?
"$root/scripts/test-windows.sh" || status=1
exit $status
