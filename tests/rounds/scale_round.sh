#!/usr/bin/env bash
# Vexlor on a HiDPI screen, on a desktop set up as its own settings leave
# it: the main window at its designed size in logical pixels, and drawn at
# the screen's density.
#   scale_round.sh VEXLOR_BINARY DESKTOP SCALE [SETTING]
# DESKTOP names a file in tests/lib/desktops/ that honours desktop_scale
# (2, or a fraction such as 1.5); SETTING is its desktop_legacy, where it
# has one.
#
# Where the desktop gives its own window list and pictures of the screen
# (compositor_views, compositor_screenshot: KWin), the text is measured
# there, against the same program drawn natively, and X11 drawn by force.
# On GNOME, the shell's picture of the screen, where a native window is
# found by its background; on the X11 desktops (Xfce, openbox), the X11
# window's own pixels. On sway, where Vexlor is a native client and there
# is no X11, its tree and grim's picture.
set -euo pipefail
vexlor=$1
desktop=$2
desktop_scale=$3
desktop_legacy=${4:-}
lib=$(dirname "$0")/../lib
source "$lib/journey.sh"
source "$lib/round.sh"
source "$lib/desktops/$desktop.sh"
journey_begin "$desktop-scale-$desktop_scale${desktop_legacy:+-$desktop_legacy}"
need convert
desktop_start wayland

has() { [[ $(type -t "$1") == function ]]; }

# round EXPRESSION: its value to the nearest whole number, fractions allowed.
round() { awk "BEGIN {printf \"%d\", ($1) + 0.5}"; }

# X pixels to a logical one: the X screen against the desktop's 1280
# logical pixels across.
x11_scale=$(awk "BEGIN {print $(screen_size | cut -d' ' -f1) / 1280}")
[[ $desktop == sway ]] || echo "The X screen: $(screen_size | tr ' ' x) pixels"

# KWin takes pictures of the screen only where it draws with OpenGL: KWin 6
# needs a GPU's render node for that, and draws with QPainter without one
# (as in a container). There, only the sizes and the choice are checked.
pictures=x11
has screen_picture && pictures=screen
if has compositor_screenshot; then
    pictures=compositor
    if ! compositor_screenshot "$work/screen.png" 2>"$work/screenshot.log"; then
        pictures=none
        echo "No pictures of the screen here ($(grep -o 'No such object path[^(]*' "$work/screenshot.log" ||
            tail -n 1 "$work/screenshot.log")); sharpness not measured"
    fi
fi

# Where the main window is, in logical pixels, and how it runs: an X11
# window as Xwayland has it, a native one as the compositor lists it.
place_main() {
    local view client
    if [[ $desktop == sway ]] && view=$(view_of "$main_title"); then
        platform=wayland
        IFS='|' read -r _ x y w h _ <<<"$view"
        pixels=
    elif view=$(view_of "$main_title"); then
        platform=x11
        IFS='|' read -r _ x y w h _ id <<<"$view"
        pixels="$w $h"
        x=$(round "$x / $x11_scale") y=$(round "$y / $x11_scale")
        w=$(round "$w / $x11_scale") h=$(round "$h / $x11_scale")
    elif has compositor_views &&
        view=$(compositor_views | awk -F'|' -v t="$main_title" '$1 == t {print; found = 1} END {exit !found}'); then
        platform=wayland
        IFS='|' read -r _ x y w h _ <<<"$view"
        pixels=
    elif has screen_picture && compositor_focused "$main_title" && screen_picture "$work/screen.png"; then
        # Where the desktop lists no places (GNOME): the client area in the
        # shell's picture of the screen.
        client=$(client_on_screen "$work/screen.png") || return 1
        platform=wayland
        read -r w h x y <<<"$client"
        # Its corner may fall inside a logical pixel: kept as a fraction.
        x=$(awk "BEGIN {print $x / $desktop_scale}") y=$(awk "BEGIN {print $y / $desktop_scale}")
        w=$(round "$w / $desktop_scale") h=$(round "$h / $desktop_scale")
        pixels=
    else
        return 1
    fi
}

