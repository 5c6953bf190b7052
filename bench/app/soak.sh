#!/usr/bin/env bash
# A day of use in the app: LOOKUPS look-ups (default 3000) of headwords sampled across the whole
# dictionary through the detail view's search box, a reverse look-up every 50th, home and back
# every 200th; prints at fixed marks the RSS and PSS of each process of the app's tree, the
# JavaScript heap after the engine's last collection, page errors and blank views. Drives
# build/bin/yanhai-automation under Xvfb through WebKitWebDriver. Never fails on figures.
#   [LOOKUPS=N] bench/app/soak.sh [DICT_DB]   (default build/dict.db; YANHAI_BIN_DIR picks a build;
#   KEEP_WORK=FILE keeps the driver's log, with the engine's GC lines, in FILE; POOL=N draws all
#   look-ups from N headwords, so that the caches of characters never seen before do not grow;
#   STAY=1 stays on the detail view throughout, with no reverse look-up and no move home;
#   PACE=none starts each look-up once its keystroke is drawn, without waiting for its result)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=start.sh
. "$root/bench/app/start.sh"
bench_start soak "${1:-}"
# The engine's own account of its JavaScript heap: one line per collection, in the driver's log
# (the app's output goes there).
export JSC_logGC=1
session_driver

cd "$root"
YANHAI_BENCH_WORK=$work YANHAI_BENCH_DICT=$dict YANHAI_BENCH_GC_LOG=$work/driver.log \
  npx vitest run --config bench/app/vitest.config.ts --reporter=dot bench/app/soak.ts
