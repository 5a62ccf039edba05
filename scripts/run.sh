#!/usr/bin/env bash
# Installs what is needed, builds only what it runs (the program, kronlib, the language
# files and the simulator; scripts/test.sh builds everything), and runs OXAWIN1 against
# the simulated ammeter, with a program folder of its own, build/run-folder/: the
# configuration, the register and the data stay there from run to run; the language
# files are taken fresh from the build.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target OXAWIN1 kronlib oxa_language_files oxa-sim

program_dir=build/default/program
program=$program_dir/OXAWIN1
run_folder=build/run-folder
# The data files go into DATA/ of the program folder, as the configuration's defaults say.
mkdir -p "$run_folder/DATA"
shopt -s nullglob
languages=("$program_dir"/*.txz)
if ((${#languages[@]} == 0)); then
  echo "The build made no language files; OXAWIN1 cannot start without them." >&2
  exit 1
fi
cp -f "${languages[@]}" "$run_folder/"
export OXA_PROGRAM_FOLDER="$PWD/$run_folder"

# The simulated ammeter answers on COM1 unless OXA_COM1 names a port.
if [[ -z "${OXA_COM1:-}" ]]; then
  link=$(mktemp -u /tmp/oxa-com1.XXXXXX)
  build/default/sim/oxa-sim --quiet --link "$link" >/dev/null &
  sim=$!
  # The simulator ends with the program, however the program ends.
  trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null' EXIT
  for _ in $(seq 50); do [[ -e "$link" ]] && break; sleep 0.1; done
  export OXA_COM1="$link"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display: OXAWIN1 runs on a virtual one (xvfb-run) where nothing can be seen; end it with Ctrl+C." >&2
  xvfb-run -a "$program" "$@"
else
  "$program" "$@"
fi
