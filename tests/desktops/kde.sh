#!/usr/bin/env bash
# KDE Plasma's window manager, KWin: on a private X server (x11), or as a
# Wayland compositor with its own Xwayland (wayland), where Vexlor goes by
# its X11 windows unless told otherwise.
#   kde.sh VEXLOR_BINARY x11|wayland
set -euo pipefail
vexlor=$1
session=$2
source "$(dirname "$0")/../lib/journey.sh"
source "$(dirname "$0")/../lib/desktop.sh"
journey_begin "kde-$session"
export XDG_CURRENT_DESKTOP=KDE XDG_CONFIG_HOME=$work/config
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

if [[ $session == x11 ]]; then
    need kwin_x11
    xserver_start || fail "no X server"
    # Without compositing KWin draws its title bars into the windows' frames,
    # where a screenshot of the frame finds them.
    KWIN_COMPOSE=N kwin_x11 >"$work/kwin.log" 2>&1 &
    pids+=($!)
else
    need kwin_wayland Xwayland
    # The installed binary carries a file capability that a process here
    # may not gain; a plain copy runs without it.
    mkdir -p "$work/bin"
    cp /usr/bin/kwin_wayland "$work/bin/kwin_wayland"
    # Its first client reports the X display of KWin's Xwayland.
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$work/bin/kwin_wayland" --virtual --xwayland \
        --width 1280 --height 1024 --socket wayland-kde --no-lockscreen \
        "sh -c 'echo \$DISPLAY >$work/kwin-display; exec sleep 100000'" >"$work/kwin.log" 2>&1 &
    pids+=($!)
    until_ok 20 test -s "$work/kwin-display" || fail "kwin_wayland started no Xwayland"
    export DISPLAY=$(cat "$work/kwin-display") WAYLAND_DISPLAY=wayland-kde
fi
until_ok 20 window_manager_ready || fail "KWin did not start"
# KWin ignores the Motif hints that ask for no minimise button.
x11_desktop_round yes
[[ $session == wayland ]] && wayland_when_asked
echo "PASS (kde-$session)"
