#!/usr/bin/env bash
# Vexlor on a HiDPI screen at display scale 2, on a desktop set up as its
# own settings leave it: the main window at its designed size in logical
# pixels, and drawn at the screen's density, its text as sharp as the same
# program's drawn natively, all read from the compositor's own window list
# and its own picture of the screen.
#   scale.sh VEXLOR_BINARY DESKTOP LEGACY
# DESKTOP names a file in tests/lib/desktops/ that gives compositor_views
# and compositor_screenshot; LEGACY is its desktop_legacy setting.
set -euo pipefail
vexlor=$1
desktop=$2
desktop_scale=2
desktop_legacy=$3
lib=$(dirname "$0")/../lib
source "$lib/journey.sh"
source "$lib/desktop.sh"
source "$lib/desktops/$desktop.sh"
journey_begin "$desktop-scale-$desktop_scale-$desktop_legacy"
need convert gdbus
desktop_start wayland

# The label "To Translate", at 8,16 and 113 wide in logical pixels, down
# to where the text box below it begins, 12 lower: its share
# of half tones in the compositor's picture, once drawn.
label_shot() {
    compositor_screenshot "$work/screen.png"
    share=$(halftone "$work/screen.png" $(((x + 8) * desktop_scale)) $(((y + 16) * desktop_scale)) \
        $((113 * desktop_scale)) $((12 * desktop_scale)))
    [[ -n $share ]]
}

# Xwayland's pixels to a logical one: its screen against the desktop's
# 1280 logical pixels across.
x11_scale=$(($(screen_size | cut -d' ' -f1) / 1280))
echo "Xwayland's screen: $(screen_size | tr ' ' x) pixels"

# Where the main window is, in logical pixels, and how it runs: an X11
# window as Xwayland has it, a native one as the compositor lists it.
place_main() {
    local view
    if view=$(view_of "$main_title"); then
        platform=x11
        IFS='|' read -r _ x y w h _ <<<"$view"
        pixels="$w $h"
        x=$((x / x11_scale)) y=$((y / x11_scale)) w=$((w / x11_scale)) h=$((h / x11_scale))
    elif view=$(compositor_views | awk -F'|' -v t="$main_title" '$1 == t {print; found = 1} END {exit !found}'); then
        platform=wayland
        IFS='|' read -r _ x y w h _ <<<"$view"
        pixels=
    else
        return 1
    fi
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
    [[ $pictures == yes ]] || {
        echo "$name: on $platform${pixels:+ (${pixels/ /x} X11 pixels)}"
        kill -TERM "$vexlor_pid"
        expect_exit 143
        return
    }
    until_ok 10 label_shot || fail "$name: the label was never drawn"
    label_shot
    if [[ -n ${VEXLOR_SCREENSHOTS:-} ]]; then
        convert "$work/screen.png" -crop "$((w * desktop_scale))x$((h * desktop_scale))+$((x * desktop_scale))+$((y * desktop_scale))" \
            +repage "$VEXLOR_SCREENSHOTS/$journey_label-$name.png"
    fi
    echo "$name: on $platform${pixels:+ (${pixels/ /x} X11 pixels)}, half tones $share of the label's ink"
    kill -TERM "$vexlor_pid"
    expect_exit 143
}

# KWin takes pictures of the screen only where it draws with OpenGL: KWin 6
# needs a GPU's render node for that, and draws with QPainter without one
# (as in a container). There, only the sizes and the choice are checked.
pictures=yes
if ! compositor_screenshot "$work/screen.png" 2>"$work/screenshot.log"; then
    pictures=no
    echo "KWin takes no pictures here ($(grep -o 'No such object path[^(]*' "$work/screenshot.log" || tail -n 1 "$work/screenshot.log")); sharpness not measured"
fi

measure native QT_QPA_PLATFORM=wayland
native=$share
measure x11 QT_QPA_PLATFORM=xcb
x11=$share
x11_pixels=$pixels
measure default
if [[ $pictures == yes ]]; then
    # As sharp as natively drawn, give or take the odd pixel.
    awk "BEGIN {exit !($share <= $native + 0.05)}" ||
        fail "the text is enlarged: half tones $share of its ink, $native natively"
fi
case $desktop_legacy in
system)
    # KWin enlarges X11 windows here: the measure sees it, and Vexlor goes
    # native.
    if [[ $pictures == yes ]]; then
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
