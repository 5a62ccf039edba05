#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the system need.
# Idempotent: when everything is present it only asks dpkg and returns.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # Qt 6: widgets, printing, SQL with the SQLite driver, test library
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  # Qt's own dialogs and buttons in Czech and Croatian (qtbase_cs.qm, qtbase_hr.qm)
  qt6-translations-l10n
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # printed pages are read back from their PDF by the tests
  poppler-utils
  # the fuzz targets: clang with its libFuzzer and sanitizer runtimes
  clang libclang-rt-14-dev
  # tables on disk can be inspected with the sqlite3 shell
  sqlite3
  # the technical records are read through shapelib's dBase functions
  libshp-dev
  # setup expands the SZDD-compressed installer
  libmspack-dev
  # fonts metric-compatible with Arial and Courier, and a virtual display
  fonts-liberation2 fontconfig xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install packages" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
