#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers on, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

# A short bounded run of the B3D reader's fuzz target (clang, libFuzzer) on seeds from the
# writer; a crash, a hang or a sanitizer report fails the run. A longer run is described at the
# top of tests/b3d/b3d_fuzz.cpp.
cmake --preset fuzz
cmake --build --preset fuzz --target b3d_fuzz b3dwrite
seeds=build/fuzz/b3d_seeds
mkdir -p "$seeds"
build/fuzz/bin/b3dwrite --all "$seeds"
build/fuzz/bin/b3d_fuzz -max_total_time=20 -timeout=10 -rss_limit_mb=2048 "$seeds" 2>&1 | tail -n 3

cmake --preset debug
cmake --build --preset debug
ctest --preset debug "$@"
