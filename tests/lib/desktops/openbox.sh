# openbox, the window manager of the other journeys: it keeps every place
# as designed, so the round here also checks About's place and the splash's
# frame without a title bar. It offers minimise whatever the Motif hints say.
#   desktop_scale         Xft.dpi over 96, as the user's ~/.Xresources sets
#                         it (1 unless set), on a screen that many times as
#                         dense
desktop_minimise=yes
desktop_scale=${desktop_scale:-1}

desktop_start() {
    xserver_start --wm || fail "no X server"
    # What xrdb loads from ~/.Xresources as the session starts.
    if [[ $desktop_scale != 1 ]]; then
        xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$(awk "BEGIN {print 96 * $desktop_scale}")"
    fi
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
