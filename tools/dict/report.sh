#!/usr/bin/env bash
# Prints the data report kept in a built dictionary: tools/dict/report.sh [DB [SOURCES_DIR]] (default
# build/dict.db and ../shared/data), then figures read from the file itself and the sources (so that
# the file of another build is measured alike: look-ups opening on their content row, opening
# readings, 學生字典 senses against their reading line, 康熙 headwords without a row), then how much
# of its text the page's fonts draw, the rare-character faces it serves among them
# (tools/fonts/coverage.py).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
db=${1:-$here/../../build/dict.db}
sources=${2:-$here/../../../shared/data}
if [ ! -f "$here/out/src/main.js" ]; then
  echo "dict: the builder is not compiled yet; run tools/dict/build.sh first" >&2
  exit 2
fi
node "$here/out/src/main.js" --report "$db"
echo
if [ -d "$sources" ]; then
  node "$here/out/src/main.js" --figures "$db" "$sources"
else
  node "$here/out/src/main.js" --figures "$db"
fi
echo
"$here/../fonts/coverage.py" "$db"
