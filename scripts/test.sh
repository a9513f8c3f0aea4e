#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/qadrex-ccache}"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQADREX_WERROR=ON >/dev/null
cmake --build build/test --parallel "$(nproc)"
cd build/test
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
