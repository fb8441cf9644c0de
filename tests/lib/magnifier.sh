# Sourced by journey.sh: where a screen magnifier that follows the focus
# and the caret goes, read through AT-SPI as it reads it, against where the
# X server has the window and the design puts the control; and what a
# desktop's own magnifier then shows.
#   expect_magnified STEP  after a step of the route (or "start"): the one
#                          focused object is the step's control (route.sh's
#                          route_focus), at its designed place in its
#                          window at $desktop_scale, to the pixel (to one
#                          at a fractional scale); a text's caret is inside
#                          it, just right of the last glyph's ink, or at
#                          the left of an empty box
#   expect_in_magnifier STEP [FOCUS]  after a step of the route (or where
#                          the focus is FOCUS, as route_focus has it), with
#                          the desktop's magnifier on: its view, in the
#                          desktop's own picture of the screen
#                          (screen_picture), shows the step's control
#                          (whole, from Qt 6.8 on; its middle at least),
#                          found by the window as the X server draws it,
#                          at the magnifier's factor ($magnifier_factor);
#                          and, where the desktop sets $magnifier_follows,
#                          follows it that way
#   expect_view_shows WHAT NAME "X Y W H" PICTURE [centred|held X Y]  the
#                          magnifier's view shows NAME, at that place in
#                          PICTURE, a picture of its window; centred: on
#                          it; held: the point the view holds where it is
#                          unmagnified is in it; the window's corner at X,Y
#                          on the screen
#   expect_magnified_natively  Vexlor started natively, Tab through the
#                          main window by the compositor's keys
#                          (compositor_keys, compositor_focused): the
#                          magnifier's view shows each control, and is
#                          $magnifier_follows (centred unless set) on it,
#                          the window found on the desktop's picture by its
#                          picture as drawn under X11
#   magnifier_factor       2

magnifier_factor=2

# focus_on NAME: AT-SPI's one focused object is NAME.
focus_on() {
    local places
    places=$("$atspi" places) &&
        [[ $(grep -c '^focus|' <<<"$places") == 1 ]] &&
        [[ $(grep '^focus|' <<<"$places" | cut -d'|' -f3) == "$1" ]]
}

# within_pixels WHAT GOT WANTED TOLERANCE: four numbers each, apart by at
# most TOLERANCE.
within_pixels() {
    awk -v got="$2" -v want="$3" -v t="$4" 'BEGIN {
        split(got, g, " "); split(want, w, " ")
        for (i = 1; i <= 4; i++) { d = g[i] - w[i]; if (d < -t || d > t) exit 1 }
    }' || fail "$1 is at $2 (x y width height), not at $3"
}

expect_magnified() {
    [[ -n ${route_focus[$1]:-} ]] || return 0
    local window role name design scale=${desktop_scale:-1} tolerance=0 places view
    IFS='|' read -r window role name design <<<"${route_focus[$1]}"
    [[ $scale == *.* ]] && tolerance=1
    # The focus may still be on its way.
    until_ok 10 focus_on "$name" ||
        fail "$1: the focus is not on \"$name\" alone: $("$atspi" places | paste -sd ' ')"
    places=$("$atspi" places)
    local focus_role focus_place window_place caret
    place_of() { awk -F'|' -v what="$1" -v field="$2" '$1 == what {print $field}' <<<"$places"; }
    focus_role=$(place_of focus 2)
    focus_place=$(place_of focus 4)
    window_place=$(place_of window 2)
    caret=$(place_of caret 2)
    [[ $focus_role == *"$role"* ]] || fail "$1: \"$name\" is a $focus_role, not a $role"

    view=$(view_of "${route_title[$window]}") || fail "$1: no window \"${route_title[$window]}\""
    local wx wy ww wh id dx dy dw dh
    IFS='|' read -r _ wx wy ww wh _ id <<<"$view"
    within_pixels "$1: the window of \"$name\"" "$window_place" "$wx $wy $ww $wh" "$tolerance"
    read -r dx dy dw dh <<<"$(scaled "$scale" $design)"
    within_pixels "$1: \"$name\"" "$focus_place" "$((wx + dx)) $((wy + dy)) $dw $dh" "$tolerance"
    echo "$1: \"$name\" at $focus_place, its window at $window_place${caret:+, the caret at $caret}"
    [[ $role == text ]] || return 0

    local fx fy fw fh cx cy cw ch
    read -r fx fy fw fh <<<"$focus_place"
    read -r cx cy cw ch <<<"$caret"
    ((cw > 0 && ch > fh / 3 && cx >= fx && cy >= fy && cx + cw <= fx + fw && cy + ch <= fy + fh)) ||
        fail "$1: the caret of \"$name\" is at $caret, outside the box at $focus_place"
    # Ink just left of the caret, the last glyph's (on the highlight, where
    # the text is selected), and the box's plain ground just right of it;
    # in an empty box, the caret at its left.
    local ink
    ink=$(scaled "$scale" 5)
    if [[ -z $("$atspi" text "$name") ]]; then
        ((cx - fx <= ink)) || fail "$1: the caret of the empty \"$name\" is at $caret, not at its left"
    else
        (($(colours_in "$id" $((cx - wx - ink)) $((cy - wy)) "$ink" "$ch" | grep -c .) > 1)) ||
            fail "$1: no glyph just left of the caret of \"$name\" at $caret"
        (($(colours_in "$id" $((cx + cw - wx + 1)) $((cy - wy)) "$ink" "$ch" | grep -c .) == 1)) ||
            fail "$1: more than the box's ground just right of the caret of \"$name\" at $caret"
    fi
}

