#!/usr/bin/env bash
# Fetches the third-party sources of the Windows build into one folder (default build-win/deps),
# each pinned by checksum; nothing of it is committed:
#   sqlite/   SQLite's amalgamation, made from Debian's source package sqlite3
#   brotli/   Debian's source package brotli (the decoder and, for the tests, the encoder)
#   webview2/ the WebView2 SDK, NuGet package Microsoft.Web.WebView2, restored by the dotnet CLI
# Debian's source index is read through a private apt configuration inside the folder, so the
# machine's apt sources stay as they are. Idempotent: a part already in place is kept.
set -euo pipefail
deps=$(realpath -m "${1:-build-win/deps}")
mkdir -p "$deps"

sqlite_orig=sqlite3_3.40.1.orig.tar.xz
sqlite_sha256=aaa776260ab4dc976db34aa7891819484c8676b5b2783123ebc6301e2ca5d655
brotli_orig=brotli_1.0.9.orig.tar.gz
brotli_sha256=f9e8d81d0405ba66d181529af42a3354f838c939095ff99930da6aa9cdf6fe46
webview2_version=1.0.2903.40
webview2_sha512=pDLSrpyma3xyOGXlw3Aowy7XceBdeJbukZzKLVdPCFvyfnn8PrCLylMn6c456ja0TcOOal8IdQCVONDRU2OGkw==

say() { printf '%s\n' "fetch-windows-deps: $*"; }

# What was fetched once is kept in the user's cache under the checksum of the pins, so another
# clone or a fresh build-win/ takes it from there instead of the network and SQLite's build.
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/yanhai
cache=$cache_root/windows-deps-$(printf '%s\n' "$sqlite_sha256" "$brotli_sha256" "$webview2_sha512" |
  sha256sum | cut -c1-16)
parts=(sqlite brotli webview2)
if [ -f "$cache/.complete" ]; then
  for part in "${parts[@]}"; do
    [ -d "$deps/$part" ] || cp -a "$cache/$part" "$deps/$part"
  done
fi

apt_dir=$deps/apt
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o Debug::NoLocking=1
  -o APT::Sandbox::User=root -q)

# debian_source PACKAGE ORIG SHA256 DEST: the source package unpacked into DEST with Debian's
# patches applied, its upstream tarball checked against SHA256.
debian_source() {
  local package=$1 orig=$2 sha=$3 dest=$4
  if [ ! -f "$apt_dir/lists/.updated" ]; then
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
      >"$apt_dir/sources.list"
    apt-get "${apt_options[@]}" update >/dev/null
    touch "$apt_dir/lists/.updated"
  fi
  local work=$apt_dir/$package
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get "${apt_options[@]}" source --download-only "$package" >/dev/null)
  echo "$sha  $work/$orig" | sha256sum --check --quiet - ||
    { say "$orig does not match its pinned checksum"; exit 1; }
  dpkg-source -x "$work"/"$package"_*.dsc "$work/tree" >/dev/null 2>&1
  rm -rf "$dest" && mv "$work/tree" "$dest"
  rm -rf "$work"
}

if [ ! -f "$deps/sqlite/sqlite3.c" ]; then
  say "SQLite from Debian's source package sqlite3"
  debian_source sqlite3 "$sqlite_orig" "$sqlite_sha256" "$deps/sqlite-src"
  # The amalgamation is made by SQLite's own build (tclsh) on the build machine.
  rm -rf "$deps/sqlite-build" && mkdir -p "$deps/sqlite-build"
  (cd "$deps/sqlite-build" && ../sqlite-src/configure --disable-tcl >/dev/null && make -s sqlite3.c >/dev/null)
  mkdir -p "$deps/sqlite"
  cp "$deps/sqlite-build/sqlite3.c" "$deps/sqlite-build/sqlite3.h" "$deps/sqlite/"
  rm -rf "$deps/sqlite-build" "$deps/sqlite-src"
fi

if [ ! -f "$deps/brotli/c/dec/decode.c" ]; then
  say "Brotli from Debian's source package brotli"
  debian_source brotli "$brotli_orig" "$brotli_sha256" "$deps/brotli"
fi

if [ ! -f "$deps/webview2/build/native/include/WebView2.h" ]; then
  say "the WebView2 SDK $webview2_version from NuGet"
  restore=$deps/nuget
  rm -rf "$restore" && mkdir -p "$restore"
  cat >"$restore/fetch.csproj" <<CSPROJ
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>net$(dotnet --version | cut -d. -f1).0</TargetFramework></PropertyGroup>
  <ItemGroup><PackageDownload Include="Microsoft.Web.WebView2" Version="[$webview2_version]" /></ItemGroup>
</Project>
CSPROJ
  DOTNET_CLI_TELEMETRY_OPTOUT=1 DOTNET_NOLOGO=1 \
    dotnet restore "$restore/fetch.csproj" --packages "$restore/packages" >/dev/null
  package=$restore/packages/microsoft.web.webview2/$webview2_version
  got=$(cat "$package/microsoft.web.webview2.$webview2_version.nupkg.sha512")
  want=$(openssl dgst -sha512 -binary "$package/microsoft.web.webview2.$webview2_version.nupkg" | base64 -w0)
  if [ "$got" != "$webview2_sha512" ] || [ "$want" != "$webview2_sha512" ]; then
    say "Microsoft.Web.WebView2 $webview2_version does not match its pinned checksum"
    exit 1
  fi
  rm -rf "$deps/webview2" && mv "$package" "$deps/webview2"
  rm -rf "$restore"
fi
if [ ! -f "$cache/.complete" ]; then
  rm -rf "$cache" && mkdir -p "$cache"
  for part in "${parts[@]}"; do cp -a "$deps/$part" "$cache/$part"; done
  touch "$cache/.complete"
fi
say "sources ready in $deps"
