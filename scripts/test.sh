#!/usr/bin/env bash
# Sets up, builds and runs every test: native, page, browser, end to end, Win32.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build}
bash scripts/setup.sh
CMAKE_ARGS="-DQUILLMERE_WERROR=ON ${CMAKE_ARGS:-}" bash scripts/build.sh

echo "== native checks (clang-tidy)"
# The project's own sources in the build's compilation database; every
# finding fails the run (.clang-tidy).
run-clang-tidy-19 -p "$BUILD_DIR" -j"$(nproc)" -quiet "$PWD/(src|config|tools|tests/unit|tests/functional)/"

echo "== native tests"
# The functional tests start the real window: give them a display and a session bus.
xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"

echo "== page tests"
(cd frontend && npm test)

if [ -f frontend/e2e/run.sh ]; then
  echo "== browser and end-to-end tests"
  # The page build that was just compiled into the executable.
  QUILLMERE_E2E_DIST="$PWD/frontend/dist" bash frontend/e2e/run.sh
fi

if [ -f tests/windows/run.sh ]; then
  echo "== Win32 layer under Wine"
  bash tests/windows/run.sh
fi
