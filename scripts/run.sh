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
# The simulated ammeter answers on COM1 unless OXA_COM1 names a port.
if [[ -z "${OXA_COM1:-}" ]]; then
  link=$(mktemp -u /tmp/oxa-com1.XXXXXX)
  build/default/sim/oxa-sim --quiet --link "$link" >/dev/null &
  sim=$!
  trap 'kill "$sim" 2>/dev/null' EXIT
  for _ in $(seq 50); do [[ -e "$link" ]] && break; sleep 0.1; done
  export OXA_COM1="$link"
fi
"$program" "$@"
