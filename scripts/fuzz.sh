#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (build-fuzz, AddressSanitizer
# and UBSan) and runs each one over its seeds (fuzz/corpus/<name>/) for a fixed
# number of inputs. Prints "target runs crashes" per target; exits non-zero
# when any target crashed (the inputs that did it are kept in
# build-fuzz/crashes/).
#
#   scripts/fuzz.sh [runs]        default 2000 inputs per target
#   scripts/fuzz.sh 1000000       the long run
#   TREVO_FUZZ_TARGETS="envelope geoip_digest" scripts/fuzz.sh 1000000   some targets only
#   TREVO_FUZZ_SEED=<n>           another seed (default 1: the same inputs every run)
#   TREVO_FUZZ_MAX_SECONDS=<n>    stop each target after n seconds even before its runs
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${1:-2000}"
build="$root/build-fuzz"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DTREVO_FUZZ=ON -DTREVO_BUILD_TESTS=OFF -DTREVO_SANITIZE=OFF >/dev/null
cmake --build "$build" --target fuzz_all -j "${TREVO_FUZZ_JOBS:-2}"

# In memory when possible: the client syncs every file it writes, which on a
# disk would make the storage targets wait more than they run.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  work="$(mktemp -d -p /dev/shm trevo-fuzz.XXXXXX)"
else
  work="$(mktemp -d)"
fi
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/crashes"
export TMPDIR="$work" # the targets' private configuration folders go with it
# A small quarantine, no fill of new blocks and short allocation stacks make
# the targets several times faster; leaks are looked for once, at the end of
# each run (per-input leak checks scan the whole heap of Qt every time).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:max_malloc_fill_size=0:quarantine_size_mb=16:malloc_context_size=8"
export LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

targets="${TREVO_FUZZ_TARGETS:-$(cd "$root/fuzz" && ls fuzz_*.cpp | grep -v fuzz_support | sed 's/^fuzz_//; s/\.cpp$//')}"
status=0
printf '%-20s %10s %8s %8s\n' target runs crashes seconds
for name in $targets; do
  mkdir -p "$work/corpus-$name" # new inputs go here; the checked-in seeds stay as they are
  log="$build/crashes/$name.log"
  started=$SECONDS
  rc=0
  "$build/fuzz/fuzz_$name" -runs="$runs" -seed="${TREVO_FUZZ_SEED:-1}" -max_len=8192 -timeout=30 \
    -rss_limit_mb=4096 -close_fd_mask=2 -max_total_time="${TREVO_FUZZ_MAX_SECONDS:-0}" -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$build/crashes/$name-" \
    "$work/corpus-$name" "$root/fuzz/corpus/$name" >"$log" 2>&1 || rc=$?
  done_runs="$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)"
  crashes=0
  if [ "$rc" -ne 0 ]; then
    crashes=1
    status=1
  fi
  printf '%-20s %10s %8s %8s\n' "$name" "${done_runs:-?}" "$crashes" "$((SECONDS - started))"
  if [ "$rc" -ne 0 ]; then
    echo "---- $name (exit $rc): last lines of $log" >&2
    tail -n 40 "$log" >&2
  fi
done
exit $status
