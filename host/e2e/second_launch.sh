#!/usr/bin/env bash
# Runs inside its own D-Bus session (dbus-run-session): starts the shipped app, launches it a
# second time while it runs, then closes the window. Prints one JSON object:
#   {"second_status":…, "windows_after_second":…, "first_status":…}
# Every process it starts, it ends by its own id.
set -u
app=$1
xtool=$2
windows() { "$xtool" count '青简文典'; }

# Sets `status` to the exit status of process $1 once it has ended, or to "timeout" (and ends
# it) after 10 s. Not run in a subshell: only this shell can wait for its children.
await_exit() {
  local pid=$1
  for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      return
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
  status=timeout
}

"$app" &
first=$!
for _ in $(seq 100); do [ "$(windows)" -ge 1 ] && break; sleep 0.1; done
"$app" &
second=$!
await_exit "$second"
second_status=$status
sleep 0.5
after=$(windows)
"$xtool" close '青简文典'
await_exit "$first"
first_status=$status
printf '{"second_status":"%s","windows_after_second":%s,"first_status":"%s"}\n' \
  "$second_status" "${after:-0}" "$first_status"
