#!/usr/bin/env bash
# Runs inside its own D-Bus session (dbus-run-session): starts the shipped app, launches it a
# second time while it runs, then closes the window. Prints one JSON object:
#   {"second_status":…, "windows_after_second":…, "first_status":…}
# Every process it starts, it ends by its own id.
set -u
app=$1
xtool=$2
windows() { "$xtool" count '青简文典'; }

"$app" &
first=$!
for _ in $(seq 100); do [ "$(windows)" -ge 1 ] && break; sleep 0.1; done
"$app" &
second=$!
second_status=timeout
for _ in $(seq 100); do
  if ! kill -0 "$second" 2>/dev/null; then
    wait "$second"
    second_status=$?
    break
  fi
  sleep 0.1
done
[ "$second_status" = timeout ] && kill "$second" 2>/dev/null
sleep 0.5
after=$(windows)
"$xtool" close '青简文典'
first_status=timeout
for _ in $(seq 100); do
  if ! kill -0 "$first" 2>/dev/null; then
    wait "$first"
    first_status=$?
    break
  fi
  sleep 0.1
done
[ "$first_status" = timeout ] && kill "$first" 2>/dev/null
printf '{"second_status":"%s","windows_after_second":%s,"first_status":"%s"}\n' \
  "$second_status" "${after:-0}" "$first_status"
