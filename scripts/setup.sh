#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test Quillmere.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config git ca-certificates clang-tidy-19
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev
  xvfb xauth dbus dbus-x11 at-spi2-core webkit2gtk-driver chromium
  g++-mingw-w64-x86-64-posix wine wine64
)
# Node 20 with its npm is on the machines this targets; Debian's own packages
# stand in only where there is no node at all.
command -v node >/dev/null || APT_PACKAGES+=(nodejs npm)
missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

(cd frontend && npm ci --no-audit --no-fund)
