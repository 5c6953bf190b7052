#!/usr/bin/env bash
# The libFuzzer targets of host/fuzz, built with clang into build-fuzz/ (ASan + UBSan).
#
#   host/fuzz/run.sh                          regression run: every target over its checked-in
#                                             corpus plus a fixed number of mutations; ends with
#                                             "N passed, N failed" (one per target)
#   host/fuzz/run.sh --campaign SECONDS [TARGET...]
#                                             a long campaign, one target after another, one
#                                             process each; what it finds grows
#                                             build-fuzz/corpus/TARGET, crashes go to
#                                             build-fuzz/crashes/
#
# A crash is a fault to mend: keep its input as a new file in host/fuzz/corpus/TARGET/.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$root/build-fuzz
targets=(router_fuzz utf8_fuzz binding_fuzz asset_path_fuzz)
runs=3000  # per target in the regression run: a few seconds each

fail() {
  echo "fuzz: $*"
  echo "0 passed, 1 failed"
  exit 1
}

campaign=""
if [ "${1:-}" = "--campaign" ]; then
  campaign=${2:?"--campaign needs a number of seconds"}
  shift 2
  [ $# -gt 0 ] && targets=("$@")
fi

command -v clang++ >/dev/null || fail "clang++ is not installed (package clang)"
if [ ! -f "$build/CMakeCache.txt" ]; then
  mkdir -p "$build"
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DYANHAI_FUZZ=ON -DYANHAI_BUILD_APP=OFF -DYANHAI_SANITIZE=address,undefined,fuzzer-no-link \
    >"$build/configure.log" 2>&1 || fail "configuring build-fuzz failed: $(tail -5 "$build/configure.log")"
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >"$build/build.log" 2>&1 ||
  fail "building the fuzz targets failed: $(grep -m5 -E 'error' "$build/build.log")"

# The router target can be led to open database files by name: let it do so in a scratch folder.
scratch=$(mktemp -d /tmp/yanhai-fuzz.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/crashes"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1

passed=0
failed=0
for target in "${targets[@]}"; do
  seeds=$root/host/fuzz/corpus/$target
  if [ -n "$campaign" ]; then
    found=$build/corpus/$target
    mkdir -p "$found"
    args=(-max_total_time="$campaign" -print_final_stats=1 "$found" "$seeds")
  else
    found=$scratch/corpus-$target
    mkdir -p "$found"
    args=(-runs="$runs" -seed=1 "$found" "$seeds")
  fi
  printf '==> %s\n' "$target"
  if (cd "$scratch" && "$build/bin/$target" -max_len=65536 -timeout=30 -rss_limit_mb=4096 \
        -artifact_prefix="$build/crashes/$target-" "${args[@]}") >"$build/$target.log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE|^Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb' \
      "$build/$target.log"
    passed=$((passed + 1))
  else
    tail -40 "$build/$target.log"
    echo "$target FAILED; the input is in $build/crashes/"
    failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