# The box a window's background fills on the screen, "WIDTH HEIGHT X Y" in
# its pixels: the light colour most pixels have, the wallpaper being dark
# and title bars and text boxes white.
client_on_screen() {
    local colour
    colour=$(convert "$1" -alpha off -depth 8 -format %c histogram:info:- |
        awk '{n = $1 + 0; c = $3
              light = c ~ /^#[EF][0-9A-F][EF][0-9A-F][EF][0-9A-F]$/
              if (light && c != "#FFFFFF" && n > most) {most = n; pick = c}}
             END {print pick}')
    [[ -n $colour ]] && convert "$1" -alpha off -fill black +opaque "$colour" -format '%@' info: | tr 'x+' '  '
}

# take_picture FILE: a picture with the main window in it, and "SCALE LEFT
# TOP" for where its client area is there: the compositor's or the shell's
# picture of the screen, or the X11 window's own.
take_picture() {
    case $pictures in
    compositor) compositor_screenshot "$1" ;;
    screen) screen_picture "$1" ;;
    x11)
        import -window "$id" "$1"
        echo "$x11_scale 0 0"
        return
        ;;
    esac
    echo "$desktop_scale $x $y"
}

# The label "To Translate", at 8,16 and 113 wide in logical pixels, down
# to where the text box below it begins, 12 lower: its share of half tones
# in the picture, once drawn.
label_shot() {
    local s left top
    read -r s left top <<<"$(take_picture "$work/screen.png")"
    frame="$s $left $top"
    share=$(halftone "$work/screen.png" "$(round "($left + 8) * $s")" "$(round "($top + 16) * $s")" \
        "$(round "113 * $s")" "$(round "12 * $s")")
    [[ -n $share ]]
}

# The X11 window's pixels, drawn at SCALE (the display's unless given):
# the design's times the scale, give or take the logical pixel Qt rounds a
# fraction to.
expect_x11_pixels() {
    local w h scale=${2:-$desktop_scale}
    read -r w h <<<"$1"
    awk "BEGIN {s = $scale; slack = s == int(s) ? 0 : s * s
                exit !(($w - 379 * s)^2 <= slack && ($h - 165 * s)^2 <= slack)}" ||
        fail "the X11 window has ${w}x$h pixels, not the design's $(round "379 * $scale")x$(round "165 * $scale")"
}

# measure NAME [VAR=VALUE…]: Vexlor started so; the label's share of half
# tones in $share, and the window's picture kept as NAME where asked.
measure() {
    local name=$1 dw dh
    shift
    launch_vexlor "$@"
    until_ok 10 place_main || fail "$name: no main window"
    place_main
    # At a fractional scale, Qt rounds the window's pixels up: a logical
    # pixel more is the rounding, not the design.
    read -r dw dh <<<"${route_size[main]}"
    awk "BEGIN {s = $desktop_scale; slack = s == int(s) ? 0 : 1
                exit !(($w - $dw)^2 <= slack && ($h - $dh)^2 <= slack)}" ||
        fail "$name: the main window is ${w}x$h logical pixels, not ${dw}x$dh"
    share=
    if [[ $pictures != none ]]; then
        until_ok 10 label_shot || fail "$name: the label was never drawn"
        label_shot
        if [[ -n ${VEXLOR_SCREENSHOTS:-} ]]; then
            local s left top
            read -r s left top <<<"$frame"
            convert "$work/screen.png" \
                -crop "$(round "$w * $s")x$(round "$h * $s")+$(round "$left * $s")+$(round "$top * $s")" \
                +repage "$VEXLOR_SCREENSHOTS/$journey_label-$name.png"
        fi
    fi
    echo "$name: on $platform${pixels:+ (${pixels/ /x} X11 pixels)}${share:+, half tones $share of the label ink}"
    kill -TERM "$vexlor_pid"
    expect_exit 143
}

