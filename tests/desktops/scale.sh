#!/usr/bin/env bash
# Vexlor on a HiDPI screen, on a desktop set up as its own settings leave
# it: the main window at its designed size in logical pixels, and drawn at
# the screen's density.
#   scale.sh VEXLOR_BINARY DESKTOP SCALE [SETTING]
# DESKTOP names a file in tests/lib/desktops/ that honours desktop_scale
# (2, or a fraction such as 1.5); SETTING is its desktop_legacy, where it
# has one.
#
# Where the desktop gives its own window list and pictures of the screen
# (compositor_views, compositor_screenshot: KWin), the text is measured
# there, against the same program drawn natively, and X11 drawn by force.
# On GNOME, which shows X11 windows pixel for pixel at a whole scale, and
# on the X11 desktops (Xfce, openbox), the X11 window's own pixels are the
# picture. On sway, where Vexlor is a native client and there is no X11,
# its tree and grim's picture.
set -euo pipefail
vexlor=$1
desktop=$2
desktop_scale=$3
desktop_legacy=${4:-}
lib=$(dirname "$0")/../lib
source "$lib/journey.sh"
source "$lib/desktop.sh"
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
    local view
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
    else
        return 1
    fi
}

# The label "To Translate", at 8,16 and 113 wide in logical pixels, down
# to where the text box below it begins, 12 lower: its share of half tones
# in the picture, once drawn.
label_shot() {
    local s=$desktop_scale left=$x top=$y
    if [[ $pictures == compositor ]]; then
        compositor_screenshot "$work/screen.png"
    else
        import -window "$id" "$work/screen.png"
        s=$x11_scale left=0 top=0
    fi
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
            local s=$desktop_scale left=$x top=$y
            [[ $pictures == x11 ]] && s=$x11_scale left=0 top=0
            convert "$work/screen.png" \
                -crop "$(round "$w * $s")x$(round "$h * $s")+$(round "$left * $s")+$(round "$top * $s")" \
                +repage "$VEXLOR_SCREENSHOTS/$journey_label-$name.png"
        fi
    fi
    echo "$name: on $platform${pixels:+ (${pixels/ /x} X11 pixels)}${share:+, half tones $share of the label ink}"
    kill -TERM "$vexlor_pid"
    expect_exit 143
}

if [[ $desktop == sway ]]; then
    # Drawn at the output's pixels, the text is as sharp as Qt draws it
    # into an X server of that scale: half tones 0.51 of the label's ink at
    # 2, 0.58 at 1.5. Enlarged from 1, 0.97; at 1.5, a window whose size
    # makes part pixels is resampled by sway by one pixel: 0.68.
    measure default
    awk "BEGIN {exit !($share <= 0.62)}" || fail "the text is resampled: half tones $share of its ink"
    echo "PASS ($journey_label)"
    exit 0
fi

if ! has compositor_views; then
    # X11 windows drawn at the X screen's scale, that many times the
    # designed pixels: at a whole scale the screen's own, shown pixel for
    # pixel. At a fraction GNOME keeps its title bar on Xwayland and scales
    # the window itself, enlarged from 1 or shrunk from 2.
    measure default
    expect_equal "$platform" x11 "how Vexlor runs"
    expect_x11_pixels "$pixels" "$x11_scale"
    [[ $x11_scale == "$desktop_scale" ]] ||
        echo "drawn at $x11_scale, shown at $desktop_scale by $desktop"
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
