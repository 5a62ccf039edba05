#!/usr/bin/env bash
# The library exports exactly its four functions.
set -euo pipefail
lib=$1
got=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort | tr '\n' ' ')
want="DELAY MPACKTIME MUNPACKTIME SETDATETIME "
if [[ "$got" != "$want" ]]; then
  echo "exports of $lib: '$got', expected '$want'" >&2
  exit 1
fi
