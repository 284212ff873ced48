#!/usr/bin/env bash
# Installs what is missing, builds and starts the program with the given
# arguments. The first start creates the databases in the user's data folder.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BRELMOX_BUILD_DIR:-$ROOT/build}"

"$ROOT/scripts/setup.sh"
BRELMOX_TARGET=brelmox "$ROOT/scripts/build.sh"
exec "$BUILD_DIR/src/app/brelmox" "$@"
