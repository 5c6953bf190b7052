#!/usr/bin/env bash
# End-to-end tests of the real app: starts Xvfb and WebKitWebDriver, then drives the
# automation-enabled build (build/bin/yanhai-automation) over the fixture dictionary in a
# temporary working folder. Screenshots go to test-artifacts/. Ends with "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${YANHAI_BIN_DIR:-$root/build/bin}

fail() {
  echo "app-e2e: $*"
  echo "0 passed, 1 failed"
  exit 1
}

for tool in Xvfb WebKitWebDriver sqlite3 node; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
for program in yanhai yanhai-automation yanhai-e2e-xtool; do
  [ -x "$bin/$program" ] || fail "$bin/$program is not built"
done
command -v dbus-run-session >/dev/null || fail "dbus-run-session is not installed (package dbus-daemon)"

work=$(mktemp -d /tmp/yanhai-e2e.XXXXXX)
xvfb_pid=""
driver_pid=""
cleanup() {
  [ -n "$driver_pid" ] && kill "$driver_pid" 2>/dev/null && wait "$driver_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

sqlite3 "$work/dict.db" <"$root/page/tests/fixtures/dict.sql" >/dev/null || fail "cannot build the fixture dict.db"

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"

# The app's profile and everything else per-user stays inside the temporary folder.
export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export NO_AT_BRIDGE=1
export YANHAI_E2E_APP=$bin/yanhai-automation

port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
# The driver starts the app in its own working folder, so "./dict.db" is the fixture.
(cd "$work" && exec WebKitWebDriver --port="$port" >"$work/driver.log" 2>&1) &
driver_pid=$!
ready() { node -e 'fetch(process.argv[1]).then((r) => process.exit(r.ok ? 0 : 1), () => process.exit(1))' \
  "http://127.0.0.1:$port/status"; }
for _ in $(seq 50); do ready && break; sleep 0.2; done
ready || fail "WebKitWebDriver did not start: $(tail -5 "$work/driver.log")"

mkdir -p "$root/test-artifacts"
YANHAI_DRIVER_URL="http://127.0.0.1:$port" YANHAI_E2E_WORK=$work YANHAI_BIN_DIR=$bin \
  YANHAI_ARTIFACTS=$root/test-artifacts node "$root/host/e2e/app.test.mjs" | tee "$work/out.log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "--- driver log (tail)"
  tail -20 "$work/driver.log"
  # The summary stays the last line.
  grep -E '^[0-9]+ passed, [0-9]+ failed' "$work/out.log" | tail -1 | grep . || echo "0 passed, 1 failed"
fi
exit "$status"
