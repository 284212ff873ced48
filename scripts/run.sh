#!/usr/bin/env bash
# Installs what is missing, builds and starts the program with the given
# arguments. The first start creates the databases in the user's data folder.
#
# The program builds in build-run/ (or $BRELMOX_RUN_DIR) as a Release: without
# debug information it compiles in about 70% of the CPU time and is 14 MB
# instead of 100. Developers keep build/ (RelWithDebInfo) for debugging.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BRELMOX_RUN_DIR:-$ROOT/build-run}"
PROGRAM="$BUILD_DIR/src/app/brelmox"

# CPU seconds (user and system) of a cold Release build of the program with
# an empty compiler cache, as scripts/build_figures.sh measures them.
COLD_PROGRAM_CPU_SECONDS=860

"$ROOT/scripts/setup.sh"
if [ ! -x "$PROGRAM" ]; then
  cores="$(nproc)"
  # Linking and the first headers keep some cores idle: a third on top.
  minutes=$(( (COLD_PROGRAM_CPU_SECONDS * 4 / 3 / cores + 59) / 60 ))
  echo "The program is not built yet: its first build takes about $minutes min on $cores cores" \
       "(less when the compiler cache holds an earlier build)." >&2
fi
BRELMOX_BUILD_DIR="$BUILD_DIR" BRELMOX_BUILD_TYPE=Release BRELMOX_TARGET=brelmox "$ROOT/scripts/build.sh"
exec "$PROGRAM" "$@"
