#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, runs every
# test, then builds the Windows parts with mingw-w64 and runs their tests under
# Wine (scripts/test-windows.sh), and builds and checks the Debian package
# (scripts/package-deb.sh). Arguments go to the Linux ctest run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

"$root/scripts/install-deps.sh"

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTREVO_SANITIZE=ON -DTREVO_INSPECTOR=ON >/dev/null
cmake --build "$build" -j 2
status=0
(cd "$build" && ctest -j 2 --output-on-failure --timeout 180 "$@") || status=$?
"$root/scripts/fuzz.sh" || status=1 # every fuzz target over its seeds, 2000 inputs each
"$root/scripts/test-windows.sh" || status=1
"$root/scripts/package-deb.sh" || status=1 # the Debian package: its files, desktop entry, a start of the unpacked binary
exit $status
