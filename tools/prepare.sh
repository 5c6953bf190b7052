#!/usr/bin/env bash
# Shared set-up of ./run and ./test: installs what a fresh Debian 12 machine lacks, then builds
# the page (dist/), the native programs (build/) and the dictionary (build/dict.db).
# Idempotent: every step is skipped or incremental when its inputs have not changed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

step() { printf '\n==> %s\n' "$*"; }

apt_packages=(
  build-essential cmake pkg-config git
  libsqlite3-dev sqlite3 nlohmann-json3-dev libbrotli-dev libgtest-dev
  libwebkit2gtk-4.1-dev webkit2gtk-driver xvfb xauth
  chromium fonts-noto-cjk unicode-data bzip2 xz-utils python3
  binutils-mingw-w64-x86-64 libxtst-dev dbus-daemon
  # The page's own fonts and pictures (tools/fonts/build.py) and the rare-character faces of
  # its text stack (tools/fonts/coverage.py).
  python3-fonttools python3-brotli python3-pil python3-numpy fontconfig
  fonts-lxgw-wenkai fonts-hanazono fonts-babelstone-han
  clang-format clang-tidy
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix wine64 icoutils x11-utils tcl dpkg-dev openssl
  # The release packages (./run --package) and their checks.
  nsis lintian desktop-file-utils appstream
)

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
  newest=$(find page tools/fonts package.json package-lock.json vite.config.ts tsconfig.json -newer dist/index.html \
    -not -path '*/tests/*' -print -quit 2>/dev/null || true)
  if [ ! -f dist/index.html ] || [ -n "$newest" ]; then
    step "building the page into dist/"
    npm run --silent build
  fi
}

build_native() {
  step "building the native programs into build/"
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYANHAI_WERROR=ON
  fi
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
  if [ ! -f build-win/CMakeCache.txt ]; then
    cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYANHAI_WERROR=ON -DYANHAI_WIN_DEPS="$root/build-win/deps" \
      -DYANHAI_EMBED_TOOL="$root/build/bin/yanhai-embed" -DYANHAI_NATIVE_BUILD="$root/build"
  fi
  cmake --build build-win -j "$(nproc)"
}

build_dictionary() {
  local sources="$root/../shared/data"
  step "building the dictionary build/dict.db"
  if [ -d "$sources" ]; then
    tools/dict/build.sh build/dict.db "$sources"
  else
    tools/dict/build.sh build/dict.db
  fi
}

install_system_packages
npm_ci_if_changed "$root"
build_page
build_native
build_windows
build_dictionary
