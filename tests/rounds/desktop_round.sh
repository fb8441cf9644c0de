#!/usr/bin/env bash
# The round on a desktop people run, started headless from Debian's
# packages, read from the desktop's own view of the windows.
#   desktop_round.sh VEXLOR_BINARY DESKTOP [SESSION]
# DESKTOP names a file in tests/lib/desktops/.
set -euo pipefail
vexlor=$1
desktop=$2
session=${3:-}
lib=$(dirname "$0")/../lib
source "$lib/journey.sh"
source "$lib/round.sh"
source "$lib/desktops/$desktop.sh"
journey_begin "$desktop${session:+-$session}"
before_step() { desktop_step_before "$1"; }
after_step() { desktop_step_after "$1"; }
desktop_start "$session"
launch_vexlor
follow_route
desktop_after "$session"
echo "PASS ($journey_label)"
