#!/usr/bin/env bash
# Renders every window into docs/screenshots/ on a private X server, for the
# README and the AppStream metainfo. Run it again after changing a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
cmake --preset default
cmake --build --preset default --target vexlor
SCREENSHOT_DIR="$PWD/docs/screenshots" tests/e2e/e2e.sh "$PWD/build/ui/vexlor" screenshots
