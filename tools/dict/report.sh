#!/usr/bin/env bash
# Prints the data report kept in a built dictionary: tools/dict/report.sh [DB] (default build/dict.db),
# then how much of its text the page's fonts draw, the rare-character faces it serves among them
# (tools/fonts/coverage.py).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
db=${1:-$here/../../build/dict.db}
if [ ! -f "$here/out/src/main.js" ]; then
  echo "dict: the builder is not compiled yet; run tools/dict/build.sh first" >&2
  exit 2
fi
node "$here/out/src/main.js" --report "$db"
echo
"$here/../fonts/coverage.py" "$db"
