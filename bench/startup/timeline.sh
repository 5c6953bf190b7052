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
fail() {
  echo "timeline: $*" >&2
  exit 1
}
# shellcheck source=../../host/e2e/session.sh
. "$root/host/e2e/session.sh"
cleanup() {
  session_stop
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

session_display
session_driver

YANHAI_LAUNCHER=$work/launch.sh \
  YANHAI_LAUNCHED=$work/launched RUNS=${RUNS:-5} node "$root/bench/startup/timeline.mjs"
