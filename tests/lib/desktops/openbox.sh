# openbox, the window manager of the other journeys: it keeps every place
# as designed, so the round here also checks About's place and the splash's
# frame without a title bar. It offers minimise whatever the Motif hints say.
desktop_minimise=yes

desktop_start() {
    xserver_start --wm || fail "no X server"
}

desktop_after() { :; }

desktop_check() {
    local top bottom
    case $1 in
    about)
        expect_equal "$(client_geometry "$(window_id about)")" "156 129 382 244" "About's client area"
        ;;
    splash)
        # No title bar: the frame is as thin at the top as at the bottom.
        read -r _ _ top bottom <<<"$(xprop -id "$(window_id splash)" _NET_FRAME_EXTENTS | tr -d , |
            awk '{print $3, $4, $5, $6}')"
        expect_equal "$top" "$bottom" "splash frame top vs bottom"
        ;;
    esac
}
