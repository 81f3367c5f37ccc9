#!/usr/bin/env bash
# Builds the Debian package of the Linux client (Release, in build-pkg/, with
# ccache) and checks it: the files it installs, its desktop entry, and that
# the binary unpacked from it starts (offscreen, a few seconds, then ended).
# Prints the package's path last.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

"$root/scripts/install-deps.sh"

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
build="$root/build-pkg"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTREVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target trevo -j "${TREVO_JOBS:-2}"
rm -f "$build"/trevo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/trevo_*.deb)"

fail() {
  echo "package-deb: $*" >&2
  exit 1
}

# The files the package installs.
contents="$(dpkg-deb -c "$deb")"
for path in ./usr/bin/trevo ./usr/share/applications/trevo.desktop ./usr/share/icons/hicolor/scalable/apps/trevo.svg; do
  grep -q " ${path}\$" <<<"$contents" || fail "$path is not in the package"
done
[ "$(dpkg-deb -f "$deb" Package)" = trevo ] || fail "the package is not named trevo"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Trevo developers <dev@trevo.invalid>" ] || fail "unexpected maintainer"
# The libraries come from dpkg-shlibdeps: without it Qt would be missing.
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6core6 libqt6quick6 libssl3 libzip4; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

scratch="$(mktemp -d)"
client=""
cleanup() {
  if [ -n "$client" ] && kill -0 "$client" 2>/dev/null; then
    kill -KILL "$client" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

dpkg -x "$deb" "$scratch/root"
desktop-file-validate "$scratch/root/usr/share/applications/trevo.desktop" || fail "the packaged desktop entry does not validate"

# The installed binary starts and keeps running: it loads its views from
# the resources compiled in and finds its QML modules on the system. Its own
# home, configuration and temporary folders keep it apart from anything else.
mkdir -p "$scratch/home" "$scratch/tmp"
env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
    XDG_CACHE_HOME="$scratch/home/.cache" TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=offscreen \
    "$scratch/root/usr/bin/trevo" >"$scratch/client.log" 2>&1 &
client=$!
sleep "${TREVO_PACKAGE_RUN_SECONDS:-5}"
if ! kill -0 "$client" 2>/dev/null; then
  wait "$client" && code=0 || code=$?
  cat "$scratch/client.log" >&2
  fail "the installed binary ended within the first seconds (exit code $code)"
fi
kill -TERM "$client"
wait "$client" 2>/dev/null || true
client=""

echo "package-deb: $deb"
