#!/usr/bin/env bash
# Renders every window into docs/screenshots/ on a private X server, for the
# README. Run it again after changing a window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests --desktops
cmake --preset default
cmake --build --preset default --target vexlor

out=$PWD/docs/screenshots
vexlor=$PWD/build/ui/vexlor
source tests/lib/journey.sh
source tests/lib/weston.sh
journey_begin screenshots

# shot WINDOW FILE: the window with its frame, as on a desktop.
shot() {
    local x y w h left right top bottom
    read -r x y w h <<<"$(client_geometry "$1")"
    read -r left right top bottom <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | tr -d , | awk '{print $3, $4, $5, $6}')"
    sleep 0.3 # let the last repaint land
    import -window root -crop "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" \
        +repage "$out/$2"
}

start_vexlor() {
    launch_vexlor "$@"
    main=$(find_window "$main_title")
}

mkdir -p "$out"
xserver_start --wm
start_vexlor
shot "$main" main-empty.png
xdotool type --delay 20 'Hello, World?'
xdotool key Return
shot "$main" main-translated.png
xdotool key alt+h
about=$(find_window 'About Vexlor')
shot "$about" about.png
open_splash
shot "$about" about-egg.png
shot "$splash" splash.png
kill "$vexlor_pid"
wait "$vexlor_pid" 2>/dev/null || true

# The About window on a dark desktop theme.
start_vexlor QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark
open_splash
xdotool windowactivate --sync "$about"
shot "$about" about-dark.png
kill "$vexlor_pid"
wait "$vexlor_pid" 2>/dev/null || true

# The desktop's text size at 20 points, set in qt6ct as a user does.
mkdir -p "$work/config/qt6ct"
printf '[Fonts]\ngeneral="Liberation Sans,20,-1,5,50,0,0,0,0,0"\n' >"$work/config/qt6ct/qt6ct.conf"
start_vexlor QT_QPA_PLATFORMTHEME=qt6ct XDG_CONFIG_HOME="$work/config"
shot "$main" main-20pt.png
xdotool key alt+h
shot "$(find_window 'About Vexlor')" about-20pt.png
kill "$vexlor_pid"
wait "$vexlor_pid" 2>/dev/null || true

# GTK's two high-contrast themes, the focus on Translate.
for theme in HighContrast:high-contrast HighContrastInverse:high-contrast-inverse; do
    start_vexlor QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME="${theme%:*}"
    xdotool type --delay 20 'Hello, World?'
    xdotool key Return shift+Tab Tab Tab
    shot "$main" "main-${theme#*:}.png"
    open_splash
    xdotool windowactivate --sync "$about"
    shot "$about" "about-${theme#*:}.png"
    kill "$vexlor_pid"
    wait "$vexlor_pid" 2>/dev/null || true
done

# The splash panel as a native Wayland client under weston.
weston_start
a11y_bus_start
use_weston
wayland_launch_vexlor
bring "$main_title"
keys alt+h
until_ok 5 view_of 'About Vexlor' || fail "Hints/Tips opened no About window"
bring 'About Vexlor'
keys Tab space Tab space
until_ok 5 view_of 'Vexlor' || fail "Unlock opened no splash"
sleep 0.3 # let the last repaint land
import -window "$(xwininfo -name "Weston Compositor - screen0" | awk "/Window id/ {print \$4}")" "$out/wayland.png"

# The three windows on GNOME and on KDE Plasma, title bars as they draw them.
VEXLOR_SCREENSHOTS=$out tests/rounds/desktop_round.sh "$vexlor" gnome >/dev/null
VEXLOR_SCREENSHOTS=$out tests/rounds/desktop_round.sh "$vexlor" kde x11 >/dev/null
# The main window at display scale 2, in the screen's own pixels: on KWin,
# as Vexlor runs where X11 windows would be enlarged and as such a window
# would look (with X11 applications scaling themselves it looks the same
# as natively); and on GNOME.
VEXLOR_SCREENSHOTS=$work tests/rounds/scale_round.sh "$vexlor" kde 2 system >/dev/null
cp "$work/kde-scale-2-system-default.png" "$out/kde-scale2-native.png"
cp "$work/kde-scale-2-system-x11.png" "$out/kde-scale2-x11-enlarged.png"
VEXLOR_SCREENSHOTS=$work tests/rounds/scale_round.sh "$vexlor" gnome 2 >/dev/null
cp "$work/gnome-scale-2-default.png" "$out/gnome-scale2.png"
echo "Screenshots written to $out"
