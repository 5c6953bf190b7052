# Sourced by the package tests: one line per check, and the closing "N passed, N failed" that
# ./test reads. The caller sets suite (the name its fatal errors start with).
passed=0
failed=0

# check NAME COMMAND...: runs COMMAND, counts it and prints its last lines when it fails.
check() {
  local name=$1
  shift
  local out
  if out=$("$@" 2>&1); then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    printf '%s\n' "$out" | tail -25 | sed 's/^/     /'
  fi
}

# fail WHY: a set-up step failed; the run ends with it counted as one more failure.
fail() {
  echo "$suite: $*"
  echo "$passed passed, $((failed + 1)) failed"
  exit 1
}

seconds_since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }
