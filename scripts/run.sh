#!/usr/bin/env bash
# Installs what is missing, builds Vexlor and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default
cmake --build --preset default --target vexlor
exec build/ui/vexlor
