#!/usr/bin/env bash
# Start-up and memory of the app against WebKitGTK's own MiniBrowser, measured in the same run
# under Xvfb: time from launch to the page's first rendered frame, and the resident memory of
# the whole process tree (UI, web and network processes) after the page has loaded.
# Median of RUNS runs each (default 5). Prints figures and ratios; never fails on speed.
# A second binary (an earlier build, say) is measured in the same runs, interleaved, so that a
# busy machine weighs on both alike.
#   bench/startup/run.sh [APP_BINARY [OTHER_APP_BINARY]]     (default build/bin/yanhai)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
app=$(realpath "${1:-$root/build/bin/yanhai}")
runs=${RUNS:-5}
settle_ms=${SETTLE_MS:-3000}
minibrowser=/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser
other=${2:+$(realpath "$2")}
[ -x "$app" ] || { echo "startup bench: $app is not built" >&2; exit 1; }
[ -z "$other" ] || [ -x "$other" ] || { echo "startup bench: $other is not a program" >&2; exit 1; }
[ -x "$minibrowser" ] || { echo "startup bench: $minibrowser is missing (package libwebkit2gtk-4.1-0)" >&2; exit 1; }

work=$(mktemp -d /tmp/yanhai-startup.XXXXXX)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

g++ -std=c++20 -O2 -o "$work/frame_probe" "$root/bench/startup/frame_probe.cpp" $(pkg-config --cflags --libs x11)

# The app reads ./dict.db: the full dictionary when it is built, else the test fixture.
if [ -f "$root/build/dict.db" ]; then
  cp "$root/build/dict.db" "$work/dict.db"
else
  sqlite3 "$work/dict.db" <"$root/page/tests/fixtures/dict.sql" >/dev/null
fi
cat >"$work/trivial.html" <<'HTML'
<!doctype html><html><head><meta charset="utf-8"><title>trivial</title></head>
<body style="margin:0;background:#0c2238;color:#fff"><h1 style="margin:200px">trivial page</h1></body></html>
HTML

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"
export XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config NO_AT_BRIDGE=1
cd "$work"

# Three series. "frame": the same patch in both programs, below MiniBrowser's tool bar, reaches
# the colour the page settles on: the page's first rendered frame. "content" (the app only): a
# patch on the title "青简文典" shows the drawn title, the first frame with the page's content.
declare -A command=(
  [yanhai]="$app"
  [yanhai-content]="$app"
  [MiniBrowser]="$minibrowser file://$work/trivial.html"
)
declare -A patch=(
  [yanhai]="24 -80"
  [yanhai-content]="384 202"
  [MiniBrowser]="24 -80"
)
series=(yanhai yanhai-content MiniBrowser)
if [ -n "$other" ]; then
  command[other]=$other command[other-content]=$other
  patch[other]=${patch[yanhai]} patch[other-content]=${patch[yanhai-content]}
  series+=(other other-content)
fi
declare -A reference startup rss pss window late round
for name in "${series[@]}"; do
  # shellcheck disable=SC2086
  reference[$name]=$("$work/frame_probe" reference ${patch[$name]} 4000 -- ${command[$name]})
done
for ((i = 0; i < runs; i++)); do
  for name in "${series[@]}"; do
    # shellcheck disable=SC2086
    line=$("$work/frame_probe" measure ${patch[$name]} ${reference[$name]} "$settle_ms" -- ${command[$name]})
    round[$name]=$(sed -E 's/.*startup_ms=([0-9.]+).*/\1/' <<<"$line")
    startup[$name]+="${round[$name]} "
    rss[$name]+="$(sed -E 's/.*rss_kib=([0-9]+).*/\1/' <<<"$line") "
    pss[$name]+="$(sed -E 's/.*pss_kib=([0-9]+).*/\1/' <<<"$line") "
    window[$name]+="$(sed -E 's/.*window_ms=([0-9.]+).*/\1/' <<<"$line") "
  done
  # Each run's content against MiniBrowser's frame of the same round: the load of the moment
  # weighs on both.
  for name in yanhai-content ${other:+other-content}; do
    late[$name]+="$(awk -v a="${round[$name]}" -v b="${round[MiniBrowser]}" 'BEGIN { print a - b }') "
  done
done

div() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%f", a / b }'; }
median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
printf '%-16s %14s %14s %14s %14s\n' "" "startup (ms)" "RSS (MiB)" "PSS (MiB)" "window (ms)"
declare -A m_s m_r m_p
for name in "${series[@]}"; do
  m_s[$name]=$(median "${startup[$name]}")
  m_r[$name]=$(median "${rss[$name]}")
  m_p[$name]=$(median "${pss[$name]}")
  printf '%-16s %14.1f %14.1f %14.1f %14.1f\n' "$name" "${m_s[$name]}" "$(div "${m_r[$name]}" 1024)" \
    "$(div "${m_p[$name]}" 1024)" "$(median "${window[$name]}")"
done
printf '%-16s %14.2f %14.2f %14.2f\n' "ratio (frame)" "$(div "${m_s[yanhai]}" "${m_s[MiniBrowser]}")" \
  "$(div "${m_r[yanhai]}" "${m_r[MiniBrowser]}")" "$(div "${m_p[yanhai]}" "${m_p[MiniBrowser]}")"
printf '%-16s %14.2f\n' "ratio (content)" "$(div "${m_s[yanhai-content]}" "${m_s[MiniBrowser]}")"
spread() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{v[NR]=$1} END {printf "%.0f .. %.0f", v[1], v[NR]}'; }
for name in yanhai-content ${other:+other-content}; do
  printf '%-16s %+14.1f ms (each run against MiniBrowser in the same round; range %s)\n' \
    "$name late" "$(median "${late[$name]}")" "$(spread "${late[$name]}")"
done
echo "median of $runs runs. startup: launch to the first rendered frame of the page (content: to the"
echo "drawn title); window: launch to the window being mapped; RSS/PSS: the whole process tree"
echo "(UI, web and network processes) ${settle_ms} ms after that frame."
[ -z "$other" ] || echo "other: $other"
for name in "${series[@]}"; do echo "  $name startup runs (ms): ${startup[$name]}"; done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
