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
  xdg-utils shared-mime-info desktop-file-utils
  fonts-noto-cjk fonts-noto-color-emoji
)
# Node 20 with its npm is on the machines this targets; Debian's own packages
# stand in only where there is no node at all.
command -v node >/dev/null || APT_PACKAGES+=(nodejs npm)
# Installed means fully configured: a package left half-configured or
# unpacked by an interrupted install goes to apt-get again, which finishes it.
missing=()
for p in "${APT_PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  # Another install may hold the package lock: wait for it instead of failing.
  wait_for_lock=(-o DPkg::Lock::Timeout=600)
  apt-get "${wait_for_lock[@]}" update
  apt-get "${wait_for_lock[@]}" install -y --no-install-recommends "${missing[@]}"
fi

# npm ci starts from nothing every time: run it only when the lock file
# changed since the last install, which the stamp records.
stamp=frontend/node_modules/.quillmere-installed-lock
lock_sum=$(sha256sum frontend/package-lock.json | cut -d' ' -f1)
if [ "$(cat "$stamp" 2>/dev/null)" != "$lock_sum" ]; then
  (cd frontend && npm ci --no-audit --no-fund)
  echo "$lock_sum" >"$stamp"
fi
