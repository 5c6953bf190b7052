#!/usr/bin/env bash
# Prints the data report kept in a built dictionary: tools/dict/report.sh [DB] (default build/dict.db).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
db=${1:-$here/../../build/dict.db}
if [ ! -f "$here/out/src/main.js" ]; then
  echo "dict: the builder is not compiled yet; run tools/dict/build.sh first" >&2
  exit 2
fi
exec node "$here/out/src/main.js" --report "$db"
