#!/usr/bin/env bash
# The Debian packages of build/packages/ checked, installed with apt, run and purged:
#   lintian (no error, no warning), desktop-file-validate, appstreamcli; apt installs both;
#   /usr/bin/yanhai, started from an empty folder as an unprivileged user under Xvfb, opens the
#   window "青简文典" and leaves the folder empty; a missing dictionary is an error, not a new
#   empty file; a look-up through the driver in the installed dictionary; the installed files are
#   unchanged after use; purge leaves no file. Needs root (or sudo) for apt.
# Ends with "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
bin=$root/build/bin
suite=deb
# shellcheck source=checks.sh
. "$root/packaging/tests/checks.sh"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo

version=$(sed -nE 's/.*"version": *"([^"]+)".*/\1/p' build/app.json)
program_deb=build/packages/yanhai_${version}_amd64.deb
data_deb=build/packages/yanhai-data_${version}_all.deb
for f in "$program_deb" "$data_deb"; do [ -f "$f" ] || fail "$f is missing: run ./run --package"; done
for program in yanhai-automation yanhai-e2e-xtool; do
  [ -x "$bin/$program" ] || fail "$bin/$program is not built"
done

work=$(mktemp -d /tmp/yanhai-deb.XXXXXX)
chmod 755 "$work"
# shellcheck source=../../host/e2e/session.sh
. "$root/host/e2e/session.sh"
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  session_stop
  [ -f "$work/dict.db.aside" ] && $sudo mv "$work/dict.db.aside" /usr/share/yanhai/dict.db
  rm -rf "$work"
}
trap cleanup EXIT

# --- the packages as files ---------------------------------------------------------------------
check "lintian: no error, no warning" \
  lintian --fail-on error,warning --tag-display-limit 0 "$program_deb" "$data_deb"
mkdir -p "$work/unpacked"
dpkg-deb -x "$program_deb" "$work/unpacked"
app_id=$(sed -nE 's/.*"identifier": *"([^"]+)".*/\1/p' build/app.json)
check "desktop-file-validate" \
  desktop-file-validate "$work/unpacked/usr/share/applications/$app_id.desktop"
check "appstreamcli validate --no-net" \
  appstreamcli validate --no-net --explain "$work/unpacked/usr/share/metainfo/$app_id.metainfo.xml"
icons() {
  /usr/bin/python3 - "$work/unpacked/usr/share/icons/hicolor" "$app_id" <<'PY'
import sys
import xml.etree.ElementTree as ET
from PIL import Image
theme, app_id = sys.argv[1:]
for n in (16, 22, 24, 32, 48, 64, 128, 256):
    size = Image.open(f'{theme}/{n}x{n}/apps/{app_id}.png').size
    assert size == (n, n), f'{n}x{n}/apps/{app_id}.png is {size}'
assert ET.parse(f'{theme}/scalable/apps/{app_id}.svg').getroot().tag.endswith('svg')
PY
}
check "icons in hicolor, 16 to 256 px and SVG" icons
depends_from_binaries() {
  local depends
  depends=$(dpkg-deb -f "$program_deb" Depends)
  echo "Depends: $depends"
  grep -q "yanhai-data (= $version)" <<<"$depends" && grep -q 'libwebkit2gtk-4.1-0' <<<"$depends" &&
    grep -q 'libsqlite3-0' <<<"$depends" && grep -q 'libc6 (>=' <<<"$depends"
}
check "Depends: the data package and the binary's libraries" depends_from_binaries

# --- installed with apt ------------------------------------------------------------------------
if dpkg -s yanhai >/dev/null 2>&1 || dpkg -s yanhai-data >/dev/null 2>&1; then
  $sudo apt-get purge -y -q yanhai yanhai-data >/dev/null
fi
started=$(date +%s.%N)
install() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$program_deb" "./$data_deb"
}
check "apt-get install of both packages" install
echo "     installed in $(seconds_since "$started") s"
dpkg -L yanhai yanhai-data >"$work/files" 2>/dev/null

session_display
empty=$work/empty
mkdir -p "$empty" "$work/home"
# An unprivileged user, as the program is used: the dictionary it finds is read-only to it.
user_run=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$empty" "$work/home"
  user_run=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
user_env=(env HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache"
  XDG_CONFIG_HOME="$work/home/config")
as_user() { (cd "$empty" && exec "${user_run[@]}" "${user_env[@]}" "$@"); }
windows() { "$bin/yanhai-e2e-xtool" count '青简文典' 2>/dev/null || echo 0; }

