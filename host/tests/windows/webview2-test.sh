#!/usr/bin/env bash
# One behaviour of yanhai.exe under Wine, driven through the WebView2 runtime double:
#   webview2-test.sh WINE DOUBLE_DIR SCRIPT DIST [NATIVE_YANHAI_CLI]
# DOUBLE_DIR holds the double's WebView2Loader.dll and yanhai.exe; SCRIPT is the double's script
# (webview2-scripts/). The program must end with status 0, the script must have run to its end
# without a failed expectation, each "#> TEXT" line of SCRIPT must be in the transcript and no
# "#x TEXT" line may be (for what happens after the window has closed). The script "serve.txt"
# is completed here with one load per file of DIST, whose bodies must come back unchanged; with
# NATIVE_YANHAI_CLI, status and type must be those that `yanhai-cli get` answers.
# A line "#! layout NAME" runs the program from a folder of its own (a copy of DOUBLE_DIR):
#   planted-loader    the folder holds yanhai.exe alone, the working folder the double's DLLs: the
#                     program must refuse to start, naming the loader, and leave no transcript
#   dict-in-program   the folder holds a dict.db whose table marker says 'program'; none may
#                     appear in the working folder
#   dict-in-both      that, and one in the working folder saying 'working'
# WINEPREFIX and WINEDEBUG are set by the caller; the X display is our own.
# SCRIPT may be several, joined by ":": one behaviour seen from several starts, each its own run.
set -uo pipefail
wine=$1 folder=$2 script=$3 dist=$4 cli=${5:-}
if [[ $script == *:* ]]; then
  IFS=: read -r -a scripts <<<"$script"
  for one in "${scripts[@]}"; do
    "$0" "$wine" "$folder" "$one" "$dist" "$cli" || exit 1
  done
  exit 0
fi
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

mkdir -p "$work/out" "$work/cwd"
cp "$script" "$work/script"
program=$folder
layout=$(sed -n 's/^#! layout //p' "$script")
marker() { sqlite3 "$1" "create table marker(place text); insert into marker values('$2');"; }
if [ -n "$layout" ]; then
  program=$work/program
  mkdir -p "$program"
  cp "$folder/yanhai.exe" "$program/"
  case $layout in
    planted-loader) cp "$folder"/*.dll "$work/cwd/" ;;
    dict-in-program | dict-in-both)
      cp "$folder"/*.dll "$program/"
      marker "$program/dict.db" program
      [ "$layout" = dict-in-both ] && marker "$work/cwd/dict.db" working
      ;;
    *) fail "unknown layout $layout" ;;
  esac
fi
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
run_program() {
  (cd "$work/cwd" && timeout 120 "$wine" "$program/yanhai.exe") >"$work/stdout" 2>"$work/stderr"
}
run_program
status=$?
# Seen once, under load, on a clean clone: the start ended at once with status 1, nothing on
# stderr (yanhai.exe names every failure of its own there) and no transcript, which is Wine not
# starting the program. Such a start is tried once more, and said; a program that fails by
# itself fails the same way again.
if [ "$status" -eq 1 ] && [ "$layout" != planted-loader ] && [ ! -s "$work/stderr" ] &&
  [ ! -s "$work/transcript" ]; then
  echo "exit status 1 with no output and no transcript: Wine started nothing; once more"
  run_program
  status=$?
fi
echo "exit status $status"
cat "$work/stderr"

if [ "$layout" = planted-loader ]; then
  [ ! -s "$work/transcript" ] || fail "the program loaded the WebView2Loader.dll of its working folder"
  [ "$status" -ne 0 ] || fail "yanhai.exe ended with status 0 without its loader"
  grep -q 'WebView2Loader.dll cannot be loaded' "$work/stderr" || fail "the message does not name the loader"
  echo "ok: $(basename "$script" .txt)"
  exit 0
fi

[ -s "$work/transcript" ] || fail "the double wrote no transcript (was it loaded?)"
[ "$status" -eq 0 ] || fail "yanhai.exe ended with status $status"
if grep -q '^FAIL' "$work/transcript"; then fail "$(grep '^FAIL' "$work/transcript")"; fi
grep -qx 'script ended' "$work/transcript" || fail "the script did not run to its end"
while IFS= read -r want; do
  grep -qF -- "$want" "$work/transcript" || fail "not in the transcript: $want"
done < <(sed -n 's/^#> //p' "$script")
while IFS= read -r unwanted; do
  ! grep -qF -- "$unwanted" "$work/transcript" || fail "in the transcript: $unwanted"
done < <(sed -n 's/^#x //p' "$script")
if [ "$layout" = dict-in-program ] && [ -e "$work/cwd/dict.db" ]; then
  fail "a dict.db was left in the working folder"
fi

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
