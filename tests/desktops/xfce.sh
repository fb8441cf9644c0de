#!/usr/bin/env bash
# Xfce: its window manager, xfwm4, and its panel with the window buttons,
# on a private X server.
#   xfce.sh VEXLOR_BINARY
set -euo pipefail
vexlor=$1
source "$(dirname "$0")/../lib/journey.sh"
source "$(dirname "$0")/../lib/desktop.sh"
journey_begin xfce
need xfwm4 xfce4-panel
xserver_start || fail "no X server"
export XDG_CURRENT_DESKTOP=XFCE XDG_CONFIG_HOME=$work/config
xfwm4 --compositor=off --sm-client-disable >"$work/xfwm4.log" 2>&1 &
pids+=($!)
until_ok 10 window_manager_ready || fail "xfwm4 did not start"
xfce4-panel --sm-client-disable >"$work/panel.log" 2>&1 &
pids+=($!)
x11_desktop_round no
echo "PASS (xfce)"
