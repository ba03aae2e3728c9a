#!/usr/bin/env bash
# Installs the Debian packages Pelm3D needs to build, test and run.
# Does nothing when everything is already present.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libsdl2-dev libepoxy-dev libopenal-dev libsndfile1-dev
  libfreetype-dev libfontconfig-dev fonts-liberation fonts-wine fonts-dejavu-extra
  libstb-dev libjpeg62-turbo-dev libpng-dev glslang-dev spirv-cross libspirv-cross-c-shared-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgl1-mesa-dri libegl-mesa0 libgl-dev libegl-dev
  libassimp-dev dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
