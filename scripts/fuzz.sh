#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz (the fuzz preset, built before) for a while on a
# copy of its kept corpus (fuzz/corpus/<name>/ for build/fuzz/fuzz/fuzz_<name>), all at
# once, so the corpus in the source tree stays as it is. Exits non-zero when a target
# finds a fault (its input is kept in build/fuzz/findings/<name>/) or does not run.
# OXA_FUZZ_SECONDS (default 30) is the time of each target; arguments name the targets
# to run (default: every corpus folder). OXA_FUZZ_KEEP names a folder to keep each
# target's log and grown corpus in (<folder>/<name>/). The last line is the summary.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${OXA_FUZZ_SECONDS:-30}
bin=build/fuzz/fuzz
findings=build/fuzz/findings
if (($# > 0)); then
  names=("$@")
else
  names=()
  for d in fuzz/corpus/*/; do names+=("$(basename "$d")"); done
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen

if [[ -n "${OXA_FUZZ_KEEP:-}" ]]; then
  work=$OXA_FUZZ_KEEP
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

for name in "${names[@]}"; do
  mkdir -p "$work/$name/corpus" "$work/$name/found"
  cp fuzz/corpus/"$name"/* "$work/$name/corpus/" 2>/dev/null
  if [[ ! -x "$bin/fuzz_$name" ]]; then
    echo "no target $bin/fuzz_$name" >"$work/$name/log"
    echo 1 >"$work/$name/rc"
    continue
  fi
  (
    "$bin/fuzz_$name" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      -artifact_prefix="$work/$name/found/" "$work/$name/corpus" >"$work/$name/log" 2>&1
    echo $? >"$work/$name/rc"
  ) &
done
wait

failed=()
for name in "${names[@]}"; do
  rc=$(cat "$work/$name/rc")
  runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$work/$name/log" | grep -oE '[0-9]+$')
  speed=$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$work/$name/log" | grep -oE '[0-9]+$')
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9]+[a-zA-Z]*' "$work/$name/log" | tail -n 1)
  if [[ "$rc" == 0 ]]; then
    echo "fuzz_$name: passed, ${runs:-?} inputs in ${seconds} s (${speed:-?}/s, ${cov:-no coverage line})"
  else
    failed+=("fuzz_$name")
    echo "fuzz_$name: FAILED (exit $rc); the end of its output:"
    tail -n 40 "$work/$name/log" | sed 's/^/    /'
    if compgen -G "$work/$name/found/*" >/dev/null; then
      mkdir -p "$findings/$name"
      cp "$work/$name/found/"* "$findings/$name/"
      echo "    the input is kept in $findings/$name/"
    fi
  fi
done

total=${#names[@]}
if ((${#failed[@]} == 0)); then
  echo "$total of $total fuzz targets passed (${seconds} s each)"
else
  echo "${#failed[@]} of $total fuzz targets failed: ${failed[*]}"
  exit 1
fi
