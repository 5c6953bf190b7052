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
# shellcheck source=../../host/e2e/session.sh
. "$root/host/e2e/session.sh"
cleanup() {
  session_stop
  rm -rf "$work"
}
trap cleanup EXIT
ln -s "$dict" "$work/dict.db"

session_display
export YANHAI_E2E_APP=$bin/yanhai-automation
session_driver

cd "$root"
YANHAI_BENCH_WORK=$work YANHAI_BENCH_DICT=$dict \
  npx vitest run --config bench/app/vitest.config.ts --reporter=dot bench/app/latency.ts
