#!/usr/bin/env bash
# Reads the resources of the linked yanhai.exe back from the file: the subsystem, the icon group
# (16 to 256 pixels square, 32-bit), the version strings and the manifest's common controls 6.0.
#   check-exe-resources.sh yanhai.exe yanhai-cli.exe [VERSION]
# VERSION is the project's (root CMakeLists.txt), which the version record must carry.
set -uo pipefail
app=$1 cli=$2 version=${3:-0.0.0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() {  # expect WHAT COMMAND...: the command must succeed
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}

objdump=x86_64-w64-mingw32-objdump
expect "yanhai.exe is a GUI-subsystem program" \
  grep -q 'Subsystem[[:space:]]*00000002' <("$objdump" -p "$app")
expect "yanhai-cli.exe is its console twin" \
  grep -q 'Subsystem[[:space:]]*00000003' <("$objdump" -p "$cli")

# Icon group: the sizes Windows picks from 100 % to 400 %, each 32-bit.
wrestool -x -t 14 "$app" -o "$work/group.ico" 2>/dev/null
expect "one icon group" test "$(wrestool -l -t 14 "$app" | wc -l)" -eq 1
expect "the icon group holds 16, 24, 32, 48, 64 and 256 pixels square at 32 bits" \
  test "$(icotool -l "$work/group.ico" 2>/dev/null | sed 's/.*--width=\([0-9]*\) --height=\1 --bit-depth=32 .*/\1/' | paste -sd,)" = "16,24,32,48,64,256"

# Version record: its strings are UTF-16, each name followed by its value.
wrestool -x -t 16 --raw "$app" 2>/dev/null | strings -el -n 3 >"$work/version.txt"
for pair in "ProductName yanhai" "FileDescription yanhai" "FileVersion $version" \
  "ProductVersion $version"; do
  set -- $pair
  expect "version string $1 = $2" test "$(grep -x -A1 "$1" "$work/version.txt" | tail -1)" = "$2"
done

wrestool -x -t 24 --raw "$app" -o "$work/manifest.xml" 2>/dev/null
expect "the manifest requires common controls 6.0.0.0" \
  grep -q 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$work/manifest.xml"
expect "the manifest declares per-monitor DPI awareness" grep -q 'PerMonitorV2' "$work/manifest.xml"
expect "the manifest declares the UTF-8 code page" grep -q '<activeCodePage[^>]*>UTF-8<' "$work/manifest.xml"

[ "$failures" -eq 0 ]
