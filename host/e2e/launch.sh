#!/usr/bin/env bash
# The browser binary WebKitWebDriver starts: runs the app (no arguments, as shipped) and writes
# its exit status to the file named by $1, so tests can see how the app ended, and its process id
# to $1.pid. $2 names another program to run instead of $YANHAI_E2E_APP.
status_file=$1
"${2:-${YANHAI_E2E_APP:?}}" &
child=$!
echo "$child" >"$status_file.pid"
trap 'kill -TERM "$child" 2>/dev/null' TERM INT HUP
while :; do
  wait "$child"
  status=$?
  kill -0 "$child" 2>/dev/null || break
done
echo "$status" >"$status_file.tmp" && mv "$status_file.tmp" "$status_file"
exit "$status"