installed_window() {
  as_user /usr/bin/yanhai >"$work/app.log" 2>&1 &
  app_pid=$!
  local n=0
  for _ in $(seq 150); do
    n=$(windows)
    [ "$n" -ge 1 ] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "the program ended:"; cat "$work/app.log"; return 1; }
    sleep 0.2
  done
  [ "$n" -ge 1 ] || { echo "no window 青简文典"; cat "$work/app.log"; return 1; }
  # Time for the home view to load and read the dictionary, then a picture of it.
  sleep 4
  kill -0 "$app_pid" 2>/dev/null || { echo "the program ended after its window appeared"; return 1; }
  mkdir -p "$root/test-artifacts"
  /usr/bin/python3 -c 'import sys; from PIL import ImageGrab; ImageGrab.grab(xdisplay="").save(sys.argv[1])' \
    "$root/test-artifacts/installed-home.png"
  "$bin/yanhai-e2e-xtool" close '青简文典'
  local status=timeout
  for _ in $(seq 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      wait "$app_pid"
      status=$?
      break
    fi
    sleep 0.1
  done
  app_pid=""
  [ "$status" = 0 ] || { echo "exit status $status"; cat "$work/app.log"; return 1; }
  [ -z "$(ls -A "$empty")" ] || { echo "files left in the folder it started from:"; ls -la "$empty"; return 1; }
}
check "/usr/bin/yanhai from an empty folder: the window 青简文典, closed with status 0, the folder still empty" \
  installed_window

missing_dictionary() {
  $sudo mv /usr/share/yanhai/dict.db "$work/dict.db.aside"
  local status=0
  as_user /usr/bin/yanhai >"$work/missing.log" 2>&1 || status=$?
  $sudo mv "$work/dict.db.aside" /usr/share/yanhai/dict.db
  cat "$work/missing.log"
  [ "$status" -ne 0 ] && grep -q 'dict.db is missing' "$work/missing.log" &&
    [ -z "$(ls -A "$empty")" ] && [ "$(ls -A /usr/share/yanhai)" = dict.db ]
}
check "without its dictionary the program says so and creates no dict.db" missing_dictionary

# The installed launcher with the automation build of the same sources as its program: WebDriver
# can drive only that one.
sed "s|^exec .*|exec '$bin/yanhai-automation' \"\$@\"|" /usr/bin/yanhai >"$work/launcher"
# The driver starts it as the same unprivileged user.
{
  echo '#!/bin/sh'
  printf 'exec'
  printf ' %q' "${user_run[@]}" "${user_env[@]}" "$work/launcher"
  printf ' "$@"\n'
} >"$work/user-launcher"
chmod 755 "$work/launcher" "$work/user-launcher"
session_driver
lookup() {
  YANHAI_E2E_WORK=$work YANHAI_LAUNCHER=$work/user-launcher YANHAI_ARTIFACTS=$root/test-artifacts \
    node packaging/tests/lookup.mjs 行 >"$work/lookup.json" || return 1
  local result
  result=$(cat "$work/lookup.json")
  echo "$result"
  node -e '
    const r = JSON.parse(process.argv[1]);
    const ok = r.title === "青简文典" && r.home && r.url.includes("/detail/") && r.entries > 0 && r.hasWord;
    process.exit(ok ? 0 : 1);' "$result"
}
check "a look-up of 行 in the installed, read-only dictionary shows its entries (driver, installed launcher)" lookup
# The installed program's window against the driven build's home view, pixel for pixel but for
# the verse being typed.
home_view() {
  local verse
  verse=$(node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1])).verse.join(" "))' \
    "$work/lookup.json") || return 1
  # shellcheck disable=SC2086
  /usr/bin/python3 packaging/tests/same_view.py "$root/test-artifacts/installed-home.png" \
    "$root/test-artifacts/driven-home.png" $verse
}
check "the installed program's window showed the home view" home_view
check "the installed files are unchanged after use (dpkg --verify)" dpkg --verify yanhai yanhai-data

# --- purged ------------------------------------------------------------------------------------
started=$(date +%s.%N)
check "apt-get purge of both packages" $sudo apt-get purge -y -q yanhai yanhai-data
echo "     purged in $(seconds_since "$started") s"
nothing_left() {
  local path left=0
  while IFS= read -r path; do
    [ "$path" = /. ] && continue
    [ -e "$path" ] || [ -L "$path" ] || continue
    # A folder may stay when another package owns it too.
    if [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
    echo "left: $path"
    left=1
  done <"$work/files"
  [ "$left" -eq 0 ] && [ ! -e /usr/share/yanhai ] && [ ! -e /usr/libexec/yanhai ]
}
check "purge leaves no file of the packages" nothing_left

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
