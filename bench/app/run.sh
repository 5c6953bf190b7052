#!/usr/bin/env bash
# In-app latency benchmark: drives build/bin/yanhai-automation (the app with WebDriver enabled)
# under Xvfb through WebKitWebDriver, over a full-size dictionary, and prints each figure's
# median, p95 and ratio to the baseline of the same run, with the split between the query, the
# DOM update and the painted frame, and the memory of the app's process tree. Never fails on speed.
#   bench/app/run.sh [DICT_DB]     (default build/dict.db; YANHAI_BIN_DIR picks another build)
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${YANHAI_BIN_DIR:-$root/build/bin}
dict=$(realpath "${1:-$root/build/dict.db}")

fail() {
  echo "bench/app: $*" >&2
  exit 2
}
[ -f "$dict" ] || fail "$dict is missing (build it with tools/dict/build.sh, or pass a dict.db)"
[ -x "$bin/yanhai-automation" ] || fail "$bin/yanhai-automation is not built"
for tool in Xvfb WebKitWebDriver sqlite3 node; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

work=$(mktemp -d /tmp/yanhai-bench-app.XXXXXX)
xvfb_pid=""
driver_pid=""
cleanup() {
  [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null && wait "$driver_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
ln -s "$dict" "$work/dict.db"

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"
export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config NO_AT_BRIDGE=1
export YANHAI_E2E_APP=$bin/yanhai-automation

port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
(cd "$work" && exec WebKitWebDriver --port="$port" >"$work/driver.log" 2>&1) &
driver_pid=$!
ready() { node -e 'fetch(process.argv[1]).then((r) => process.exit(r.ok ? 0 : 1), () => process.exit(1))' \
  "http://127.0.0.1:$port/status"; }
for _ in $(seq 50); do ready && break; sleep 0.2; done
ready || fail "WebKitWebDriver did not start: $(tail -5 "$work/driver.log")"

cd "$root"
YANHAI_DRIVER_URL="http://127.0.0.1:$port" YANHAI_BENCH_WORK=$work YANHAI_BENCH_DICT=$dict \
  npx vitest run --config bench/app/vitest.config.ts --reporter=dot