expect_in_magnifier() {
    local focus=${2:-${route_focus[$1]:-}}
    [[ -n $focus ]] || return 0
    local window role name design view id
    IFS='|' read -r window role name design <<<"$focus"
    until_ok 10 focus_on "$name" ||
        fail "$1: the focus is not on \"$name\" alone: $("$atspi" places | paste -sd ' ')"
    view=$(view_of "${route_title[$window]}") || fail "$1: no window \"${route_title[$window]}\""
    id=$(cut -d'|' -f7 <<<"$view")
    import -window "$id" "$work/window.png"
    local wx wy
    IFS='|' read -r _ wx wy _ <<<"$view"
    expect_view_shows "$1" "$name" "$(scaled "${desktop_scale:-1}" $design)" "$work/window.png" \
        ${magnifier_follows:+"$magnifier_follows" "$wx" "$wy"}
}

# expect_view_shows WHAT NAME "X Y W H" PICTURE [centred|held X Y]: the magnifier's
# view shows NAME, at that place in PICTURE (of its window), once it has
# moved there: found the same twice running.
expect_view_shows() {
    local found last= settled=0
    for _ in $(seq 15); do
        screen_picture "$work/magnified.png" || fail "$1: no picture of the screen"
        found=$("$lib_dir/find_in_picture.py" "$work/magnified.png" "$4" "$magnifier_factor")
        [[ $found == "$last" ]] && settled=1 && break
        last=$found
    done
    ((settled)) || fail "$1: the magnified view never settled"
    local ox oy agreed vw vh dx dy dw dh cx cy whole=no
    read -r ox oy agreed <<<"$found"
    ((agreed >= 2)) || fail "$1: the magnifier's view shows nothing around \"$2\""
    read -r vw vh <<<"$(identify -format '%w %h' "$work/magnified.png")"
    vw=$((vw / magnifier_factor)) vh=$((vh / magnifier_factor))
    read -r dx dy dw dh <<<"$3"
    cx=$((dx + dw / 2)) cy=$((dy + dh / 2))
    ((cx >= ox && cx < ox + vw && cy >= oy && cy < oy + vh)) ||
        fail "$1: the magnifier shows ${vw}x$vh from $ox,$oy, not \"$2\" at $dx,$dy"
    ((dx >= ox && dy >= oy && dx + dw <= ox + vw && dy + dh <= oy + vh)) && whole=yes
    echo "$1: \"$2\" in the magnifier's view (whole: $whole), $((cx - ox - vw / 2)),$((cy - oy - vh / 2)) from its middle"
    # Qt 6.4 grows a place within the window by the window's offset, and the
    # view goes half that offset astray; from Qt 6.8 on, the control is
    # shown whole.
    [[ $whole == yes ]] || dpkg --compare-versions "$(/usr/lib/qt6/bin/qtpaths --qt-version)" lt 6.8 ||
        fail "$1: the magnifier shows only part of \"$2\""
    [[ -n ${5:-} ]] || return 0
    # On the screen, where the window's corner is at $6,$7.
    ox=$((ox + $6)) oy=$((oy + $7)) dx=$((dx + $6)) dy=$((dy + $7))
    if [[ $5 == held ]]; then
        # KWin's way: the point it follows (the control's middle, or the
        # caret) stays where it is, and the view, F times smaller than the
        # screen, starts (F - 1) / F of the way from the screen's corner to
        # it. Within the view's rounding, scaled up as much.
        local f=$magnifier_factor
        local hx=$((ox * f / (f - 1))) hy=$((oy * f / (f - 1))) t=$((f / (f - 1) + 1))
        echo "$1: the view holds $((hx - dx)),$((hy - dy)) of \"$2\" in place"
        ((hx >= dx - t && hx <= dx + dw + t && hy >= dy - t && hy <= dy + dh + t)) ||
            fail "$1: the magnifier's view from $ox,$oy holds $hx,$hy in place, not a point of \"$2\" at $dx,$dy"
        return 0
    fi
    # Centred: the view's middle on the control (on the caret's corner, as
    # GNOME's follows a caret), or as near as the screen's edge lets it be.
    centred_on() { # centred_on ORIGIN START LENGTH VIEW SCREEN
        awk -v o="$1" -v a="$2" -v l="$3" -v v="$4" -v s="$5" 'function clamp(p) {
            return p < 0 ? 0 : p > s - v ? s - v : p }
            BEGIN { exit !(o >= clamp(a - v / 2) - 1 && o <= clamp(a + l - v / 2) + 1) }'
    }
    centred_on "$ox" "$dx" "$dw" "$vw" $((vw * magnifier_factor)) &&
        centred_on "$oy" "$dy" "$dh" "$vh" $((vh * magnifier_factor)) ||
        fail "$1: the magnifier's view from $ox,$oy is not centred on \"$2\" at $dx,$dy"
}

