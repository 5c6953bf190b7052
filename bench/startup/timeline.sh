#!/usr/bin/env bash
# Where the app's start-up time goes: starts the automation build (build/bin/yanhai-automation)
# under Xvfb through WebKitWebDriver, over the full dict.db when it is built, RUNS times
# (default 5), and prints the median and spread of each step from the process's launch: web view
# load started, entry document served and parsed, the page's own marks (entry script
# evaluated, dictionary open, views' code evaluated, first render, first frame, final look).
# Figures only; it never fails on speed. WebDriver adds its own session start to "load started".
#   bench/startup/timeline.sh [BIN_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(realpath "${1:-$root/build/bin}")
[ -x "$bin/yanhai-automation" ] || { echo "timeline: $bin/yanhai-automation is not built" >&2; exit 1; }

work=$(mktemp -d /tmp/yanhai-timeline.XXXXXX)
xvfb_pid=""
driver_pid=""
# The driver can linger after its last session; it gets two seconds, then is killed.
stop() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 20); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  [ -n "$driver_pid" ] && stop "$driver_pid"
  [ -n "$xvfb_pid" ] && stop "$xvfb_pid"
  rm -rf "$work"
}
trap cleanup EXIT

if [ -f "$root/build/dict.db" ]; then
  ln -s "$(realpath "$root/build/dict.db")" "$work/dict.db"
else
  sqlite3 "$work/dict.db" <"$root/page/tests/fixtures/dict.sql" >/dev/null
fi
# The browser binary the driver starts: notes the launch time (ms since the epoch), then becomes
# the app.
cat >"$work/launch.sh" <<LAUNCH
#!/bin/sh
date +%s%3N >"$work/launched"
exec "$bin/yanhai-automation"
LAUNCH
chmod +x "$work/launch.sh"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config NO_AT_BRIDGE=1

port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
(cd "$work" && exec WebKitWebDriver --port="$port" >"$work/driver.log" 2>&1) &
driver_pid=$!
ready() { node -e 'fetch(process.argv[1]).then((r) => process.exit(r.ok ? 0 : 1), () => process.exit(1))' \
  "http://127.0.0.1:$port/status"; }
for _ in $(seq 50); do ready && break; sleep 0.2; done

YANHAI_DRIVER_URL="http://127.0.0.1:$port" YANHAI_LAUNCHER=$work/launch.sh \
  YANHAI_LAUNCHED=$work/launched RUNS=${RUNS:-5} node "$root/bench/startup/timeline.mjs"
