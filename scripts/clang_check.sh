#!/usr/bin/env bash
# Checks that every source of src/ and fuzz/ still compiles with clang, the
# compiler of the fuzz configuration: clang's syntax-only pass over each file
# of a clang configuration in build-clang/ (or $BRELMOX_CLANG_DIR), in
# parallel. Only Qt's moc, cppumaker and the precompiled headers are made
# besides, so it costs a small share of a build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BRELMOX_CLANG_DIR:-$ROOT/build-clang}"
JOBS="${BRELMOX_JOBS:-$(nproc)}"

"$ROOT/scripts/setup.sh"

# Each source is checked alone, so the compile database must name each one:
# no unity batches here (an older folder without that setting gets it too).
if ! grep -qs '^BRELMOX_UNITY_BUILD:BOOL=OFF$' "$BUILD_DIR/CMakeCache.txt"; then
  CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DBRELMOX_FUZZ=ON \
    -DBRELMOX_TESTS=OFF -DBRELMOX_BENCH=OFF -DBRELMOX_UNITY_BUILD=OFF >/dev/null
fi
# moc's output, which sources include, is made straight from each target's
# autogen settings: through the build it would wait for the libraries the
# target links (resources are compiled code: no source includes them).
find "$BUILD_DIR" -name AutogenInfo.json ! -path "*_resources_*" -print0 \
  | xargs -0 -P "$JOBS" -I{} cmake -E cmake_autogen {} RelWithDebInfo
# The UNO headers cppumaker writes, which the office sources include.
ninja -C "$BUILD_DIR" src/foundation/office/uno/generated >/dev/null
# The precompiled headers, one a library, built straight from their commands
# as well: each source parses Qt's headers only once that way.
mapfile -t headers < <(ninja -C "$BUILD_DIR" -t targets all | sed -n 's/^\([^ ]*\.pch\): .*/\1/p')
(cd "$BUILD_DIR" && ninja -t commands -s "${headers[@]}" | xargs -d '\n' -n 1 -P "$JOBS" sh -c)

cd "$ROOT"
if ! git ls-files 'src/*.cpp' 'fuzz/*.cpp' \
    | xargs -P "$JOBS" -n 8 clang-check-14 -p "$BUILD_DIR" --extra-arg=-Wno-unknown-warning-option >"$BUILD_DIR/clang-check.log" 2>&1; then
  grep -E 'error:|Error while processing' "$BUILD_DIR/clang-check.log" >&2
  echo "clang cannot compile the files above (whole output: $BUILD_DIR/clang-check.log)" >&2
  exit 1
fi
