#!/usr/bin/env bash
# The Windows installer of build/packages/ under Wine, in a fresh prefix of its own: a silent
# install, its files, Start-Menu shortcut (working folder: the install folder) and Uninstall key;
# the dictionary answers yanhai-cli.exe (of build-win/, not shipped) started in the install
# folder; an upgrade over a damaged install puts every file back; the silent uninstall removes
# everything it made and keeps the web view's profile. Ends with "N passed, N failed".
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
suite=installer
# shellcheck source=checks.sh
. "$root/packaging/tests/checks.sh"

version=$(sed -nE 's/.*"version": *"([^"]+)".*/\1/p' build/app.json)
app_id=$(sed -nE 's/.*"identifier": *"([^"]+)".*/\1/p' build/app.json)
setup=$root/build/packages/yanhai-$version-setup.exe
[ -f "$setup" ] || fail "$setup is missing: run ./run --package"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || fail "wine64 is not installed"
wine=$(realpath "$wine")
wineserver() { "$(dirname "$wine")/wineserver" "$@"; }
cli=$root/build-win/bin/yanhai-cli.exe
[ -f "$cli" ] || fail "$cli is not built"

work=$(mktemp -d /tmp/yanhai-setup.XXXXXX)
export WINEPREFIX=$work/wine WINEDEBUG=-all
# No Mono or Gecko installers, and no menu entries of the host's desktop for the shortcuts.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
cleanup() {
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

started=$(date +%s.%N)
"$wine" wineboot --init >/dev/null 2>&1 && wineserver -w || fail "cannot make the Wine prefix"
echo "     fresh prefix in $(seconds_since "$started") s"
# The user's folders as Wine maps them.
folder() { "$wine" winepath -u "$("$wine" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')" 2>/dev/null; }
local_app_data=$(folder LOCALAPPDATA)
app_data=$(folder APPDATA)
[ -d "$local_app_data" ] || fail "no %LOCALAPPDATA% in the prefix"
install_dir=$local_app_data/Programs/yanhai
shortcut="$app_data/Microsoft/Windows/Start Menu/Programs/青简文典.lnk"
profile=$local_app_data/$app_id
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\'$app_id
loader=build-win/deps/webview2/build/native/x64/WebView2Loader.dll

run_setup() { "$wine" "$setup" /S && wineserver -w; }
started=$(date +%s.%N)
check "silent install (/S)" run_setup
echo "     installed in $(seconds_since "$started") s"

same() { cmp -s "$1" "$2" || { echo "$2 differs from $1"; return 1; }; }
files() {
  local f
  for f in yanhai.exe WebView2Loader.dll dict.db uninstall.exe licences/yanhai.txt \
    licences/dict.db.txt licences/WebView2-SDK.txt licences/moe-revised/reviseddict_10312.txt \
    licences/moe-revised/reviseddict_10312.pdf; do
    [ -f "$install_dir/$f" ] || { echo "missing: $f"; return 1; }
  done
  # The SDK's own loader, and the dictionary of this build.
  same "$loader" "$install_dir/WebView2Loader.dll" && same build/dict.db "$install_dir/dict.db" &&
    same tools/dict/licence/moe-revised/reviseddict_10312.txt \
      "$install_dir/licences/moe-revised/reviseddict_10312.txt"
}
check "the files in %LOCALAPPDATA%\\Programs\\yanhai" files

start_menu() {
  [ -f "$shortcut" ] || { echo "no $shortcut"; ls -R "$app_data/Microsoft/Windows/Start Menu"; return 1; }
  local lines
  mapfile -t lines < <(python3 packaging/tests/lnk.py "$shortcut")
  printf 'target: %s\nworking folder: %s\nicon: %s\n' "${lines[@]}"
  local want
  want=$("$wine" winepath -w "$install_dir" 2>/dev/null | tr -d '\r')
  [ "${lines[1],,}" = "${want,,}" ] && [[ "${lines[0],,}" == *'\yanhai.exe' ]]
}
check "the Start-Menu shortcut starts yanhai.exe in the install folder" start_menu

registry() {
  # In one full run Wine's reg.exe failed here right after the install, and in none of 43 runs
  # since: it gets three tries, and a last failure shows what reg.exe said, so a missing key and
  # a program that did not start are told apart.
  local tries=1
  until "$wine" reg export "$uninstall_key" "$work/key.reg" >"$work/reg.out" 2>&1; do
    if [ "$tries" -ge 3 ]; then
      echo "no key $uninstall_key (reg.exe, $tries tries: $(tr -d '\r' <"$work/reg.out" | head -c 300))"
      return 1
    fi
    tries=$((tries + 1))
    sleep 1
  done
  python3 - "$work/key.reg" "$version" "$("$wine" winepath -w "$install_dir" | tr -d '\r')" <<'PY'
import sys
raw = open(sys.argv[1], 'rb').read()
text = raw.decode('utf-16') if raw[:2] in (b'\xff\xfe', b'\xfe\xff') else raw.decode('utf-8')
values = {}
for line in text.splitlines():
    if line.startswith('"') and '=' in line:
        name, value = line.split('=', 1)
        values[name.strip('"')] = value
print(values)
version, folder = sys.argv[2], sys.argv[3].replace('\\', '\\\\')
want = {
    'DisplayName': '"青简文典"', 'DisplayVersion': f'"{version}"', 'Publisher': '"yanhai developers"',
    'DisplayIcon': f'"{folder}\\\\yanhai.exe,0"', 'InstallLocation': f'"{folder}"',
    'UninstallString': f'"\\"{folder}\\\\uninstall.exe\\""',
}
for name, value in want.items():
    assert values.get(name) == value, f'{name}: {values.get(name)} != {value}'
size = int(values['EstimatedSize'].split(':')[1], 16)
assert size > 1000, f'EstimatedSize {size} KB'
PY
}
check "the Uninstall key under HKCU: name, version, publisher, icon, size" registry

answers() {
  local out
  out=$(cd "$install_dir" && printf '%s\n' \
    '{"cmd":"plugin:sqlite|open","callback":1,"error":2,"path":"./dict.db"}' \
    '{"cmd":"plugin:sqlite|select","callback":3,"error":4,"path":"./dict.db","sql":"select count(*) as n from Dictionary where character = ?","values":["行"]}' |
    "$wine" "$cli" invoke 2>&1 | tr -d '\r')
  echo "$out"
  grep -q '"id":1,"ok":true' <<<"$out" && grep -qE '"id":3,"ok":true,"payload":\[\{"n":[1-9]' <<<"$out"
}
check "the installed dict.db answers yanhai-cli.exe started in the install folder" answers

upgrade() {
  : >"$install_dir/dict.db"
  rm "$install_dir/WebView2Loader.dll"
  echo stale >"$install_dir/licences/yanhai.txt"
  run_setup && files && ! grep -qx stale "$install_dir/licences/yanhai.txt"
}
check "an install over a damaged one puts every file back" upgrade

uninstall() {
  mkdir -p "$profile" && echo kept >"$profile/probe"
  "$wine" "$install_dir/uninstall.exe" /S && wineserver -w
  local left=0
  [ -e "$install_dir" ] && { echo "left:"; find "$install_dir"; left=1; }
  [ -e "$shortcut" ] && { echo "left: $shortcut"; left=1; }
  "$wine" reg query "$uninstall_key" >/dev/null 2>&1 && { echo "left: $uninstall_key"; left=1; }
  [ -f "$profile/probe" ] || { echo "the profile folder was removed by a silent uninstall"; left=1; }
  [ "$left" -eq 0 ]
}
check "silent uninstall removes files, shortcut and key, keeps the profile" uninstall

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
