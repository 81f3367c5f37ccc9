#!/usr/bin/env bash
# Builds the Windows parts that need no Qt (the Win32 layer, the stand-in core
# and its libraries) with mingw-w64 into build-win and runs their tests under
# Wine. Arguments go to ctest. JOBS sets the build's parallelism (default 2).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
started=$(date +%s)

"$root/scripts/install-deps.sh"

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build="$root/build-win"
wine=/usr/lib/wine/wine64
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all
# HOME inside the build for Wine alone, as the CTest test has it: the prefix
# links its Desktop to HOME, and the tests write a shortcut there. (ccache
# keeps its cache under the real HOME.)
wine_home="$build/wine-home"
# No Mono or Gecko: nothing here uses them, and asking for them would stall a headless run.
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$build" "$wine_home"

# The prefix is made once, alongside the compile (it takes a while the first time).
prefix_job=""
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  ( export HOME="$wine_home"
    "$wine" wineboot -i </dev/null >"$build/wineboot.log" 2>&1 && /usr/lib/wine/wineserver -w ) &
  prefix_job=$!
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >/dev/null
cmake --build "$build" -j "${JOBS:-2}"

if [ -n "$prefix_job" ] && ! wait "$prefix_job"; then
  echo "test-windows: creating the Wine prefix failed (see $build/wineboot.log)" >&2
  exit 1
fi

status=0
# No terminal on standard input: Wine would give the tests a console of its own on it.
ctest --test-dir "$build" --output-on-failure "$@" </dev/null || status=$?
echo "test-windows: finished in $(( $(date +%s) - started )) s"
exit $status
