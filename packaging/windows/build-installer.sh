#!/usr/bin/env bash
# Builds yanhai-<version>-setup.exe with Debian's makensis from the Windows build (build-win/),
# the dictionary (build/dict.db) and the licences:
#   packaging/windows/build-installer.sh VERSION OUT_DIR
# WebView2Loader.dll is the one of the WebView2 SDK that tools/fetch-windows-deps.sh checked.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
version=$1
out=$(realpath "$2")
loader=build-win/deps/webview2/build/native/x64/WebView2Loader.dll
app_id=$(sed -nE 's/.*"identifier": *"([^"]+)".*/\1/p' build/app.json)
for f in build-win/bin/yanhai.exe "$loader" build/dict.db; do
  [ -f "$f" ] || { echo "build-installer: $f is missing" >&2; exit 1; }
done
command -v makensis >/dev/null || { echo "build-installer: makensis is not installed (package nsis)" >&2; exit 1; }

files=$(mktemp -d)
trap 'rm -rf "$files"' EXIT
x86_64-w64-mingw32-strip -o "$files/yanhai.exe" build-win/bin/yanhai.exe
cp "$loader" "$files/WebView2Loader.dll"
cp build/dict.db "$files/dict.db"
mkdir -p "$files/licences/moe-revised"
python3 packaging/copyright.py program-windows "$files/licences/yanhai.txt"
python3 packaging/copyright.py data build/dict.db "$files/licences/dict.db.txt"
cp build-win/deps/webview2/LICENSE.txt "$files/licences/WebView2-SDK.txt"
cp tools/dict/licence/moe-revised/* "$files/licences/moe-revised/"
# The uninstaller deletes these one by one, never the folder as a whole.
(cd "$files" && find licences -type f | LC_ALL=C sort | sed 's|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|') \
  >"$files/licences.nsh"

target=$out/yanhai-$version-setup.exe
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DAPP_ID="$app_id" -DFILES="$files" \
  -DICON="$root/host/icons/oracle.ico" -DOUT="$target" packaging/windows/yanhai.nsi
echo "package: $target ($(du -h "$target" | cut -f1))"
