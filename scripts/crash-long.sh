#!/usr/bin/env bash
# The kill -9 crash-safety harness (tests/crash_safety) with many kills:
# builds the test and its writer child, runs the kill test and prints
# "kills N corrupt M"; exits non-zero when any kill left a broken file.
#
#   scripts/crash-long.sh [kills]            default 1000
#   TREVO_CRASH_SEED=<n> scripts/crash-long.sh   replays the kill moments of a seed
#   TREVO_BUILD_DIR=<dir>                    default build-test
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kills="${1:-1000}"
build="${TREVO_BUILD_DIR:-$root/build-test}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTREVO_SANITIZE=ON >/dev/null
cmake --build "$build" --target test_crash_safety crash_writer trevo -j "${TREVO_JOBS:-2}"

out="$(mktemp)"
trap 'rm -f "$out"' EXIT
rc=0
QT_QPA_PLATFORM=offscreen \
TREVO_CRASH_KILLS="$kills" \
TREVO_CRASH_WRITER="$build/tests/crash_writer" \
TREVO_CLIENT_EXE="$build/src/trevo" \
ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0" \
LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  "$build/tests/test_crash_safety" --gtest_filter='CrashSafety.KilledWrites*' >"$out" 2>&1 || rc=$?
grep -E '^crash-safety seed' "$out" || true
grep -E '^kill [0-9]+ after|^  ' "$out" | head -n 60 || true
if ! grep -E '^kills [0-9]+ corrupt [0-9]+' "$out"; then
  tail -n 40 "$out"
  echo "kills ? corrupt ? (the run did not finish)"
  exit 1
fi
exit $rc
