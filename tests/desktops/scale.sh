#!/usr/bin/env bash
# Vexlor on a HiDPI screen at display scale 2, on a desktop set up as its
# own settings leave it: the main window at its designed size in logical
# pixels, and drawn at the screen's density.
#   scale.sh VEXLOR_BINARY DESKTOP [SETTING]
# DESKTOP names a file in tests/lib/desktops/ that honours desktop_scale;
# SETTING is its desktop_legacy, where it has one.
#
# Where the desktop gives its own window list and pictures of the screen
# (compositor_views, compositor_screenshot: KWin), the text is measured
# there, against the same program drawn natively, and X11 drawn by force.
# Elsewhere (GNOME, which shows X11 windows pixel for pixel at an integer
# scale) the X11 window's own pixels are the picture.
set -euo pipefail
vexlor=$1
desktop=$2
desktop_scale=2
desktop_legacy=${3:-}
lib=$(dirname "$0")/../lib
source "$lib/journey.sh"
source "$lib/desktop.sh"
source "$lib/desktops/$desktop.sh"
journey_begin "$desktop-scale-$desktop_scale${desktop_legacy:+-$desktop_legacy}"
need convert
desktop_start wayland

has() { [[ $(type -t "$1") == function ]]; }

# Xwayland's pixels to a logical one: its screen against the desktop's
# 1280 logical pixels across.
x11_scale=$(($(screen_size | cut -d' ' -f1) / 1280))
echo "Xwayland's screen: $(screen_size | tr ' ' x) pixels"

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
    if view=$(view_of "$main_title"); then
        platform=x11
        IFS='|' read -r _ x y w h _ id <<<"$view"
        pixels="$w $h"
        x=$((x / x11_scale)) y=$((y / x11_scale)) w=$((w / x11_scale)) h=$((h / x11_scale))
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
    local s=$desktop_scale
    if [[ $pictures == compositor ]]; then
        compositor_screenshot "$work/screen.png"
        share=$(halftone "$work/screen.png" $(((x + 8) * s)) $(((y + 16) * s)) $((113 * s)) $((12 * s)))
    else
        import -window "$id" "$work/screen.png"
        x=0 y=0
        share=$(halftone "$work/screen.png" $((8 * s)) $((16 * s)) $((113 * s)) $((12 * s)))
    fi
    [[ -n $share ]]
}

# measure NAME [VAR=VALUE…]: Vexlor started so; the label's share of half
# tones in $share, and the window's picture kept as NAME where asked.
measure() {
    local name=$1
    shift
    launch_vexlor "$@"
    until_ok 10 place_main || fail "$name: no main window"
    place_main
    expect_equal "$w $h" "${route_size[main]}" "$name: the main window's size in logical pixels"
    share=
    if [[ $pictures != none ]]; then
        until_ok 10 label_shot || fail "$name: the label was never drawn"
        label_shot
        if [[ -n ${VEXLOR_SCREENSHOTS:-} ]]; then
            convert "$work/screen.png" -crop "$((w * desktop_scale))x$((h * desktop_scale))+$((x * desktop_scale))+$((y * desktop_scale))" \
                +repage "$VEXLOR_SCREENSHOTS/$journey_label-$name.png"
        fi
    fi
    echo "$name: on $platform${pixels:+ (${pixels/ /x} X11 pixels)}${share:+, half tones $share of the label ink}"
    kill -TERM "$vexlor_pid"
    expect_exit 143
}

if ! has compositor_views; then
    # X11 windows shown pixel for pixel: drawn at the screen's scale, they
    # have twice the designed pixels.
    measure default
    expect_equal "$platform" x11 "how Vexlor runs"
    expect_equal "$pixels" "$((379 * desktop_scale)) $((165 * desktop_scale))" "the X11 window's pixels"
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
        awk "BEGIN {exit !($x11 >= $native + 0.2)}" ||
            fail "X11 windows do not look enlarged: half tones $x11 against $native natively"
    fi
    expect_equal "$platform" wayland "how Vexlor runs where KWin enlarges X11 windows"
    ;;
self)
    # X11 windows are drawn at the screen's pixels, and Vexlor keeps to
    # Xwayland, where the desktop honours its windows' hints.
    expect_equal "$x11_pixels" "$((379 * desktop_scale)) $((165 * desktop_scale))" "the X11 window's pixels"
    expect_equal "$platform" x11 "how Vexlor runs where X11 windows scale themselves"
    ;;
esac
echo "PASS ($journey_label)"
