#!/usr/bin/env bash
# In-app latency benchmark: drives build/bin/yanhai-automation (the app with WebDriver enabled)
# under Xvfb through WebKitWebDriver, over a full-size dictionary, and prints each figure's
# median, p95 and ratio to the baseline of the same run, with the split between the query, the
# DOM update and the painted frame, and the memory of the app's process tree. Never fails on speed.
#   bench/app/run.sh [DICT_DB]     (default build/dict.db; YANHAI_BIN_DIR picks another build)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=start.sh
. "$root/bench/app/start.sh"
bench_start app "${1:-}"
session_driver

cd "$root"
YANHAI_BENCH_WORK=$work YANHAI_BENCH_DICT=$dict \
  npx vitest run --config bench/app/vitest.config.ts --reporter=dot bench/app/latency.ts
