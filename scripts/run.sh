#!/usr/bin/env bash
# Sets up, builds and opens the reader on the sample document.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The program alone: the tests are built when they are run.
BUILD_TARGETS=quillmere bash scripts/build.sh
exec "${BUILD_DIR:-build}/quillmere" "$PWD/docs/sample.md"
