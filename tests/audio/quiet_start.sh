#!/usr/bin/env bash
# The sound start-up on this machine writes at most one line to standard error, and none from
# the system's audio backends; without any sound output that one line says sound is off.
set -euo pipefail
host=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
out=$(ASAN_OPTIONS=detect_leaks=0 "$host" 2>"$err")
echo "$out"
cat "$err"
if grep -q -e "ALSA" -e "AL lib" "$err"; then echo "backend noise on standard error"; exit 1; fi
lines=$(grep -c . "$err" || true)
if [[ "$out" == "sound output: no" ]]; then
  [[ $lines -eq 1 ]] && grep -qx "Pelm3D: no sound device found, sound is off" "$err" \
    || { echo "expected the one line that sound is off"; exit 1; }
else
  [[ $lines -eq 0 ]] || { echo "expected a quiet start"; exit 1; }
fi
echo "quiet start passed"
