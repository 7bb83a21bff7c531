#!/bin/sh
# quiet_check.sh CHECKER [ARGUMENT...]: runs the checker and passes when it succeeds without a
# word; any output (an error, a warning, a hint) fails. Skips (77) when the checker is not
# installed.
if ! command -v "$1" >/dev/null 2>&1; then
  echo "$1 is not installed: skipped"
  exit 77
fi
output=$("$@" 2>&1)
status=$?
if [ -n "$output" ]; then
  printf '%s\n' "$output"
  exit 1
fi
exit "$status"
