#!/usr/bin/env bash
# Page latency benchmark: keystroke -> proposals painted and look-up -> entries painted, in
# chromium over a full-size dictionary. Usage: bench/page/run.sh [DICT_DB] (default build/dict.db).
# Needs dist/ (npm run build) and build/bin/yanhai-cli.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dict=$(realpath "${1:-$root/build/dict.db}")
if [ "$(basename "$dict")" != dict.db ] || [ ! -f "$dict" ]; then
  echo "bench/page: $dict is not a dict.db file (build one with tools/dict/build.sh)" >&2
  exit 2
fi
cd "$root"
YANHAI_BENCH_DICT="$dict" exec npx vitest run --config bench/page/vitest.config.ts --reporter=dot
