#!/usr/bin/env bash
# Starts (start) or ends (stop) one Wine session for a run of the Windows tests: a wineserver
# that stays up, and Wine's own services started with their output on /dev/null. Otherwise each
# test's first Wine program starts those services, which hold its output open, and the test
# never ends.
#   WINEPREFIX=... wine-session.sh start|stop WINE
set -euo pipefail
action=$1 wine=$2
server=$(dirname "$wine")/wineserver
case $action in
  start)
    "$server" -p </dev/null >/dev/null 2>&1
    "$wine" wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k || true
    ;;
esac
