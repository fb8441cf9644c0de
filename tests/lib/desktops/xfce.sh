# Xfce: its window manager, xfwm4, its settings daemon and its panel with
# the window buttons, on a private X server. xfwm4 honours the Motif hints
# against minimise.
#   desktop_scale         Appearance's window scaling (1 unless set; Xfce
#                         offers 1 and 2), on a screen that many times as
#                         dense
desktop_minimise=no
desktop_scale=${desktop_scale:-1}

desktop_start() {
    need xfwm4 xfce4-panel xfsettingsd xfconf-query
    xserver_start || fail "no X server"
    export XDG_CURRENT_DESKTOP=XFCE XDG_CONFIG_HOME=$work/config
    background xfwm4 xfwm4 --compositor=off --sm-client-disable
    until_ok 10 window_manager_ready || fail "xfwm4 did not start"
    # As Appearance → Settings → Window Scaling stores it.
    xfconf-query -c xsettings -p /Gdk/WindowScalingFactor -n -t int -s "$desktop_scale" ||
        fail "xfconf would not take the window scaling"
    background settings xfsettingsd --sm-client-disable
    until_ok 10 settings_served || fail "xfsettingsd did not start"
    background panel xfce4-panel --sm-client-disable
}

# xfsettingsd copies its font settings into the X resources once it serves.
settings_served() {
    xprop -root RESOURCE_MANAGER | grep -q 'Xft\.'
}

desktop_after() { :; }
