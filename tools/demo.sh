#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and runs the demonstration.
# Until the demonstration program exists, it runs the library's smoke test instead: a host that
# loads libPelm3D.so by file name and calls an export bound by its decorated name.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset release
cmake --build --preset release
bin=build/release/bin
if [[ -x "$bin/shadowdemo" ]]; then
  cd "$bin" && exec ./shadowdemo "$@"
fi
LD_LIBRARY_PATH="$bin" "$bin/library_host" libPelm3D.so _IsItAPelm3D@0
