#!/usr/bin/env bash
# Cross-builds the Win32 layer's tests in build-windows/ and runs them under
# Wine in a fresh prefix inside that folder, with no display.
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=${WINDOWS_BUILD_DIR:-build-windows}

cmake -S tests/windows -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.toolchain.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j"$(nproc)"

export WINEPREFIX="$PWD/$BUILD/wineprefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko installer prompts; nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
WINE=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$WINE" ] || WINE=$(command -v wine)

# A fresh prefix every run: the registration is tested on a clean profile.
rm -rf "$WINEPREFIX"
"$WINE" wineboot --init >/dev/null 2>&1 || true
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
"$wineserver" -w || true

status=0
"$WINE" "$BUILD/windows_tests.exe" "$@" || status=$?
"$wineserver" -k >/dev/null 2>&1 || true
exit $status
