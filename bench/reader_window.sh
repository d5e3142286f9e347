#!/usr/bin/env bash
# Benchmark of the reader's window beside a bare WebKitGTK window (bench/reader_window.mjs).
# Prints figures; it is not a test. Arguments go to reader_window.mjs
# (--exe PATH, --sizes 5k,100k,1m,5m, --runs N, --quick, --timeout SECONDS).
set -euo pipefail
cd "$(dirname "$0")/.."

# Beyond what scripts/setup.sh installs: cmark-gfm renders the bare window's HTML, and the
# helpers are compiled against the X damage extension.
missing=()
for p in cmark-gfm libxdamage-dev libx11-dev libwebkit2gtk-4.1-dev webkit2gtk-driver xvfb dbus; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "missing Debian packages; install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi
if [ ! -x frontend/node_modules/.bin/vite-node ]; then
  echo "no frontend/node_modules: run bash scripts/setup.sh first" >&2
  exit 1
fi

run=(frontend/node_modules/.bin/vite-node bench/reader_window.mjs "$@")
if [ -n "${DISPLAY:-}" ] && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec "${run[@]}"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- "${run[@]}"
