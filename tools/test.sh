#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers on, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset debug
cmake --build --preset debug
ctest --preset debug "$@"
