#!/usr/bin/env bash
# Benchmark of read_file through the page bridge beside the native read.
# Prints figures; it is not a test. Arguments go to read_file.py
# (--exe PATH, --sizes 1,10,60, --rounds N).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}" ] && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec python3 bench/read_file.py "$@"
fi
exec xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- python3 bench/read_file.py "$@"
