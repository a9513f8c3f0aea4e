#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need; runs apt-get update
# only when something is missing. Usage: scripts/deps.sh [run]   ("run" adds what the GUI needs)
set -euo pipefail
pkgs=(build-essential cmake ninja-build ccache pkg-config git
      qt6-base-dev libxlsxwriter-dev libsqlite3-dev zlib1g-dev sqlite3
      libgtest-dev libgmock-dev python3 python3-openpyxl unzip xvfb xauth fonts-wqy-microhei
      libreoffice-calc-nogui qt6-translations-l10n)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing missing packages: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
