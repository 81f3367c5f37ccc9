#!/usr/bin/env bash
# Builds the client and runs it. By default it talks to the local service
# stand-in (trevo-sandbox), which this script starts on a loopback port and
# stops again when the client exits. TREVO_API_ORIGIN=https://... runs it
# against another service instead.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

"$root/scripts/install-deps.sh"

port="${TREVO_SANDBOX_PORT:-18765}"
origin="${TREVO_API_ORIGIN:-http://127.0.0.1:$port}"

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build="$root/build-run"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTREVO_BUILD_TESTS=OFF -DTREVO_INSPECTOR=ON \
  -DTREVO_API_ORIGIN="$origin" >/dev/null
cmake --build "$build" -j 2 --target trevo trevo-sandbox trevo-core-standin

# The client runs the proxy core found beside it. Against the stand-in service
# that is the stand-in core (it routes by the rules, proxied rules through the
# stand-in's exit relay); a real core placed there is left alone.
core="$build/src/trevo-core-linux-amd64"
if [ -z "${TREVO_API_ORIGIN:-}" ] && { [ ! -e "$core" ] || [ -L "$core" ]; }; then
  ln -sf "$build/sandbox/core/trevo-core-standin" "$core"
fi

sandbox_pid=""
cleanup() { [ -n "$sandbox_pid" ] && kill "$sandbox_pid" 2>/dev/null || true; }
trap cleanup EXIT

if [ -z "${TREVO_API_ORIGIN:-}" ]; then
  "$build/sandbox/trevo-sandbox" --port "$port" &
  sandbox_pid=$!
  sleep 0.5
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; running the client under Xvfb" >&2
  xvfb-run -a -s "-screen 0 1280x1024x24" "$build/src/trevo" "$@"
else
  "$build/src/trevo" "$@"
fi
