#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers on, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

# Short bounded runs of the libFuzzer targets (clang): the B3D reader on seeds from its writer,
# then images, DDS, effect files, HLSL and sound files on the seeds in tests/fuzz/seeds and the
# test fixtures. A crash, a hang or a sanitizer report fails the run; README.md describes a
# longer run.
# Warnings in the project's own code fail the run.
cmake --preset fuzz -DPELM_WARNINGS_AS_ERRORS=ON
fuzz_targets=(image_fuzz dds_fuzz effect_fuzz hlsl_fuzz sound_fuzz)
cmake --build --preset fuzz --target b3d_fuzz b3dwrite "${fuzz_targets[@]}"
seeds=build/fuzz/b3d_seeds
mkdir -p "$seeds"
build/fuzz/bin/b3dwrite --all "$seeds"
fuzz() {  # name seconds corpus...
  local name=$1 seconds=$2
  shift 2
  mkdir -p "build/fuzz/${name}_corpus"
  echo "fuzzing ${name} for ${seconds} s"
  build/fuzz/bin/"$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    "build/fuzz/${name}_corpus" "$@" 2>&1 | grep -E "^Done|ERROR|Test unit written"
}
fuzz b3d_fuzz 10 "$seeds"
fuzz image_fuzz 6 tests/fuzz/seeds/image tests/images/fixtures
fuzz dds_fuzz 6 tests/fuzz/seeds/dds
fuzz effect_fuzz 6 tests/shaders/fixtures tests/engine_shaders/fixtures tests/engine_shaders/corpus
fuzz hlsl_fuzz 6 tests/shaders/fixtures tests/engine_shaders/fixtures tests/engine_shaders/corpus
fuzz sound_fuzz 6 tests/fuzz/seeds/sound

cmake --preset debug -DPELM_WARNINGS_AS_ERRORS=ON
cmake --build --preset debug
ctest --preset debug "$@"
