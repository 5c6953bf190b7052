#!/usr/bin/env bash
# One behaviour of yanhai.exe under Wine, driven through the WebView2 runtime double:
#   webview2-test.sh WINE DOUBLE_DIR SCRIPT DIST [NATIVE_YANHAI_CLI]
# DOUBLE_DIR holds the double's WebView2Loader.dll and yanhai.exe; SCRIPT is the double's script
# (webview2-scripts/). The program must end with status 0, the script must have run to its end
# without a failed expectation, and each "#> TEXT" line of SCRIPT must be in the transcript (for
# what happens after the window has closed). The script "serve.txt" is completed here with one
# load per file of DIST, whose bodies must come back unchanged; with NATIVE_YANHAI_CLI, status
# and type must be those that `yanhai-cli get` answers.
# WINEPREFIX and WINEDEBUG are set by the caller; the X display is our own.
set -uo pipefail
wine=$1 folder=$2 script=$3 dist=$4 cli=${5:-}
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  echo "--- transcript"
  cat "$work/transcript" 2>/dev/null
  exit 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -1 "$work/display")"

mkdir -p "$work/out"
cp "$script" "$work/script"
files=()
if [ "$(basename "$script")" = serve.txt ]; then
  # Every file of the asset set, loaded as the page loads it, after the script's own lines.
  mapfile -t files < <(cd "$dist" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  {
    grep -v '^close$' "$script"
    for i in "${!files[@]}"; do echo "get /${files[$i]} $i"; done
    for i in "${!files[@]}"; do echo "expect response https://yanhai.localhost/${files[$i]} "; done
    echo close
  } >"$work/script"
fi

export YANHAI_WEBVIEW2_SCRIPT="Z:$work/script"
export YANHAI_WEBVIEW2_TRANSCRIPT="Z:$work/transcript"
export YANHAI_WEBVIEW2_OUT="Z:$work/out"
(cd "$work" && timeout 120 "$wine" "$folder/yanhai.exe") >"$work/stdout" 2>"$work/stderr"
status=$?
echo "exit status $status"
cat "$work/stderr"

[ -s "$work/transcript" ] || fail "the double wrote no transcript (was it loaded?)"
[ "$status" -eq 0 ] || fail "yanhai.exe ended with status $status"
if grep -q '^FAIL' "$work/transcript"; then fail "$(grep '^FAIL' "$work/transcript")"; fi
grep -qx 'script ended' "$work/transcript" || fail "the script did not run to its end"
while IFS= read -r want; do
  grep -qF -- "$want" "$work/transcript" || fail "not in the transcript: $want"
done < <(sed -n 's/^#> //p' "$script")

for i in "${!files[@]}"; do
  name=${files[$i]}
  cmp -s "$work/out/$i" "$dist/$name" || fail "the body of /$name differs from $dist/$name"
  line=$(grep -F "response https://yanhai.localhost/$name " "$work/transcript" | head -1)
  if [ -n "$cli" ]; then
    # The reference: the same request answered by the native host without a window.
    {
      "$cli" get "/$name" | sed -n '1,/^\r\?$/p' | tr -d '\r' >"$work/expected"
    } 2>/dev/null
    want_status=$(head -1 "$work/expected")
    # The native host serves its own origin; the type is what must agree.
    want_type=$(grep '^Content-Type: ' "$work/expected")
    want_headers="$want_type|Access-Control-Allow-Origin: https://yanhai.localhost"
    [[ "$line" == *" status=$want_status "* ]] || fail "/$name: status, want $want_status: $line"
    [[ "$line" == *" headers=$want_headers" ]] || fail "/$name: headers, want $want_headers: $line"
  fi
done
if [ -f "$work/out/fallback" ]; then
  cmp -s "$work/out/fallback" "$dist/index.html" || fail "the fallback is not the entry document"
fi
[ "${#files[@]}" -eq 0 ] || echo "ok: ${#files[@]} files served unchanged"
echo "ok: $(basename "$script" .txt)"
