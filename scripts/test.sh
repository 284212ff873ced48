#!/usr/bin/env bash
# Installs what is missing, builds everything (benchmarks included) and runs every test.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BRELMOX_BUILD_DIR:-$ROOT/build}"

"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"

# Embedded Firebird keeps lock tables per database file in its lock folder; a
# test process killed mid-write can leave one locked for good, and a later
# file with the same inode would wait on it. Each run gets a folder of its own.
FIREBIRD_LOCK="$(mktemp -d "${TMPDIR:-/tmp}/brelmox-test-lock.XXXXXX")"
export FIREBIRD_LOCK
trap 'rm -rf "$FIREBIRD_LOCK"' EXIT

cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" "$@"
