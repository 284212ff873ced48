#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $BRELMOX_ASAN_DIR) and runs every test there; extra
# arguments go to ctest, e.g. `scripts/sanitize.sh -R '^platform_ui\.'`.
# Any sanitizer report stops the test that made it.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BRELMOX_ASAN_DIR:-$ROOT/build-asan}"
JOBS="${BRELMOX_JOBS:-$(nproc)}"

export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="$ROOT"

# gcc warns of out-of-bounds reads in the graphics loader that its guards rule
# out; under the sanitizer's instrumentation that warning is no error.
SANITIZE_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DBRELMOX_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$SANITIZE_FLAGS -Wno-error=array-bounds" \
    -DCMAKE_C_FLAGS="$SANITIZE_FLAGS" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi
cmake --build "$BUILD_DIR" --parallel "$JOBS"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0:halt_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# Each run gets a lock folder of its own (see scripts/test.sh).
FIREBIRD_LOCK="$(mktemp -d "${TMPDIR:-/tmp}/brelmox-asan-lock.XXXXXX")"
export FIREBIRD_LOCK
trap 'rm -rf "$FIREBIRD_LOCK"' EXIT

cd "$BUILD_DIR"
ctest --output-on-failure -j"$JOBS" "$@"
