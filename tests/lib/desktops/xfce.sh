# Xfce: its window manager, xfwm4, and its panel with the window buttons,
# on a private X server. xfwm4 honours the Motif hints against minimise.
desktop_minimise=no

desktop_start() {
    need xfwm4 xfce4-panel
    xserver_start || fail "no X server"
    export XDG_CURRENT_DESKTOP=XFCE XDG_CONFIG_HOME=$work/config
    background xfwm4 xfwm4 --compositor=off --sm-client-disable
    until_ok 10 window_manager_ready || fail "xfwm4 did not start"
    background panel xfce4-panel --sm-client-disable
}

desktop_after() { :; }
