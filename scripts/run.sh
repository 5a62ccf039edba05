#!/usr/bin/env bash
# Installs what is needed, builds, and runs OXAWIN1 against the simulated ammeter.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

program=build/default/program/OXAWIN1
if [[ ! -x "$program" ]]; then
  echo "Built the library and the tests; the program OXAWIN1 is not part of this build yet."
  exit 0
fi
exec "$program" "$@"
