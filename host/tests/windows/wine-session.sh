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
    # wineboot also starts a desktop process, which finds no display here and ends on its own
    # within a few seconds; a window made before then would get that desktop, which has no
    # display driver, and fail. So wait for it to go.
    # Read from /proc, which every Linux has, rather than with pgrep (procps), which a minimal
    # system lacks.
    for _ in $(seq 300); do
      desktop=0
      for process in /proc/[0-9]*; do
        args=()
        mapfile -d '' args <"$process/cmdline" 2>/dev/null || continue
        [[ ${args[0]:-} == *explorer.exe && ${args[1]:-} == /desktop ]] || continue
        if tr '\0' '\n' <"$process/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
          desktop=1
        fi
      done
      [ "$desktop" = 0 ] && break
      sleep 0.1
    done
    ;;
  stop)
    "$server" -k || true
    ;;
esac
