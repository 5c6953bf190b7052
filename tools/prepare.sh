#!/usr/bin/env bash
# Shared set-up of ./run, ./test and ./run --package: installs what a fresh Debian 12 machine lacks
# for that use, then builds the page (dist/), the native programs (build/) and the dictionary
# (build/dict.db).
#   tools/prepare.sh app       what the Linux app needs, and nothing else (./run)
#   tools/prepare.sh test      the app with its tests (-Werror), the test and cross-build tools,
#                              the Windows programs (./test)
#   tools/prepare.sh package   the app (-Werror), the cross build and the packaging tools
#                              (./run --package)
# Idempotent: every step is skipped or incremental when its inputs have not changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

mode=${1:-app}
case $mode in
  app | test | package) ;;
  *) echo "prepare: unknown set-up '$mode' (app, test or package)" >&2; exit 2 ;;
esac

step() { printf '\n==> %s\n' "$*"; }

# What building and running the app needs.
app_packages=(
  build-essential cmake pkg-config git ccache
  libsqlite3-dev sqlite3 nlohmann-json3-dev libbrotli-dev libwebkit2gtk-4.1-dev
  fonts-noto-cjk unicode-data bzip2 xz-utils python3
  # The page's own fonts and pictures (tools/fonts/build.py) and the rare-character faces of
  # its text stack (tools/fonts/coverage.py).
  python3-fonttools python3-brotli python3-pil python3-numpy fontconfig
  fonts-lxgw-wenkai fonts-hanazono fonts-babelstone-han
)
# The test suites: GoogleTest, the app under Xvfb and WebKitWebDriver, chromium, linters,
# sanitizers and fuzzers, the desktop tool's X libraries.
test_packages=(
  libgtest-dev webkit2gtk-driver xvfb xauth chromium libxtst-dev dbus-daemon x11-utils
  clang-format clang-tidy clang libclang-rt-14-dev icoutils
)
# The Windows programs, cross-built and run under Wine; fetch-windows-deps.sh needs tclsh,
# openssl and dpkg-source.
cross_packages=(binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix wine64 tcl openssl dpkg-dev)
# The release packages and their checks.
package_packages=(nsis lintian desktop-file-utils appstream dpkg-dev)

apt_packages=("${app_packages[@]}")
case $mode in
  test) apt_packages+=("${test_packages[@]}" "${cross_packages[@]}" "${package_packages[@]}") ;;
  package) apt_packages+=("${cross_packages[@]}" "${package_packages[@]}") ;;
esac

install_system_packages() {
  local missing=()
  for p in "${apt_packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  command -v node >/dev/null 2>&1 || missing+=(nodejs npm)
  if ((${#missing[@]})); then
    step "installing ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
}

# npm ci only when the lock file differs from the one the installed tree was made from.
npm_ci_if_changed() {
  local dir=$1
  local stamp="$dir/node_modules/.yanhai-lock.sha256"
  local want
  want=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
  if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
    step "npm ci in ${dir#"$root"/}"
    (cd "$dir" && npm ci --no-audit --no-fund)
    echo "$want" >"$stamp"
  fi
}

build_page() {
  local newest
  newest=$(find page tools/fonts tools/pictures package.json package-lock.json vite.config.ts tsconfig.json -newer dist/index.html \
    -not -path '*/tests/*' -print -quit 2>/dev/null || true)
  if [ ! -f dist/index.html ] || [ -n "$newest" ]; then
    step "building the page into dist/"
    npm run --silent build
  fi
}

# ccache keeps the compiled objects of every build folder and clone of this machine; with the
# base folder set it finds them again from another clone.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
fi

# Warnings stop the build only where we test or release: a newer compiler's new warning must not
# stop a user's launch. The tests are built for ./test only; once a folder has them, ./run keeps
# building them rather than dropping targets a developer uses.
build_native() {
  step "building the native programs into build/"
  local options=("${launcher[@]}")
  case $mode in
    app) options+=(-DYANHAI_WERROR=OFF) ;;
    test) options+=(-DYANHAI_WERROR=ON -DYANHAI_BUILD_TESTS=ON) ;;
    package) options+=(-DYANHAI_WERROR=ON) ;;
  esac
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
  cmake --build build -j "$(nproc)"
}

# The Windows programs, cross-built into build-win/ (yanhai.exe, yanhai-cli.exe). It needs the
# mingw-w64 cross-compiler and the dotnet CLI (for the WebView2 SDK from NuGet); without them it
# is skipped, and the reason is written to build-win/SKIPPED for ./test to report.
build_windows() {
  local why=""
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1; then
    why="the mingw-w64 cross-compiler (g++-mingw-w64-x86-64-posix) is not installed"
  elif ! command -v dotnet >/dev/null 2>&1; then
    why="no dotnet CLI to fetch the WebView2 SDK from NuGet"
  fi
  mkdir -p build-win
  if [ -n "$why" ]; then
    step "SKIPPING the Windows build: $why"
    echo "$why" >build-win/SKIPPED
    return 0
  fi
  rm -f build-win/SKIPPED
  step "fetching the Windows build's third-party sources into build-win/deps"
  tools/fetch-windows-deps.sh build-win/deps
  step "building the Windows programs into build-win/"
  # Configured every time: a folder configured before an option existed (the tests under Wine)
  # would otherwise keep that option's default and quietly run fewer suites.
  cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYANHAI_WERROR=ON -DYANHAI_WIN_DEPS="$root/build-win/deps" \
    -DYANHAI_EMBED_TOOL="$root/build/bin/yanhai-embed" -DYANHAI_NATIVE_BUILD="$root/build" \
    -DYANHAI_BUILD_TESTS=ON "${launcher[@]}" >/dev/null
  cmake --build build-win -j "$(nproc)"
}

# The dictionary's sources: a folder of pinned files (tools/dict/sources.json), outside the
# repository for their size and licences.
build_dictionary() {
  local data=${YANHAI_DATA:-$root/../shared/data}
  step "building the dictionary build/dict.db from $data"
  if [ ! -d "$data" ]; then
    echo "prepare: no data folder $data: the dictionary is built from the sources that" >&2
    echo "tools/dict/sources.json pins; docs/data.md says where each comes from. Put them there" >&2
    echo "or name their folder in YANHAI_DATA." >&2
    return 1
  fi
  tools/dict/build.sh build/dict.db "$data"
}

install_system_packages
npm_ci_if_changed "$root"
build_page
build_native
[ "$mode" = app ] || build_windows
build_dictionary