# Drawn at the output's pixels, the text is as sharp as Qt draws it into
# an X server of that scale: half tones 0.51 of the label's ink at 2, 0.58
# at 1.5. Enlarged from 1, 0.97; shrunk from 2 to 1.5, 0.71; at 1.5, a
# window whose size makes part pixels, resampled by one pixel: 0.68.
expect_sharp() {
    awk "BEGIN {exit !($share <= 0.62)}" || fail "the text is resampled: half tones $share of its ink"
}

if [[ $desktop == sway ]]; then
    measure default
    expect_sharp
    echo "PASS ($journey_label)"
    exit 0
fi

# Qt draws at Wayland's fractional scales from 6.5 on.
draws_fractions() {
    [[ $(printf '%s\n' 6.5 "${VEXLOR_QT_VERSION:?no Qt version given}" | sort -V | head -1) == 6.5 ]]
}

if ! has compositor_views; then
    measure default
    if [[ $desktop_scale == *.* ]] && draws_fractions; then
        # GNOME at a fraction scales X11 windows, enlarged from 1 or shrunk
        # from 2; a native window drawn at the fraction it shows pixel for
        # pixel.
        expect_equal "$platform" wayland "how Vexlor runs at a fractional scale"
        expect_sharp
        measure x11 QT_QPA_PLATFORM=xcb
    else
        # X11 windows drawn at the X screen's scale, that many times the
        # designed pixels: at a whole scale the screen's own, shown pixel
        # for pixel. Where Qt rounds a fraction up, a native window is
        # shrunk as much, and GNOME keeps its title bar on Xwayland.
        expect_equal "$platform" x11 "how Vexlor runs"
        expect_x11_pixels "$pixels" "$x11_scale"
        [[ $x11_scale == "$desktop_scale" ]] ||
            echo "drawn at $x11_scale, shown at $desktop_scale by $desktop"
        if has magnifier && [[ $x11_scale == "$desktop_scale" ]]; then
            # The desktop's own magnifier goes to the focus at this scale.
            launch_vexlor
            until_ok 10 place_main || fail "no main window for the magnifier"
            magnifier on
            bring "$main_title"
            keys Tab Tab
            expect_in_magnifier "Tab to Translate" "main|button|Translate|8 128 81 33"
            magnifier off
            kill -TERM "$vexlor_pid"
            expect_exit 143
            # And over the native window, asked for.
            ! has magnifier_natively || magnifier_natively
        fi
    fi
    echo "PASS ($journey_label)"
    exit 0
fi

measure native QT_QPA_PLATFORM=wayland
native=$share
measure x11 QT_QPA_PLATFORM=xcb
x11=$share
x11_pixels=$pixels
measure default
if [[ $pictures == compositor ]]; then
    # As sharp as natively drawn, give or take the odd pixel.
    awk "BEGIN {exit !($share <= $native + 0.05)}" ||
        fail "the text is enlarged: half tones $share of its ink, $native natively"
fi
case $desktop_legacy in
system)
    # KWin enlarges X11 windows here: the measure sees it, and Vexlor goes
    # native.
    if [[ $pictures == compositor ]]; then
        awk "BEGIN {exit !($x11 >= $native + 0.1)}" ||
            fail "X11 windows do not look enlarged: half tones $x11 against $native natively"
    fi
    expect_equal "$platform" wayland "how Vexlor runs where KWin enlarges X11 windows"
    about_forward_natively
    ;;
self)
    # X11 windows are drawn at the screen's pixels, and Vexlor keeps to
    # Xwayland, where the desktop honours its windows' hints.
    expect_x11_pixels "$x11_pixels"
    expect_equal "$platform" x11 "how Vexlor runs where X11 windows scale themselves"
    ;;
esac
echo "PASS ($journey_label)"
