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
# shellcheck source=session.sh
. "$root/host/e2e/session.sh"
cleanup() {
  session_stop
  rm -rf "$work"
}
trap cleanup EXIT

sqlite3 "$work/dict.db" <"$root/page/tests/fixtures/dict.sql" >/dev/null || fail "cannot build the fixture dict.db"
session_display
# The driver's launcher (launch.sh) starts this program, with the driver's environment.
export YANHAI_E2E_APP=$bin/yanhai-automation
session_driver

mkdir -p "$root/test-artifacts"
YANHAI_E2E_WORK=$work YANHAI_BIN_DIR=$bin \
  YANHAI_ARTIFACTS=$root/test-artifacts node "$root/host/e2e/app.test.mjs" | tee "$work/out.log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "--- driver log (tail)"
  tail -20 "$work/driver.log"
  # The summary stays the last line.
  grep -E '^[0-9]+ passed, [0-9]+ failed' "$work/out.log" | tail -1 | grep . || echo "0 passed, 1 failed"
fi
exit "$status"
