# KDE Plasma's window manager, KWin: on a private X server (x11), or as a
# Wayland compositor with its own Xwayland (wayland), where Vexlor goes by
# its X11 windows unless told otherwise. KWin ignores the Motif hints that
# ask for no minimise button.
desktop_minimise=yes

desktop_start() {
    export XDG_CURRENT_DESKTOP=KDE XDG_CONFIG_HOME=$work/config
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -p -m 700 "$XDG_RUNTIME_DIR"
    if [[ $1 == x11 ]]; then
        need kwin_x11
        xserver_start || fail "no X server"
        # Without compositing KWin draws its title bars into the windows'
        # frames, where a screenshot of the frame finds them.
        KWIN_COMPOSE=N background kwin kwin_x11
    else
        need kwin_wayland Xwayland
        # The installed binary carries a file capability that a process
        # here may not gain; a plain copy runs without it.
        mkdir -p "$work/bin"
        cp /usr/bin/kwin_wayland "$work/bin/kwin_wayland"
        # Its session child reports the X display of KWin's Xwayland, and
        # then waits; KWin does not end it, the journey does. KWin 5.27
        # aborts now and then as it starts, and once took every process of
        # the journey's process group with it: it runs in a session of its
        # own, and after such an abort it is started once more, with what
        # it said the first time.
        local try
        for try in 1 2; do
            KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 background kwin setsid "$work/bin/kwin_wayland" \
                --virtual --xwayland --width 1280 --height 1024 --socket wayland-kde \
                --no-lockscreen \
                "sh -c 'echo \$DISPLAY >$work/kwin-display; echo \$\$ >$work/kwin-child; exec sleep 100000'"
            kwin_up() { test -s "$work/kwin-child" || ! alive "$last_pid"; }
            until_ok 30 kwin_up
            [[ -s $work/kwin-child ]] && break
            echo "kwin_wayland ended as it started; it said:" >&2
            tail -n 30 "$work/kwin.log" >&2
        done
        [[ -s $work/kwin-child ]] || fail "kwin_wayland started no Xwayland"
        started "$(cat "$work/kwin-child")"
        export DISPLAY=$(cat "$work/kwin-display") WAYLAND_DISPLAY=wayland-kde
    fi
    until_ok 20 window_manager_ready || fail "KWin did not start"
}

desktop_after() {
    [[ $1 == wayland ]] && wayland_when_asked
    return 0
}
