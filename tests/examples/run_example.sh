#!/usr/bin/env bash
# Runs one example headless for a few frames, as a host would run it from its folder, and
# tests what it leaves: exit code 0, no engine report, and a saved frame that shows the
# picture the example is meant to show.
# Usage: run_example.sh <program> <examples folder> <frame_check> <frames> <png copy> [check ...]
#        [--sound <wave_check> <least peak>]
# With --sound the example's sound goes to OpenAL Soft's wave writer, and wave_check tests
# what it recorded.
set -uo pipefail
program=$1 folder=$2 check=$3 frames=$4 copy=$5
shift 5
checks=()
sound=()
while [[ $# -gt 0 ]]; do
  if [[ $1 == --sound ]]; then
    shift
    sound=("$@")
    break
  fi
  checks+=("$1")
  shift
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Headless: SDL's offscreen video over Mesa's software OpenGL; sound goes to OpenAL Soft's
# null output.
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1
export LP_NUM_THREADS=0
if [[ ${#sound[@]} -gt 0 ]]; then
  printf '[wave]\nfile = %s\n' "$work/sound.wav" > "$work/alsoft.conf"
  export ALSOFT_CONF=$work/alsoft.conf ALSOFT_DRIVERS=wave
fi
# Leaks inside the system libraries the engine starts are not the example's.
export LSAN_OPTIONS="suppressions=$(dirname "$0")/system_leaks.supp:use_tls=0:print_suppressions=0"

cd "$folder" || exit 1
"$program" --frames "$frames" --save "$work/frame.bmp" > "$work/stdout" 2> "$work/stderr"
code=$?
cat "$work/stdout"
if [[ $code -ne 0 ]]; then
  cat "$work/stderr"
  echo "FAILED: $(basename "$program") ended with exit code $code"
  exit 1
fi
if grep -q "ENGINE::ERROR" "$work/stderr"; then
  cat "$work/stderr"
  echo "FAILED: $(basename "$program") reported an error"
  exit 1
fi
"$check" "$work/frame.bmp" --png "$copy" "${checks[@]}" || exit 1
if [[ ${#sound[@]} -gt 0 ]]; then
  "${sound[0]}" "$work/sound.wav" "${sound[@]:1}" || exit 1
fi
