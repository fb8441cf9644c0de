# Xfce: its window manager, xfwm4, its settings daemon and its panel with
# the window buttons, on a private X server. xfwm4 honours the Motif hints
# against minimise.
#   desktop_scale         Appearance's window scaling (1 unless set; Xfce
#                         offers 1 and 2), on a screen that many times as
#                         dense
desktop_minimise=no
desktop_scale=${desktop_scale:-1}

desktop_start() {
    need xfwm4 xfce4-panel xfsettingsd xfconf-query dbus-update-activation-environment
    xserver_start || fail "no X server"
    export XDG_CURRENT_DESKTOP=XFCE XDG_CONFIG_HOME=$work/config
    # Xfce's settings store, xfconfd, is started by the bus when first
    # asked: with the journey's folders, not the user's own.
    dbus-update-activation-environment XDG_CONFIG_HOME XDG_CURRENT_DESKTOP DISPLAY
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

# A dark theme picked in Appearance → Style while Vexlor runs: the settings
# daemon passes the theme's name on, and Vexlor takes Adwaita's dark grey.
desktop_after() {
    styles_followed "xfconf-query -c xsettings -p /Net/ThemeName -s Adwaita-dark|303030" \
        "xfconf-query -c xsettings -p /Net/ThemeName -s Xfce|start"
}
