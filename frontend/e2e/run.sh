#!/usr/bin/env bash
# Browser tests of the built page (Debian's chromium over a fake host), then end-to-end tests
# of the real executable through WebKitWebDriver. Exits non-zero when any test fails.
set -uo pipefail
cd "$(dirname "$0")/.."
repo=$(cd .. && pwd)

# QUILLMERE_E2E_DIST names a page already built (scripts/test.sh passes the one it compiled
# into the executable). Without it the page is built into a folder of its own, so that a build
# of dist/ running beside this one is never read half-written.
if [ -z "${QUILLMERE_E2E_DIST:-}" ]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  export QUILLMERE_E2E_DIST=$scratch/dist
  echo "== building the page into $QUILLMERE_E2E_DIST"
  if ! npx vite build --logLevel warn --outDir "$QUILLMERE_E2E_DIST" --emptyOutDir; then
    echo "0 passed, 1 failed"
    exit 1
  fi
elif [ ! -f "$QUILLMERE_E2E_DIST/index.html" ]; then
  echo "QUILLMERE_E2E_DIST=$QUILLMERE_E2E_DIST holds no built page"
  echo "0 passed, 1 failed"
  exit 1
fi

status=0
echo "== browser tests (chromium)"
node --test --test-concurrency=2 e2e/browser/*.test.mjs || status=1

build_dir=${BUILD_DIR:-build}
case "$build_dir" in /*) ;; *) build_dir="$repo/$build_dir" ;; esac
export QUILLMERE_EXECUTABLE=${QUILLMERE_EXECUTABLE:-$build_dir/quillmere}
echo "== end-to-end tests of $QUILLMERE_EXECUTABLE (WebKitWebDriver)"
if [ ! -x "$QUILLMERE_EXECUTABLE" ]; then
  echo "the executable is missing: build it first (scripts/build.sh)"
  status=1
elif ! command -v WebKitWebDriver >/dev/null; then
  echo "WebKitWebDriver is missing: install webkit2gtk-driver"
  status=1
else
  xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \
    node --test --test-concurrency=1 e2e/native/*.test.mjs || status=1
fi
exit $status
