#!/usr/bin/env bash
# Wall time of the whole test run from a fresh clone: clones the repository's
# committed state into a temporary folder and times `make test` there (the
# compiler cache is shared, so a warm cache makes this the everyday figure).
# Slow: it builds and runs everything. Not part of the test run.
#
#   bench/fresh-clone-time.sh [repository]   (default: this checkout)
set -euo pipefail
repo="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
git clone --quiet "$repo" "$work/trevo"
cd "$work/trevo"
started=$(date +%s)
rc=0
make test >"$work/test.log" 2>&1 || rc=$?
elapsed=$(( $(date +%s) - started ))
tail -n 15 "$work/test.log"
printf 'fresh clone: make test took %d min %02d s (exit %d)\n' $((elapsed / 60)) $((elapsed % 60)) "$rc"
exit $rc
