#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs the demonstration,
# build 1 (full screen, 800 x 600), from its own folder, where its media are.
#
# On a machine without a display (no $DISPLAY or $WAYLAND_DISPLAY: a server, CI) the same
# program runs under SDL's offscreen driver for a few seconds with a scripted user holding
# Space (the light moves and the shadow map is rendered again every frame); the last frame is
# saved as a PNG, whose path is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release
cmake --build --preset release -j8
bin=build/release/bin
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  cd "$bin" && exec ./shadowdemo1 "$@"
fi
frame="$PWD/build/release/shadowdemo-frame.png"
cd "$bin"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 \
  ./shadowdemo1_scripted --seconds 3 --save "$frame"
