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
QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark start_vexlor
open_splash
xdotool windowactivate --sync "$about"
shot "$about" about-dark.png
kill "$vexlor_pid"
wait "$vexlor_pid" 2>/dev/null || true

# The splash panel as a native Wayland client under weston.
weston_start
a11y_bus_start
wayland_start_vexlor
wayland_open_splash
sleep 0.3 # let the last repaint land
import -window "$(xwininfo -name "Weston Compositor - screen0" | awk "/Window id/ {print \$4}")" "$out/wayland.png"

# The three windows on GNOME and on KDE Plasma, title bars as they draw them.
VEXLOR_SCREENSHOTS=$out tests/desktops/gnome.sh "$vexlor" >/dev/null
VEXLOR_SCREENSHOTS=$out tests/desktops/kde.sh "$vexlor" x11 >/dev/null
echo "Screenshots written to $out"
