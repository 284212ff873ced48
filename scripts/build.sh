#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (or $BRELMOX_BUILD_DIR);
# with $BRELMOX_TARGET set, only that target. $BRELMOX_BUILD_TYPE sets the
# configuration of a new build folder (RelWithDebInfo when unset).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BRELMOX_BUILD_DIR:-$ROOT/build}"

export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
export CCACHE_BASEDIR="$ROOT"

if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja ${BRELMOX_BUILD_TYPE:+-DCMAKE_BUILD_TYPE="$BRELMOX_BUILD_TYPE"} "$@"
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)" ${BRELMOX_TARGET:+--target "$BRELMOX_TARGET"}
