#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
# Cheap checks of the sources come first, so they fail before a long build.
bash scripts/check-names.sh
bash scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/qadrex-ccache}"
# Paths relative to the checkout, so a fresh clone elsewhere still hits the cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Release -DQADREX_WERROR=ON >/dev/null
cmake --build build/test --parallel "$(nproc)"
cd build/test
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
# The server, app and appserver tests once more under AddressSanitizer and UBSan.
cd ../..
bash scripts/test-asan.sh
