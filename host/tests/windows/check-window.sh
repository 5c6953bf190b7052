#!/usr/bin/env bash
# yanhai.exe under Wine on an X display (xvfb-run): the window appears with its title and inner
# size, read from the X server; then, with no WebView2 runtime in Wine, the program ends with a
# non-zero status and the runtime message on stderr.
#   xvfb-run -a check-window.sh WINE yanhai.exe     (WINEPREFIX and WINEDEBUG set by the caller)
set -uo pipefail
export LC_ALL=C.UTF-8  # window names are read as UTF-8
wine=$1 app=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() {
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

"$wine" "$app" 2>"$work/stderr" &
pid=$!
window=""
for _ in $(seq 600); do
  window=$(xwininfo -root -tree 2>/dev/null | grep -F '"青简文典"' | awk '{print $1}' | head -1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
expect "a window titled 青简文典 appears" test -n "$window"
if [ -n "$window" ]; then
  xwininfo -id "$window" >"$work/geometry"
  width=$(awk '/Width:/ {print $2}' "$work/geometry")
  height=$(awk '/Height:/ {print $2}' "$work/geometry")
  echo "window $window: ${width}x${height}"
  expect "its inner size is 800 x 600" test "${width}x${height}" = "800x600"
fi
wait "$pid"
status=$?
echo "exit status $status; stderr:"
cat "$work/stderr"
expect "the program ends with a non-zero status" test "$status" -ne 0
expect "stderr names the missing WebView2 runtime and where to get it" \
  grep -q 'the Microsoft Edge WebView2 Runtime is not installed.*https://developer.microsoft.com/microsoft-edge/webview2/' "$work/stderr"
[ "$failures" -eq 0 ]
