#!/usr/bin/env bash
# Installs what is missing, builds Vexlor and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests --desktops
cmake --preset default
cmake --build --preset default
ctest --preset default

# The whole suite again, windows and end-to-end included, under
# AddressSanitizer (leaks too) and UndefinedBehaviorSanitizer, built with
# clang, plus a minute of coverage-guided fuzzing of the translation.
cmake --preset sanitize
cmake --build --preset sanitize
ctest --preset sanitize
