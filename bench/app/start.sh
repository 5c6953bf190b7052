# Sourced by the in-app benches (run.sh, soak.sh): checks the dictionary and the build they
# measure, then gives them a temporary folder $work holding "./dict.db", a display of their own
# and the app to start (host/e2e/session.sh), all cleaned up at exit. The caller sets root and
# then calls bench_start NAME [DICT_DB]; session_driver comes after its own exports.
# YANHAI_BIN_DIR picks another build; KEEP_WORK=FILE keeps the driver's log (the app's output).

fail() {
  echo "bench/app: $*" >&2
  exit 2
}

bench_start() {
  bin=${YANHAI_BIN_DIR:-$root/build/bin}
  dict=$(realpath "${2:-$root/build/dict.db}")
  [ -f "$dict" ] || fail "$dict is missing (build it with tools/dict/build.sh, or pass a dict.db)"
  [ -x "$bin/yanhai-automation" ] || fail "$bin/yanhai-automation is not built"
  for tool in Xvfb WebKitWebDriver sqlite3 node; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
  done
  work=$(mktemp -d "/tmp/yanhai-bench-$1.XXXXXX")
  # shellcheck source=../../host/e2e/session.sh
  . "$root/host/e2e/session.sh"
  trap bench_cleanup EXIT
  ln -s "$dict" "$work/dict.db"
  session_display
  export YANHAI_E2E_APP=$bin/yanhai-automation
}

bench_cleanup() {
  session_stop
  if [ -n "${KEEP_WORK:-}" ] && [ -f "$work/driver.log" ]; then cp "$work/driver.log" "$KEEP_WORK"; fi
  rm -rf "$work"
}
