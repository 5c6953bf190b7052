#!/usr/bin/env bash
# Tests of the dictionary builder: unit and subset tests, then checks of the full-size build/dict.db.
# Ends with "N passed, N failed"; exits non-zero on any failure.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
sources=${DICT_SOURCES:-${YANHAI_DATA:-$root/../shared/data}}
args=("$root/build/dict.db")
[ -d "$sources" ] && args+=("$sources")

# Installs, compiles and (re)builds the full dictionary when an input changed.
if ! "$here/build.sh" "${args[@]}"; then
  echo "dict: the build failed"
  echo "0 passed, 1 failed"
  exit 1
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
[ -d "$sources/shuowen" ] && export DICT_SOURCES=$sources
DICT_FULL_DB=$root/build/dict.db node --test --test-reporter=tap "$here"/out/test/*.test.js 2>&1 | tee "$log" |
  grep -E '^(not ok|# (\\# )?(figures|Subtest|tests|pass|fail|skipped|\[dict|dict\.db|  ))|^ +not ok|^ +error:' | sed 's/^# \\# /# /'
status=${PIPESTATUS[0]}
passed=$(grep -E '^# pass [0-9]+' "$log" | tail -1 | awk '{print $3}')
failed=$(grep -E '^# fail [0-9]+' "$log" | tail -1 | awk '{print $3}')
passed=${passed:-0}
failed=${failed:-0}
[ "$status" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1
"$root/tools/fonts/coverage.py" "$root/build/dict.db" && passed=$((passed + 1)) || { failed=$((failed + 1)); status=1; }
echo "$passed passed, $failed failed"
[ "$status" -eq 0 ] && [ "$failed" -eq 0 ]
