#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: once as a normal build and once
# with AddressSanitizer and UndefinedBehaviorSanitizer; then builds the fuzz targets with
# clang and runs each for 30 s on its corpus (scripts/fuzz.sh). Exits non-zero when
# anything fails. OXA_PRESETS="default" limits the run to the named builds.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || exit 1
export QT_QPA_PLATFORM=offscreen

status=0
summary=()
for preset in ${OXA_PRESETS:-default asan fuzz}; do
  echo "=== $preset: configure and build"
  if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset"; then
    summary+=("$preset: BUILD FAILED")
    status=1
    continue
  fi
  if [[ "$preset" == fuzz ]]; then
    echo "=== fuzz: every target on its corpus"
    log=$(mktemp)
    scripts/fuzz.sh 2>&1 | tee "$log"
    rc=${PIPESTATUS[0]}
    summary+=("fuzz: $(tail -n 1 "$log")")
    rm -f "$log"
    ((rc == 0)) || status=1
    continue
  fi
  echo "=== $preset: tests"
  log=$(mktemp)
  ctest --preset "$preset" 2>&1 | tee "$log"
  rc=${PIPESTATUS[0]}
  line=$(grep -E 'tests passed|tests failed' "$log" | tail -n 1)
  rm -f "$log"
  summary+=("$preset: ${line:-no tests ran}")
  ((rc == 0)) || status=1
done

echo
echo "=== summary"
printf '%s\n' "${summary[@]}"
exit $status
