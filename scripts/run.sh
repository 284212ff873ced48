#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$ROOT/scripts/setup.sh"
"$ROOT/scripts/build.sh"
echo "Brelmox: the program's start-up is not built yet; the libraries and tests are."
exit 0
