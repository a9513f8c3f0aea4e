#!/usr/bin/env bash
# Builds what the server, app and appserver tests need with AddressSanitizer and
# UndefinedBehaviorSanitizer (build/asan) and runs those tests. Prints its own duration.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$(date +%s)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/qadrex-ccache}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
labels='^(server|app|appserver)$'
# -O1 keeps the sanitized build and its tests quick; frame pointers give readable reports.
flags="-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE= -DQADREX_WERROR=ON \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
# Only the test programs of those labels (a test is named after its program), plus the programs
# they start.
ninja -C build/asan -t targets all | cut -d: -f1 >build/asan/targets.txt
targets=$(ctest --test-dir build/asan -L "$labels" --show-only=json-v1 | python3 -c '
import json, sys
known = set(open("build/asan/targets.txt").read().split())
names = {t["name"] for t in json.load(sys.stdin)["tests"]} & known
print(" ".join(sorted(names | {"appserver", "qadrex-sql", "qadrex-report", "qadrex_q"})))')
# shellcheck disable=SC2086
cmake --build build/asan --parallel "$(nproc)" -t $targets
# Qt keeps some allocations until exit on purpose; leaks are not what this job looks for.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd build/asan && ctest -L "$labels" --output-on-failure --parallel "$(nproc)" --timeout 900)
echo "asan job: $(($(date +%s) - started)) s"