# In the native main window, from the start: the keys, and the control
# they leave with the focus, as route_focus has it. The magnifier moves on
# the focus's and the caret's events, so the first keys type.
native_focus=(
    "h i|${route_focus[message]}"
    "Tab|${route_focus[translate]}"
    'Tab|main|button|Translate|8 128 81 33'
    'Tab|main|button|Close|104 128 81 33'
)

expect_magnified_natively() {
    local x y agreed focus keys name design dx dy dw dh
    # The window as the X server draws it: the native one is drawn alike.
    launch_vexlor QT_QPA_PLATFORM=xcb
    until_ok 10 view_of "$main_title" || fail "no main window under X11"
    import -window "$(view_of "$main_title" | cut -d'|' -f7)" "$work/x11-main.png"
    kill -TERM "$vexlor_pid"
    expect_exit 143
    launch_vexlor QT_QPA_PLATFORM=wayland
    until_ok 10 compositor_focused "$main_title" || fail "natively, the main window never got the keyboard"
    until_ok 10 focus_on "To Translate" || fail "natively, \"To Translate\" never had the focus"
    screen_picture "$work/screen.png" || fail "no picture of the screen"
    read -r x y agreed <<<"$("$lib_dir/find_in_picture.py" "$work/screen.png" "$work/x11-main.png" 1)"
    ((agreed >= 2)) || fail "natively, the main window is nowhere in the desktop's picture"
    echo "natively, the main window's client area is at $((-x)),$((-y))"
    convert "$work/screen.png" -crop "$(identify -format %wx%h "$work/x11-main.png")+$((-x))+$((-y))" +repage \
        "$work/native-main.png"
    magnifier on
    for focus in "${native_focus[@]}"; do
        IFS='|' read -r keys _ _ name design <<<"$focus"
        compositor_keys $keys
        until_ok 10 focus_on "$name" || fail "natively, $keys left the focus off \"$name\""
        read -r dx dy dw dh <<<"$(scaled "${desktop_scale:-1}" $design)"
        expect_view_shows "natively" "$name" "$dx $dy $dw $dh" "$work/native-main.png" \
            "${magnifier_follows:-centred}" $((-x)) $((-y))
    done
    magnifier off
    kill -TERM "$vexlor_pid"
    expect_exit 143
}
