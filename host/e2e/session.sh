# Sourced by the scripts that drive the app under Xvfb through WebKitWebDriver (host/e2e/run.sh and
# the benches): a display and a driver of their own, kept in the caller's temporary folder $work.
# The caller defines fail() and calls session_stop from its clean-up.
session_xvfb_pid=""
session_driver_pid=""

# A display of our own: Xvfb picks a free number and writes it to fd 3. The app's profile and
# everything else per-user stays inside $work.
session_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  session_xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -1 "$work/display")"
  export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
  export NO_AT_BRIDGE=1
}

# The driver starts the app in $work, so "./dict.db" is $work/dict.db. Sets YANHAI_DRIVER_URL once
# the driver answers.
session_driver() {
  local port
  port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
  (cd "$work" && exec WebKitWebDriver --port="$port" >"$work/driver.log" 2>&1) &
  session_driver_pid=$!
  export YANHAI_DRIVER_URL="http://127.0.0.1:$port"
  for _ in $(seq 50); do session_ready && return 0; sleep 0.2; done
  fail "WebKitWebDriver did not start: $(tail -5 "$work/driver.log")"
}

session_ready() {
  node -e 'fetch(process.argv[1]).then((r) => process.exit(r.ok ? 0 : 1), () => process.exit(1))' \
    "$YANHAI_DRIVER_URL/status"
}

# The driver can linger after its last session: each process gets two seconds, then is killed.
session_stop() {
  local pid
  for pid in "$session_driver_pid" "$session_xvfb_pid"; do
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
      for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
}
