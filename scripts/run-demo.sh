#!/usr/bin/env bash
# Installs what is missing, builds in Release, starts appserver with the demo database on
# 127.0.0.1 and then the client qadrex_q pointed at it (TCP transport, port 8687, or
# QADREX_DEMO_PORT). The server stops when the client closes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/qadrex-ccache}"
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQADREX_BUILD_TESTS=OFF -DQADREX_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --parallel "$(nproc)"
bin=build/release/bin
data="${QADREX_DEMO_DIR:-$HOME/.local/share/qadrex}"
mkdir -p "$data"

if [ ! -x "$bin/appserver" ]; then
    echo "appserver is not built yet in this version of the tree; nothing to start." >&2
    exit 1
fi
port="${QADREX_DEMO_PORT:-8687}"
"$bin/appserver" --database "$data/demo.sqlite" --bind 127.0.0.1 --supertcp-port "$port" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
sleep 1

if [ ! -x "$bin/qadrex_q" ]; then
    echo "The client qadrex_q is not built yet in this version of the tree; the server runs until Ctrl+C." >&2
    wait "$server"
    exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    cat >&2 <<MSG
There is no display (DISPLAY is not set), so the client window cannot open.
Run it on a virtual display instead:
    xvfb-run -a -s "-screen 0 1280x800x24" bash scripts/run-demo.sh
or, to look at it, start Xvfb yourself and take screenshots:
    Xvfb :99 -screen 0 1280x800x24 & DISPLAY=:99 bash scripts/run-demo.sh
MSG
    exit 2
fi
"$bin/qadrex_q" --server "127.0.0.1:$port" --transport tcp
